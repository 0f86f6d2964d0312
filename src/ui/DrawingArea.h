// The drawing area Picture1: a sunken frame around the persistent image, which
// it paints where it has changed, and a popup request on the right button or,
// while it has the focus, on Shift+F10 and the Menu key.
#pragma once

#include <QFrame>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <functional>

#include "ui/LoggedSurface.h"

namespace pz {

class DrawingArea : public QFrame {
  Q_OBJECT

 public:
  // Something painted over the drawing, given the painter and the interior
  // (in widget coordinates); the painter is clipped to the part repainted.
  using Overlay = std::function<void(QPainter& painter, const QRect& interior)>;

  // Shows `drawing`, which the caller keeps alive and changes; the area takes
  // the image's size inside a border two pixels wide.
  explicit DrawingArea(LoggedSurface& drawing, QWidget* parent = nullptr);

  // Repaints the pixels `changed` (in image coordinates), and only those.
  void ShowChanged(const QRect& changed);
  // Paints `overlay` over the drawing from the next repaint on; an empty one
  // paints nothing.
  void SetOverlay(Overlay overlay) { overlay_ = std::move(overlay); }

 signals:
  // The right button went down at `globalPosition`, or a key asks for the
  // popup, which then opens at the area's top-left corner.
  void popupRequested(const QPoint& globalPosition);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void paintDrawing(QPainter& painter, const QRect& part);

  LoggedSurface& drawing_;
  Overlay overlay_;
};

}  // namespace pz
