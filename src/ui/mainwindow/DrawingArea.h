// The drawing area Picture1: a sunken frame around the persistent image, which
// it paints where it has changed, and a popup request on the right button or,
// while it has the focus, on Shift+F10 and the Menu key.
#pragma once

#include <QFrame>
#include <QPainter>
#include <QPoint>
#include <QRect>

#include "session/LoggedSurface.h"

namespace pz {

class DrawingArea : public QFrame {
  Q_OBJECT

 public:
  // Shows `drawing`, which the caller keeps alive and changes; the area takes
  // the image's size inside a border two pixels wide.
  explicit DrawingArea(LoggedSurface& drawing, QWidget* parent = nullptr);

  // Repaints the pixels `changed` (in image coordinates), and only those.
  void ShowChanged(const QRect& changed);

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
};

}  // namespace pz
