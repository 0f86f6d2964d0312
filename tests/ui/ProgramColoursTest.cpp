// The program window reads in every theme: each text stands out from its
// background by 4.5:1 and each mark by 3:1, in Fusion's light palette and
// in a dark one, and the editor takes a new palette's colours at once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

#include "ui/programwindow/ProgramColours.h"
#include "ui/programwindow/ProgramEditor.h"
#include "ui/programwindow/ProgramHighlighter.h"

namespace pz::test {
namespace {

QPalette lightPalette() { return std::unique_ptr<QStyle>(QStyleFactory::create("Fusion"))->standardPalette(); }

// Fusion with a dark palette, as a dark desktop theme sets it.
QPalette darkPalette() {
  QPalette p = lightPalette();
  auto set = [&](QPalette::ColorRole role, QColor colour) { p.setColor(role, colour); };
  set(QPalette::Window, QColor(53, 53, 53));
  set(QPalette::WindowText, QColor(230, 230, 230));
  set(QPalette::Base, QColor(30, 30, 30));
  set(QPalette::AlternateBase, QColor(45, 45, 45));
  set(QPalette::Text, QColor(230, 230, 230));
  set(QPalette::PlaceholderText, QColor(110, 110, 110));
  set(QPalette::Button, QColor(53, 53, 53));
  set(QPalette::ButtonText, QColor(230, 230, 230));
  set(QPalette::Highlight, QColor(42, 130, 218));
  set(QPalette::HighlightedText, Qt::black);
  return p;
}

TEST(ProgramColours, ContrastIsMeasuredAsTheGuidelinesMeasureIt) {
  EXPECT_DOUBLE_EQ(Contrast(Qt::black, Qt::white), 21.0);
  EXPECT_DOUBLE_EQ(Contrast(QColor(90, 40, 200), QColor(90, 40, 200)), 1.0);
  EXPECT_NEAR(Contrast(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
  QColor grey = Legible(QColor(0xa0, 0xa0, 0xa0), {Qt::white}, kTextContrast);
  EXPECT_GE(Contrast(grey, Qt::white), kTextContrast);
  EXPECT_EQ(grey.hslSaturationF(), 0.0f);
  EXPECT_GT(grey.lightnessF(), 0.4f) << "made darker than it need be";
}

// Every pair of a colour and what it is drawn on, in both palettes.
TEST(ProgramColours, EveryTextAndMarkStandsOutInALightAndADarkPalette) {
  for (auto [name, palette] : {std::pair{"light", lightPalette()}, std::pair{"dark", darkPalette()}}) {
    ProgramColours c = ColoursFor(palette);
    struct Pair {
      const char* what;
      QColor colour, back;
      double least;
    };
    std::vector<Pair> pairs{
        {"text", c.text, c.base, kTextContrast},
        {"run line's text", c.runText, c.runBand, kTextContrast},
        {"failing line's text", c.failureText, c.failureBand, kTextContrast},
        {"line numbers", c.marginText, c.marginBack, kTextContrast},
        {"status and hint area", palette.color(QPalette::WindowText), palette.color(QPalette::Window), kTextContrast},
        {"run band", c.runBand, c.base, kMarkContrast},
        {"failure band", c.failureBand, c.base, kMarkContrast},
        {"hint underline", c.hintUnderline, c.base, kMarkContrast},
        {"hint underline on its band", c.hintUnderline, c.failureBand, kMarkContrast},
        {"warning underline", c.warningUnderline, c.base, kMarkContrast},
        {"warning underline on the run band", c.warningUnderline, c.runBand, kMarkContrast},
        {"warning underline on the failure band", c.warningUnderline, c.failureBand, kMarkContrast},
        {"arrow", c.arrow, c.marginBack, kMarkContrast},
    };
    for (std::size_t k = 0; k < kItemKindCount; ++k) pairs.push_back({"item kind", c.items[k], c.base, kTextContrast});
    for (const Pair& p : pairs)
      EXPECT_GE(Contrast(p.colour, p.back), p.least) << name << ": " << p.what << " " << p.colour.name().toStdString()
                                                      << " on " << p.back.name().toStdString();
    EXPECT_NE(c.runBand, c.failureBand) << name;
    EXPECT_NE(c.hintUnderline, c.warningUnderline) << name;
  }
}

// An editor whose palette changes colours its text, its marks and its
// margin anew: a band already shown takes the new band colour, and its
// text is drawn in the band's text colour over the item colours.
TEST(ProgramColours, TheEditorTakesANewPalettesColours) {
  ProgramEditor editor;
  editor.resize(300, 120);
  editor.Load("run 100\n' note", {LineEnd::lf});
  editor.SetMarks(MarkLayer::failure, editor.LineMark(1));
  for (const QPalette& palette : {darkPalette(), lightPalette()}) {
    editor.setPalette(palette);
    ProgramColours c = ColoursFor(palette);
    EXPECT_EQ(editor.Colours().failureBand, c.failureBand);
    auto* highlighter = editor.document()->findChild<ProgramHighlighter*>();
    EXPECT_EQ(highlighter->Format(ItemKind::comment).foreground().color(), c.items[std::size_t(ItemKind::comment)]);
    QList<QTextEdit::ExtraSelection> marks = editor.extraSelections();
    ASSERT_EQ(marks.size(), 1);
    EXPECT_EQ(marks[0].format.background().color(), c.failureBand);
    EXPECT_EQ(marks[0].format.foreground().color(), c.failureText);
    QImage shown = editor.viewport()->grab().toImage();
    QRect line = editor.cursorRect(QTextCursor(editor.Line(1)));
    EXPECT_EQ(QColor(shown.pixel(shown.width() - 4, line.center().y())), c.failureBand);
    EXPECT_EQ(QColor(shown.pixel(2, line.center().y() + line.height())), c.base);
  }
}

}  // namespace
}  // namespace pz::test
