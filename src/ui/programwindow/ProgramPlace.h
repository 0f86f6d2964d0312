// Where the program window goes on the screen: the first time beside the
// main window, or below what of it must stay in view (the drawing area and
// the command display) where neither side has room; and a remembered place
// that lies on no screen any more (a projector unplugged) brought back.
// Plain functions of rectangles, so that any screen can be tried.
#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <optional>

namespace pz {

// The program window is never placed narrower than this, nor, below the
// main window, lower than kLeastHeight where the screen has that room.
inline constexpr int kLeastWidth = 360;
inline constexpr int kLeastHeight = 200;

// The frame's first place on `screen` (its available part), for a frame of
// `wanted` size beside the main window's frame `main`: on the side with
// more room when that side is at least kLeastWidth wide, as wide as it
// allows up to `wanted`; else below the main window when kLeastHeight fits
// under it, else just below `keep` (what of the main window must stay in
// view). The place is always wholly on `screen`.
QRect FirstPlace(const QRect& screen, const QRect& main, const QRect& keep, QSize wanted);

// A remembered frame whose centre lies on none of `screens` is moved onto
// `fallback` and made small enough to fit it; nothing when it may stay.
std::optional<QRect> BroughtBack(const QRect& frame, const QList<QRect>& screens, const QRect& fallback);

}  // namespace pz
