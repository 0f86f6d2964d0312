// The main window and the about box as the user sees them: places, texts,
// tooltips, focus order and keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "ui/common/AboutBox.h"
#include "ui/common/FitText.h"
#include "ui/UiSupport.h"

namespace pz::test {
namespace {

struct Placed {
  const char* name;
  QRect place;  // logical pixels in the client area
  const char* text;
  const char* tooltip;
};

// Every control, from the top of the window down, at 15 twips a pixel. A
// label is at least as wide as its place and may reach further right into
// empty space (see the labels' tests below).
const Placed kControls[] = {
    {"Picture1", {8, 8, 433, 201}, nullptr, "描画エリア"},
    {"Command1", {8, 216, 57, 25}, "開く(&O)", "ファイルを開く"},
    {"Command2", {72, 216, 57, 25}, "実行(&R)", "描画プログラムを実行"},
    {"Command3", {136, 216, 57, 25}, "クリア(&C)", "描画エリアを初期化"},
    {"Text1", {200, 216, 177, 25}, "", "命令表示部"},
    {"Command4", {384, 216, 57, 25}, "単実行", "命令１つを実行"},
    {"Command7", {8, 248, 57, 25}, "情報", "バージョン情報"},
    {"Command6", {72, 248, 57, 25}, "ヘルプ", "ヘルプの表示"},
    {"Command5", {136, 248, 57, 25}, "終了(&X)", "ＰＺを終了"},
    {"Label3", {248, 248, 9, 17}, "x", ""},
    {"Text2", {264, 248, 57, 18}, "0.00", "横軸"},
    {"Label4", {368, 248, 9, 17}, "y", ""},
    {"Text3", {384, 248, 57, 18}, "0.00", "縦軸"},
    {"Label5", {248, 272, 9, 17}, "r", ""},
    {"Text4", {264, 272, 57, 18}, "0.00", "進行方向"},
    {"Label6", {360, 272, 17, 17}, "pen", ""},
    {"Text6", {424, 272, 17, 18}, "0", "鉛筆の状態"},
    {"Label7", {8, 296, 49, 17}, "file name", ""},
    {"Text5", {64, 296, 377, 18}, "demo1.txt", "選択されているファイル"},
    {"Label1", {80, 320, 361, 17}, "座標範囲　（ｘ，ｙ）＝左上（－３０００，１５００）－右下（３０００，－１５００）", ""},
};

int defaultPixels() { return QFontInfo(QApplication::font()).pixelSize(); }

QString textOf(QWidget* w) {
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  return {};
}

TEST(MainWindow, EveryControlAtItsPlaceWithItsTextAndTooltip) {
  TestWindow w;
  for (const Placed& p : kControls) {
    auto* widget = w.Form().findChild<QWidget*>(p.name);
    ASSERT_NE(widget, nullptr) << p.name;
    if (qobject_cast<QLabel*>(widget)) {
      EXPECT_EQ(widget->geometry().topLeft(), p.place.topLeft()) << p.name;
      EXPECT_EQ(widget->height(), p.place.height()) << p.name;
      EXPECT_GE(widget->width(), p.place.width()) << p.name;
    } else {
      EXPECT_EQ(widget->geometry(), p.place) << p.name;
    }
    if (p.text) {
      EXPECT_EQ(textOf(widget), QString::fromUtf8(p.text)) << p.name;
    }
    EXPECT_EQ(widget->toolTip(), QString::fromUtf8(p.tooltip)) << p.name;
  }
}

TEST(MainWindow, FixedCentredWindowWithTitleAndNoMaximise) {
  TestWindow w;
  Form1& f = w.Form();
  EXPECT_EQ(f.windowTitle(), QString::fromUtf8("davo・zevoziス　ＰＺ"));
  EXPECT_EQ(f.size(), QSize(451, 376));
  EXPECT_EQ(f.minimumSize(), f.maximumSize());
  EXPECT_FALSE(f.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(f.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(f.windowFlags() & Qt::WindowCloseButtonHint);
  QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
  EXPECT_LE((f.geometry().center() - centre).manhattanLength(), 2);
  EXPECT_FALSE(f.windowIcon().isNull());
  EXPECT_EQ(f.windowIcon().availableSizes(),
            (QList<QSize>{{16, 16}, {32, 32}, {48, 48}, {64, 64}, {128, 128}}));  // each drawn for its size
}

// The drawing area's interior is the image, inside a two-pixel border.
TEST(MainWindow, DrawingAreaInteriorIsTheImage) {
  TestWindow w;
  DrawingArea* area = w.Controls().picture1;
  EXPECT_EQ(area->contentsRect(), QRect(2, 2, 429, 197));
  EXPECT_EQ(area->frameShadow(), QFrame::Sunken);
  EXPECT_EQ(w.Form().Session().Image().size(), QSize(429, 197));
}

TEST(MainWindow, LabelTextsFitTheirPlaces) {
  TestWindow w;
  for (QLabel* label : w.Form().findChildren<QLabel*>())
    EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width())
        << label->objectName().toStdString();
}

// Every label but Label1 reads at the default size, reaching into the empty
// space beside it where its place is too narrow; Label1's text is wider than
// the window at that size and is set smaller. No label covers a control or
// the window's margin.
TEST(MainWindow, LabelsKeepTheDefaultSizeWhereTheSpaceBesideThemAllows) {
  TestWindow w;
  for (QLabel* label : w.Form().findChildren<QLabel*>()) {
    std::string name = label->objectName().toStdString();
    int pixels = QFontInfo(label->font()).pixelSize();
    if (name == "Label1") {
      EXPECT_LT(pixels, defaultPixels());
      EXPECT_EQ(label->geometry(), QRect(80, 320, 361, 17));
    } else {
      EXPECT_EQ(pixels, defaultPixels()) << name;
    }
    EXPECT_LE(label->geometry().right(), kMainWidth - 8 - 1) << name;
    for (QWidget* other : w.Form().findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (other == label || other->isWindow()) continue;
      EXPECT_FALSE(label->geometry().intersects(other->geometry()))
          << name << " covers " << other->objectName().toStdString();
    }
  }
}

// Whatever the desktop's font, every button keeps its place and its
// caption (both of the run button's) fits inside its frame, across and
// down, in the desktop's family; a caption is set smaller only where the
// next size would not fit.
TEST(MainWindow, ButtonCaptionsFitTheirFramesAtAnyDesktopFont) {
  QFont kept = QApplication::font();
  auto pixels = [](const char* family, int size) {
    QFont font(QString::fromUtf8(family));
    font.setPixelSize(size);
    return font;
  };
  for (const QFont& desktop : {kept, pixels("Noto Sans CJK JP", 16), pixels("Noto Sans CJK JP", 20)}) {
    QApplication::setFont(desktop);
    TestWindow w;
    std::string what = desktop.family().toStdString() + " " + std::to_string(QFontInfo(desktop).pixelSize());
    for (const Placed& c : kControls) {
      auto* button = w.Form().findChild<QPushButton*>(c.name);
      if (!button) continue;
      EXPECT_EQ(button->geometry(), c.place) << c.name;
      QStringList captions{button->text()};
      if (button == w.Controls().command2) captions << QString::fromUtf8(kStopCaption);
      QRect room = CaptionRoom(*button);
      QFont larger = button->font();
      larger.setPixelSize(QFontInfo(button->font()).pixelSize() + 1);
      bool largerFits = QFontMetrics(larger).height() <= room.height();
      for (const QString& caption : captions) {
        QFontMetrics metrics(button->font());
        EXPECT_LE(metrics.horizontalAdvance(ShownCaption(caption)), room.width()) << what << " " << c.name;
        EXPECT_LE(metrics.height(), room.height()) << what << " " << c.name;
        largerFits = largerFits && QFontMetrics(larger).horizontalAdvance(ShownCaption(caption)) <= room.width();
      }
      EXPECT_EQ(button->font().family(), desktop.family()) << what << " " << c.name;
      if (QFontInfo(button->font()).pixelSize() < QFontInfo(desktop).pixelSize()) {
        EXPECT_FALSE(largerFits) << what << " " << c.name << " is smaller than it need be";
      }
    }
  }
  QApplication::setFont(kept);
}

// A label beside `sibling`'s place, in a parent whose layout ends at 300.
struct FitCase {
  const char* what;
  int room;                  // the sibling's left edge, from the label's, minus the text's width
  bool sameRow;              // whether the sibling shares the label's rows
  bool shrinks;              // whether the font is set smaller; else the label is as wide as its text
};

TEST(FitLabel, ReachesIntoFreeSpaceAndShrinksOnlyWithoutIt) {
  const QString text = "file name";
  const int needed = QFontMetrics(QApplication::font()).horizontalAdvance(text);
  const FitCase cases[] = {
      {"free space holds it", 10, true, false},
      {"free space just holds it", 0, true, false},
      {"a control too close", -10, true, true},
      {"a control on another row", -10, false, false},
  };
  for (const FitCase& c : cases) {
    QWidget parent;
    parent.resize(400, 100);
    auto* label = new QLabel(text, &parent);
    label->setGeometry(20, 20, 10, 17);
    auto* sibling = new QLabel(&parent);
    sibling->setGeometry(20 + needed + c.room, c.sameRow ? 25 : 40, 30, 17);
    FitLabel(*label, text, 300);
    EXPECT_EQ(QFontInfo(label->font()).pixelSize() < defaultPixels(), c.shrinks) << c.what;
    if (!c.shrinks) {
      EXPECT_EQ(label->width(), needed) << c.what;
    }
    EXPECT_LE(label->geometry().right(), c.sameRow ? sibling->x() - 1 : 299) << c.what;
    EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(text), label->width()) << c.what;
    EXPECT_EQ(label->geometry().topLeft(), QPoint(20, 20)) << c.what;
  }
}

// The window's edge bounds a label as a control does; a text that cannot
// fit even at the smallest size is cut there rather than cover anything.
TEST(FitLabel, StopsAtTheEdge) {
  QWidget parent;
  const QString text = QString(60, QChar(0x3042));
  auto* alone = new QLabel(text, &parent);
  alone->setGeometry(50, 0, 20, 17);
  FitLabel(*alone, text, 200);
  EXPECT_EQ(QFontInfo(alone->font()).pixelSize(), kSmallestFontPixels);
  EXPECT_EQ(alone->geometry(), QRect(50, 0, 150, 17));

  auto* roomy = new QLabel("x", &parent);
  roomy->setGeometry(50, 40, 20, 17);
  FitLabel(*roomy, "x", 200);
  EXPECT_EQ(roomy->width(), 20);  // never narrower than its place
}

TEST(MainWindow, TabFollowsTheTabIndexes) {
  TestWindow w;
  const char* order[] = {"Picture1", "Command1", "Command2", "Command3", "Text2",    "Text3",    "Text4", "Text6",
                         "Text1",    "Command4", "Text5",    "Command5", "Command6", "Command7", "Picture1"};
  w.Controls().picture1->setFocus();
  ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == w.Controls().picture1; }));
  for (std::size_t i = 1; i < std::size(order); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget()->objectName().toStdString(), order[i]) << "after " << order[i - 1];
  }
}

// Alt with a caption's underlined letter presses the button; F5 runs.
TEST(MainWindow, AccessKeysPressTheirButtons) {
  TestWindow w;
  QString program = w.Program("p.txt", "pen 1\nrun 500\nend\n");
  w.Controls().text5->setText(program);
  w.Controls().text1->setFocus();

  QTest::keyClick(&w.Form(), Qt::Key_O, Qt::AltModifier);
  EXPECT_TRUE(WaitFor([&] { return w.Record().events == std::vector<std::string>{"open"}; }));

  QTest::keyClick(&w.Form(), Qt::Key_R, Qt::AltModifier);
  EXPECT_TRUE(WaitFor([&] { return w.Controls().text1->text() == "end" && !w.Running(); }));
  EXPECT_FALSE(AllWhite(w.Form().Session().Image()));

  QTest::keyClick(&w.Form(), Qt::Key_C, Qt::AltModifier);
  EXPECT_TRUE(WaitFor([&] { return AllWhite(w.Form().Session().Image()); }));

  w.Controls().text1->setText("");
  QTest::keyClick(&w.Form(), Qt::Key_F5);
  EXPECT_TRUE(WaitFor([&] { return w.Controls().text1->text() == "end" && !w.Running(); }));

  QTest::keyClick(&w.Form(), Qt::Key_X, Qt::AltModifier);
  EXPECT_TRUE(WaitFor([&] { return !w.Form().isVisible(); }));
}

// No button is the default or the cancel button of the main window.
TEST(MainWindow, EnterAndEscPressNothingWhileIdle) {
  TestWindow w;
  QString program = w.Program("p.txt", "end\n");
  w.Controls().text5->setText(program);
  for (QPushButton* b : w.Form().findChildren<QPushButton*>()) {
    b->setFocus();
    QTest::keyClick(b, Qt::Key_Return);
    QTest::keyClick(b, Qt::Key_Enter);
    QTest::keyClick(b, Qt::Key_Escape);
  }
  QTest::qWait(300);  // an access key clicks after a short delay; give any stray click its time
  EXPECT_TRUE(w.Record().events.empty());
  EXPECT_EQ(w.Controls().text1->text(), "");
  EXPECT_TRUE(w.Form().isVisible());
}

TEST(MainWindow, InformationBeepsThenShowsTheAboutBox) {
  TestWindow w;
  w.Controls().command7->click();
  w.Controls().command7->click();
  EXPECT_EQ(w.Record().events, (std::vector<std::string>{"beep", "about", "beep", "about"}));
}

TEST(MainWindow, HelpOpensThePageBesideTheApplicationWithoutAMessage) {
  TestWindow w;
  w.Controls().command6->click();
  ASSERT_EQ(w.Record().urls.size(), 1u);
  EXPECT_EQ(w.Record().urls[0], QUrl::fromLocalFile(QString::fromStdString(w.App().Path() + "/Help/DORuzaViraz.html")));
  EXPECT_TRUE(w.Record().messages.empty());
}

// The page's URL names the file at the application folder's bytes, also
// where they are no UTF-8 (a Shift_JIS folder name) or need escaping.
TEST(MainWindow, HelpPageUrlKeepsTheFoldersBytes) {
  for (std::string folder : {"plain", "日本語 #%?", "\x83\x65\x83\x58\x83\x67"}) {
    SCOPED_TRACE(folder);
    TempFolder root;
    std::string app = root.Path() + "/" + folder;
    std::filesystem::create_directories(app + "/Help");
    root.Write(folder + "/Help/DORuzaViraz.html", "<html></html>");
    TestWindow w("demo1.txt", app);
    w.Controls().command6->click();
    ASSERT_EQ(w.Record().urls.size(), 1u);
    const QUrl& url = w.Record().urls[0];
    EXPECT_TRUE(url.isValid() && url.isLocalFile()) << url.toEncoded().toStdString();
    EXPECT_EQ(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString(),
              app + "/Help/DORuzaViraz.html");
  }
}

struct LabelText {
  const char* name;
  const char* text;
  QRect place;
};

TEST(AboutBox, TextsPlacesAndDesignedPosition) {
  AboutBox box;
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  EXPECT_EQ(box.windowTitle(), QString::fromUtf8("ﾊﾞｰｼﾞｮﾝ情報"));
  EXPECT_TRUE((box.windowFlags() & Qt::WindowType_Mask) == Qt::Tool);
  EXPECT_FALSE(box.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(box.isModal());
  QPoint screen = QGuiApplication::primaryScreen()->geometry().topLeft();
  EXPECT_EQ(box.geometry(), QRect(screen + QPoint(153, 116), QSize(233, 134)));
  const LabelText labels[] = {{"Label2", "davo・zevozi", {72, 16, 113, 17}},
                              {"Label4", "NAME      PZ.EXE", {88, 32, 113, 17}},
                              {"Label5", "Version     1.10", {88, 48, 105, 17}},
                              {"Label3", "DATE       1998.01.10", {88, 64, 121, 17}}};
  for (const LabelText& l : labels) {
    auto* label = box.findChild<QLabel*>(l.name);
    ASSERT_NE(label, nullptr) << l.name;
    EXPECT_EQ(label->text(), QString::fromUtf8(l.text)) << l.name;
    EXPECT_EQ(label->geometry().topLeft(), l.place.topLeft()) << l.name;
    EXPECT_EQ(label->height(), l.place.height()) << l.name;
    EXPECT_GE(label->width(), l.place.width()) << l.name;
    EXPECT_LE(label->geometry().right(), kAboutWidth - 16 - 1) << l.name;
    EXPECT_EQ(QFontInfo(label->font()).pixelSize(), defaultPixels()) << l.name;
    EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width()) << l.name;
  }
  auto* icon = box.findChild<QLabel*>("picIcon");
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->geometry(), QRect(16, 16, 36, 36));
  EXPECT_EQ(icon->frameShadow(), QFrame::Sunken);
  EXPECT_EQ(icon->pixmap().size(), QSize(32, 32));
  auto* ok = box.findChild<QPushButton*>("cmdOK");
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->geometry(), QRect(72, 104, 87, 23));
  EXPECT_TRUE(ok->isDefault());
}

// Enter presses the default button, Esc the cancel button: both close it.
TEST(AboutBox, EnterAndEscClose) {
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
    AboutBox box;
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    box.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
    EXPECT_EQ(QApplication::focusWidget(), box.findChild<QPushButton*>("cmdOK"));
    QTest::keyClick(QApplication::focusWidget(), key);
    EXPECT_TRUE(WaitFor([&] { return !box.isVisible(); })) << key;
  }
}

// The real about box is modal and returns when it is closed; it looks the
// same each time.
TEST(AboutBox, ShownModallyAndAgain) {
  for (int time = 0; time < 2; ++time) {
    QString title;
    QPoint place;
    QTimer::singleShot(200, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal) return;
      title = modal->windowTitle();
      place = modal->geometry().topLeft();
      QTest::keyClick(modal, Qt::Key_Escape);
    });
    ModalGuard guard;
    ShowAboutBox();
    EXPECT_EQ(title, QString::fromUtf8("ﾊﾞｰｼﾞｮﾝ情報"));
    EXPECT_EQ(place, QGuiApplication::primaryScreen()->geometry().topLeft() + QPoint(153, 116));
  }
}

}  // namespace
}  // namespace pz::test
