// Texts that fit the fixed places of the window's controls.
#pragma once

#include <QString>
#include <QWidget>

namespace pz {

// Smallest font size the fitting goes down to, in pixels.
inline constexpr int kSmallestFontPixels = 8;

// Shrinks the widget's font, keeping its family, until `text` takes at most
// `room` pixels across; a text that fits keeps the default font. The window's
// places are fixed, and the default font may be wider than the one they were
// designed for.
void FitFont(QWidget& widget, const QString& text, int room);

// A label's own text in the label's width.
void FitLabel(QWidget& label, const QString& text);

}  // namespace pz
