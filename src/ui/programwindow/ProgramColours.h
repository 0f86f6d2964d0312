// The program window's colours, taken from the palette so that the editor
// reads in a light and in a dark theme alike: the text of each kind of
// item, the bands behind the line on display and behind a failing line with
// the text set on them, the underlines of hints and warnings, and the
// margin with its numbers and arrow.
//
// Invariant: every text stands out from each background it is drawn on by
// a contrast of at least kTextContrast, and every mark (a band, an
// underline, the arrow) from what lies around it by at least kMarkContrast,
// contrast measured as the web's accessibility guidelines measure it. Each
// colour keeps its hue and is made only as much lighter or darker as that
// takes.
#pragma once

#include <QColor>
#include <QPalette>
#include <array>
#include <initializer_list>

#include "ui/programwindow/ProgramHighlighter.h"

namespace pz {

inline constexpr double kTextContrast = 4.5;
inline constexpr double kMarkContrast = 3.0;

// The contrast of two colours, from 1 (the same lightness) to 21 (black
// and white): (L1 + 0.05) / (L2 + 0.05) of their relative luminances.
double Contrast(const QColor& a, const QColor& b);

// `wanted` with its hue and saturation kept and its lightness moved as
// little as needed for a contrast of at least `ratio` against each of
// `backs`; black or white, whichever stands out more from the worst of
// them, where no lightness of that hue does.
QColor Legible(const QColor& wanted, std::initializer_list<QColor> backs, double ratio);

struct ProgramColours {
  QColor base, text;                               // the editor's own, from the palette
  std::array<QColor, kItemKindCount> items;        // each kind of item's text on the base
  QColor runBand, runText;                         // the line on display, and its text
  QColor failureBand, failureText;                 // a failing line, and its text
  QColor hintUnderline;                            // under a hint's characters, on the failure band
  QColor warningUnderline;                         // under a warning's characters, on any band
  QColor marginBack, marginText, arrow;            // the line numbers' margin
};

// The colours for `palette` (its active group).
ProgramColours ColoursFor(const QPalette& palette);

}  // namespace pz
