// The turtle drawn over the drawing area: a small triangle at the turtle's
// place pointing along its heading. It lies over the area as a transparent
// widget of its own, so the drawing itself (its copy, its saved files) never
// holds it.
#pragma once

#include <QPointF>
#include <QPolygonF>
#include <QWidget>

namespace pz {

class TurtleOverlay : public QWidget {
  Q_OBJECT

 public:
  // Lies over the interior of `area`, hidden until Place() and setVisible().
  explicit TurtleOverlay(QWidget& area);

  // Puts the turtle at `x`, `y` (user units) heading `r` degrees (0 up,
  // growing clockwise); only the old and the new place are repainted.
  void Place(float x, float y, float r);
  // The triangle as it is painted, in this widget's pixels.
  const QPolygonF& Shape() const { return shape_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPolygonF shapeAt(float x, float y, float r) const;
  QRect bounds() const;

  QWidget& area_;
  QPolygonF shape_;
};

}  // namespace pz
