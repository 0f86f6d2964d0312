// Program files into the window (open dialog, drop, command line) and the
// drawing out of it (popup menu: copy, save).
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTest>

#include "turtle/Svg.h"
#include "ui/FileTransfer.h"
#include "ui/UiSupport.h"

namespace pz::test {
namespace {

// A confirmed choice fills the file name field and is where the next dialog
// starts; a cancel leaves the field as it stands, edits included.
TEST(OpenDialog, ConfirmFillsTheFieldAndCancelLeavesIt) {
  TestWindow w;
  QLineEdit* text5 = w.Controls().text5;
  w.Controls().command1->click();
  EXPECT_EQ(text5->text(), "demo1.txt");

  TempFolder other;
  QString chosen = QString::fromStdString(other.Write("square.txt", "pen 1\nrun 300\n"));
  w.Record().openAnswer = chosen;
  w.Controls().command1->click();
  EXPECT_EQ(text5->text(), chosen);

  text5->setText("edited.txt");
  w.Record().openAnswer.reset();
  w.Controls().command1->click();
  EXPECT_EQ(text5->text(), "edited.txt");
  EXPECT_EQ(w.Record().lastGiven, (std::vector<QString>{"", "", chosen}));

  w.RunToEnd(chosen);
  EXPECT_EQ(w.Controls().text3->text(), "300.00");
}

TEST(OpenDialog, OffersOnlyTextFiles) {
  std::unique_ptr<QFileDialog> dialog = MakeOpenDialog(nullptr, {});
  EXPECT_EQ(dialog->nameFilters(), QStringList{QString::fromUtf8("テキスト ファイル (*.txt)")});
  EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
  EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
}

// The bare initial name is found beside the application.
TEST(ProgramName, BareNameIsLookedUpBesideTheApplication) {
  TestWindow w;
  w.Program("demo1.txt", "rot 30\n");
  w.RunToEnd("demo1.txt");
  EXPECT_EQ(w.Controls().text4->text(), "30.00");
  EXPECT_TRUE(w.Record().messages.empty());
}

TEST(ProgramName, CommandLineNamesTheProgram) {
  EXPECT_EQ(StartupSetup(ProgramFileName("/tmp/p.txt")).programFile.text, "/tmp/p.txt");
  EXPECT_EQ(StartupSetup(std::nullopt).programFile.text, "demo1.txt");
  TestWindow w("/tmp/p.txt");
  EXPECT_EQ(w.Controls().text5->text(), "/tmp/p.txt");
}

TEST(ProgramName, DroppedFileFillsTheField) {
  TestWindow w;
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile("/somewhere/drop.txt")});
  QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&w.Form(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&w.Form(), &drop);
  EXPECT_EQ(w.Controls().text5->text(), "/somewhere/drop.txt");

  QMimeData web;
  web.setUrls({QUrl("https://example.invalid/x.txt")});
  EXPECT_FALSE(DroppedFile(&web));
}

// The right button opens the popup menu with its three items; the others do not.
TEST(Popup, RightButtonOpensTheMenu) {
  TestWindow w;
  const MainControls& c = w.Controls();
  for (Qt::MouseButton b : {Qt::LeftButton, Qt::MiddleButton}) {
    QTest::mouseClick(c.picture1, b, {}, QPoint(50, 50));
    EXPECT_FALSE(c.mnPic->isVisible()) << b;
  }
  QTest::mouseClick(c.picture1, Qt::RightButton, {}, QPoint(50, 50));
  EXPECT_TRUE(WaitFor([&] { return c.mnPic->isVisible(); }));
  QStringList items;
  for (QAction* a : c.mnPic->actions()) items << a->text();
  EXPECT_EQ(items, (QStringList{QString::fromUtf8("コピー"), QString::fromUtf8("名前を付けて保存..."),
                                QString::fromUtf8("プログラムを表示...")}));
  c.mnPic->close();
}

// The copy is the persistent image as a bitmap of the interior's size.
TEST(Popup, CopyPutsTheDrawingOnTheClipboard) {
  TestWindow w;
  std::string program = "pen 1\nrot 45\nrun 1000\n";
  w.RunToEnd(w.Program("p.txt", program));
  w.Controls().mnPicCopy->trigger();
  QImage copied = QGuiApplication::clipboard()->image();
  EXPECT_EQ(copied.size(), QSize(429, 197));
  EXPECT_TRUE(SamePixels(copied, HeadlessDrawing(program)));
  EXPECT_FALSE(AllWhite(copied));
}

// PNG by default, SVG for a name ending in .svg, with the lines drawn since
// the last clear.
TEST(Popup, SaveWritesPngOrSvg) {
  TestWindow w;
  TempFolder out;
  std::string program = "pen 1\nrun 400\nrot 90\nrun 400\n";
  w.RunToEnd(w.Program("p.txt", program));

  QString png = QString::fromStdString(out.Path() + "/d.png");
  w.Record().saveAnswer = png;
  w.Controls().mnPicSave->trigger();
  EXPECT_TRUE(SamePixels(QImage(png), HeadlessDrawing(program)));

  QString svg = QString::fromStdString(out.Path() + "/d.SVG");
  w.Record().saveAnswer = svg;
  w.Controls().mnPicSave->trigger();
  EXPECT_EQ(out.Read("d.SVG"), LinesToSvg({{0, 0, 0, 400}, {0, 400, 400, 400}}));

  w.Controls().command3->click();
  w.Controls().mnPicSave->trigger();
  EXPECT_EQ(out.Read("d.SVG"), LinesToSvg({}));

  w.Record().saveAnswer = QString::fromStdString(out.Path() + "/missing/d.png");
  w.Controls().mnPicSave->trigger();
  ASSERT_EQ(w.Record().messages.size(), 1u);
  EXPECT_TRUE(w.Record().messages[0].endsWith("/missing/d.png"));
}

}  // namespace
}  // namespace pz::test
