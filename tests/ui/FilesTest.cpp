// Program files into the window (open dialog, drop, command line) and the
// drawing out of it (popup menu: copy, save).
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/SmallDisk.h"
#include "turtle/Svg.h"
#include "ui/mainwindow/FileTransfer.h"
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

// A failed save is reported and leaves the old file as it was: a device that
// takes nothing (/dev/full, also behind a link named .svg), a FIFO that no
// one reads (the window does not wait for it) and a full disk.
TEST(Popup, AFailedSaveLeavesTheOldFile) {
  TestWindow w;
  TempFolder out;
  w.RunToEnd(w.Program("p.txt", "pen 1\nrun 400\n"));
  std::filesystem::create_symlink("/dev/full", out.Path() + "/full.svg");
  ASSERT_EQ(::mkfifo((out.Path() + "/unread.png").c_str(), 0600), 0);  // no reader: no wait, a failed save
  for (QString name : {QString("/dev/full"), QString::fromStdString(out.Path() + "/full.svg"),
                       QString::fromStdString(out.Path() + "/unread.png")}) {
    w.Record().messages.clear();
    w.Record().saveAnswer = name;
    w.Controls().mnPicSave->trigger();
    ASSERT_EQ(w.Record().messages.size(), 1u) << name.toStdString();
    EXPECT_EQ(w.Record().messages[0], SaveFailureMessage(name));
  }
  EXPECT_TRUE(std::filesystem::is_symlink(out.Path() + "/full.svg"));

  SmallDisk disk(64 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << "a full disk needs root to mount a tmpfs";
  std::string old = "an older drawing";
  for (const char* name : {"/d.png", "/d.svg"}) {
    std::ofstream(disk.Path() + name) << old;
  }
  std::ofstream filler(disk.Path() + "/filler");
  std::string block(4096, 'f');
  while (filler << block && filler.flush()) {
  }
  w.RunToEnd(w.Program("many.txt", "pen 1\n" + [] {
    std::string s;
    for (int i = 0; i < 5000; ++i) s += "run 300\nrot ++7\n";
    return s;
  }()));
  for (const char* name : {"/d.png", "/d.svg"}) {
    w.Record().messages.clear();
    w.Record().saveAnswer = QString::fromStdString(disk.Path() + name);
    w.Controls().mnPicSave->trigger();
    EXPECT_EQ(w.Record().messages.size(), 1u) << name;
    std::ifstream in(disk.Path() + name);
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, old) << name;
  }
}

// A target that takes nothing in time (a FIFO whose reader does not read)
// fails the save once the limit has passed, saying so; the window answers
// meanwhile (a run starts and 停止 ends it), and its close box ends the
// wait at once, telling nothing. Nothing is left beside the FIFO.
TEST(Popup, ASaveThatIsNotTakenEndsAtTheLimit) {
  TestWindow w;
  TempFolder out;
  QString endless = w.Program("forever.txt", "pen 1\n:a\nrot ++1\nrun 1\ngoto :a\n");
  w.RunToEnd(w.Program("p.txt", "pen 1\nrun 400\n"));
  std::string fifo = out.Path() + "/stuck.svg";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // never reads
  int filler = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_GE(filler, 0);
  const std::string block(4096, 'x');
  while (::write(filler, block.data(), block.size()) > 0) {
  }  // the pipe is full: any save into it waits
  for (bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox ? "close box" : "limit");
    w.Record().messages.clear();
    w.Record().saveAnswer = QString::fromStdString(fifo);
    bool ran = false;
    QTimer::singleShot(200, &w.Form(), [&] {
      w.Controls().text5->setText(endless);
      w.Controls().command2->click();
    });
    QTimer::singleShot(700, &w.Form(), [&] {
      ran = w.Running();
      if (closeBox) w.Form().close();
      else w.Controls().command2->click();
    });
    QElapsedTimer clock;
    clock.start();
    w.Controls().mnPicSave->trigger();
    EXPECT_TRUE(ran) << "the window did not answer while it saved";
    EXPECT_TRUE(WaitFor([&] { return !w.Running(); }));
    if (closeBox) {
      EXPECT_LT(clock.elapsed(), kWriteLimit.count()) << "the close box did not end the wait";
      EXPECT_TRUE(w.Record().messages.empty());
      EXPECT_FALSE(w.Form().isVisible());
    } else {
      EXPECT_EQ(w.Record().messages, std::vector<QString>{SaveFailureMessage(QString::fromStdString(fifo), ETIMEDOUT)});
      EXPECT_TRUE(w.Record().messages.front().contains(QString::fromUtf8("5 秒待っても受け取りませんでした")));
    }
  }
  ::close(filler);
  ::close(reader);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(out.Path())) left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"stuck.svg"});
}

// The save dialog offers PNG and SVG; the chosen filter gives a name without
// extension its format, and a name with an extension keeps its own.
TEST(SaveDialog, TheFilterDecidesANameWithoutExtension) {
  std::unique_ptr<QFileDialog> dialog = MakeSaveDialog(nullptr);
  EXPECT_EQ(dialog->nameFilters(), (QStringList{QString::fromUtf8("PNG 画像 (*.png)"), QString::fromUtf8("SVG 画像 (*.svg)")}));
  EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
  EXPECT_EQ(dialog->defaultSuffix(), "");
  struct Case {
    const char* chosen;
    bool svg;
    const char* saved;
  } cases[] = {
      {"/w/d", false, "/w/d.png"},         {"/w/d", true, "/w/d.svg"},
      {"/w/d.png", true, "/w/d.png"},      {"/w/d.SVG", false, "/w/d.SVG"},
      {"/w/d.svg", true, "/w/d.svg"},      {"/w/d.txt", true, "/w/d.txt.svg"},
      {"/w.x/d", true, "/w.x/d.svg"},      {"/w/描画", false, "/w/描画.png"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SaveNameFor(QString::fromUtf8(c.chosen), c.svg), QString::fromUtf8(c.saved)) << c.chosen << " " << c.svg;
}

}  // namespace
}  // namespace pz::test
