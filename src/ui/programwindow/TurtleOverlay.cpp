#include "ui/programwindow/TurtleOverlay.h"

#include <QEvent>
#include <QPainter>
#include <QPaintEvent>
#include <cmath>
#include <numbers>

#include "turtle/Surface.h"

namespace pz {
namespace {

// The triangle's size in pixels: from the tip to the back, and across the back.
constexpr double kLength = 14.0, kWidth = 10.0;

}  // namespace

TurtleOverlay::TurtleOverlay(QWidget& area) : QWidget(&area), area_(area) {
  setObjectName("turtleOverlay");
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  setGeometry(area.contentsRect());
  area.installEventFilter(this);
  hide();
}

// Follows the area's interior when the area changes size.
bool TurtleOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &area_ && event->type() == QEvent::Resize) setGeometry(area_.contentsRect());
  return QWidget::eventFilter(watched, event);
}

// The turtle's place maps onto the interior as the drawing's user range
// does; the tip lies ahead of it along the heading, the back behind it.
QPolygonF TurtleOverlay::shapeAt(float x, float y, float r) const {
  const PixelMap map{.scale = {}, .width = width(), .height = height()};
  QPointF at(map.X(x), map.Y(y));
  double a = double(r) * std::numbers::pi / 180.0;
  QPointF ahead(std::sin(a), -std::cos(a)), side(std::cos(a), std::sin(a));
  QPointF tip = at + ahead * (kLength * 2 / 3), back = at - ahead * (kLength / 3);
  return QPolygonF({tip, back + side * (kWidth / 2), back - side * (kWidth / 2)});
}

QRect TurtleOverlay::bounds() const { return shape_.boundingRect().toAlignedRect().adjusted(-2, -2, 2, 2); }

void TurtleOverlay::Place(float x, float y, float r) {
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(r)) return;
  QPolygonF next = shapeAt(x, y, r);
  if (next == shape_) return;
  QRect old = bounds();
  shape_ = std::move(next);
  update(old | bounds());
}

void TurtleOverlay::paintEvent(QPaintEvent*) {
  if (shape_.isEmpty()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(0, 90, 0), 1.2));
  painter.setBrush(QColor(40, 180, 40, 210));
  painter.drawPolygon(shape_);
}

}  // namespace pz
