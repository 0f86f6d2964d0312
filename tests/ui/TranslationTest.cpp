// Qt's own texts in the window's dialogs and menus are Japanese, like the
// window's: the file dialogs' buttons and warnings, a field's context menu.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "ui/app/QtTranslation.h"
#include "ui/UiSupport.h"

namespace pz::test {
namespace {

// What a file dialog shows of itself.
struct DialogTexts {
  QString title;
  QStringList buttons;
  QStringList labels;
};

DialogTexts textsOf(QFileDialog& dialog) {
  DialogTexts texts{dialog.windowTitle(), {}, {}};
  if (auto* box = dialog.findChild<QDialogButtonBox*>())
    for (QAbstractButton* button : box->buttons()) texts.buttons << button->text();
  for (QLabel* label : dialog.findChildren<QLabel*>()) texts.labels << label->text();
  return texts;
}

// Calls `show`, which opens a modal file dialog, and reads that dialog's
// texts once it is up, then cancels it.
DialogTexts modalDialogTexts(const std::function<void()>& show) {
  DialogTexts texts;
  QTimer::singleShot(300, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    texts = textsOf(*dialog);
    dialog->reject();
  });
  ModalGuard guard;
  show();
  return texts;
}

TEST(QtTexts, FileDialogsSpeakJapanese) {
  struct Case {
    const char* what;
    std::function<void()> show;
    const char* title;
    QStringList buttons;
  };
  const Case cases[] = {
      {"open", [] { StandardHooks().chooseProgram(nullptr, {}); }, "開く",
       {QString::fromUtf8("開く(&O)"), QString::fromUtf8("キャンセル")}},
      {"save", [] { StandardHooks().chooseSaveName(nullptr); }, "名前を付けて保存",
       {QString::fromUtf8("保存(&S)"), QString::fromUtf8("キャンセル")}},
  };
  for (const Case& c : cases) {
    DialogTexts texts = modalDialogTexts(c.show);
    EXPECT_EQ(texts.title, QString::fromUtf8(c.title)) << c.what;
    EXPECT_EQ(texts.buttons, c.buttons) << c.what;
    EXPECT_TRUE(texts.labels.contains(QString::fromUtf8("ファイル名(&N):"))) << c.what;
  }
}

// A name that does not exist, typed into the open dialog, is refused with a
// Japanese warning.
TEST(QtTexts, OpenDialogWarnsOfAMissingFileInJapanese) {
  TempFolder folder;
  std::unique_ptr<QFileDialog> dialog = MakeOpenDialog(nullptr, {});
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setDirectory(QString::fromStdString(folder.Path()));
  QString warning;
  QTimer::singleShot(300, [&] {
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    if (!name) return dialog->reject();
    name->setText("nosuch.txt");
    QTimer::singleShot(300, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        warning = box->text();
        box->accept();
      }
      dialog->reject();
    });
    QTest::keyClick(name, Qt::Key_Return);
  });
  ModalGuard guard;
  dialog->exec();
  EXPECT_TRUE(warning.startsWith("nosuch.txt\n")) << warning.toStdString();
  EXPECT_TRUE(warning.contains(QString::fromUtf8("ファイルが見つかりません。"))) << warning.toStdString();
}

TEST(QtTexts, FieldContextMenuSpeaksJapanese) {
  TestWindow w;
  std::unique_ptr<QMenu> menu(w.Controls().text5->createStandardContextMenu());
  EXPECT_EQ(MenuItems(*menu), JapaneseFieldMenu());
}

// Without the translation the window still starts, with Qt's texts in English.
TEST(QtTexts, MissingTranslationIsNoFailure) {
  TempFolder empty;
  EXPECT_FALSE(InstallQtTranslation(*QCoreApplication::instance(), QString::fromStdString(empty.Path())));
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Open"), QString::fromUtf8("開く"));
}

}  // namespace
}  // namespace pz::test
