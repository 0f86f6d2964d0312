/*
 * Works out window rectangles by pure arithmetic; both public functions pass a new place through
 * onScreen, which shrinks it before shifting it.
 */
#include "ui/programwindow/ProgramPlace.h"

#include <algorithm>

namespace pz {
namespace {

// `size` at `at`, moved as little as needed to lie wholly on `screen`.
QRect onScreen(QPoint at, QSize size, const QRect& screen) {
  // Shrinking first keeps each lower bound below at or under its upper one, as std::clamp
  // requires.
  size = size.boundedTo(screen.size());
  // QRect::right() is left + width - 1, hence the + 1: on a screen from 0 to 1919, width 560
  // allows x up to 1360.
  int x = std::clamp(at.x(), screen.left(), screen.right() + 1 - size.width());
  int y = std::clamp(at.y(), screen.top(), screen.bottom() + 1 - size.height());
  return {QPoint(x, y), size};
}

}  // namespace

QRect FirstPlace(const QRect& screen, const QRect& main, const QRect& keep, QSize wanted) {
  int right = screen.right() - main.right(), left = main.left() - screen.left();
  int side = std::max(right, left);
  if (side >= kLeastWidth) {
    QSize size(std::min(wanted.width(), side), std::min(wanted.height(), screen.height()));
    int x = right >= left ? main.right() + 1 : main.left() - size.width();
    return onScreen({x, main.top()}, size, screen);
  }
  int top = screen.bottom() - main.bottom() >= kLeastHeight ? main.bottom() + 1 : keep.bottom() + 1;
  // Leaves the height at least one row when keep reaches the screen's bottom.
  top = std::min(top, screen.bottom());
  QSize size(std::max(wanted.width(), kLeastWidth), std::min(wanted.height(), screen.bottom() + 1 - top));
  return onScreen({main.left(), top}, size, screen);
}

std::optional<QRect> BroughtBack(const QRect& frame, const QList<QRect>& screens, const QRect& fallback) {
  // An empty list gives false, so the frame moves to the fallback.
  bool shown = std::any_of(screens.begin(), screens.end(), [&](const QRect& s) { return s.contains(frame.center()); });
  if (shown) return std::nullopt;
  return onScreen(frame.topLeft(), frame.size(), fallback);
}

}  // namespace pz
