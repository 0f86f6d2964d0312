// Texts that fit the fixed places of the window's controls.
#pragma once

#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace pz {

// Smallest font size the fitting goes down to, in pixels.
inline constexpr int kSmallestFontPixels = 8;

// Shrinks the widget's font, keeping its family, until `text` takes at most
// `room` pixels across; a text that fits keeps the default font. The window's
// places are fixed, and the default font may be wider than the one they were
// designed for.
void FitFont(QWidget& widget, const QString& text, int room);

// Shrinks a button's font, keeping its family, until every one of
// `captions` (as the button shows it: "&" marks the access key) fits inside
// the button's frame, across and down; captions that fit keep the default
// font. A button has its fixed place and cannot reach beside it as a label
// can.
void FitButton(QPushButton& button, const QStringList& captions);
// A caption as the button shows it ("&&" is one "&", another "&" marks the
// access key and is not shown), and the room inside the button's frame
// where the style sets it.
QString ShownCaption(const QString& caption);
QRect CaptionRoom(const QPushButton& button);

// The width `widget` may take from its left edge without covering another
// control: up to the nearest sibling that begins to its right on any of its
// rows, or up to `rightEdge` (in its parent's coordinates) when none does.
int FreeWidth(const QWidget& widget, int rightEdge);

// Shows a label's text whole and as large as the space allows: at the default
// size where the label's width, or the free space to its right (FreeWidth),
// can hold it, the label then reaching into that space; set smaller only when
// even the free space is too narrow. A label never covers another control.
void FitLabel(QWidget& label, const QString& text, int rightEdge);

}  // namespace pz
