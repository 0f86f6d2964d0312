#include "ui/DrawingArea.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace pz {

DrawingArea::DrawingArea(const QImage& image, QWidget* parent) : QFrame(parent), image_(image) {
  setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
}

void DrawingArea::ShowChanged(const QRect& changed) {
  if (changed.isEmpty()) return;
  update(changed.translated(contentsRect().topLeft()));
}

// Paints the frame only when the event reaches it, and copies just the
// exposed part of the image: a run repaints small rectangles many times.
void DrawingArea::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  QRect interior = contentsRect();
  if (!interior.contains(event->rect())) drawFrame(&painter);
  QRect target = event->rect() & interior;
  if (target.isEmpty()) return;
  painter.drawImage(target, image_, target.translated(-interior.topLeft()));
}

void DrawingArea::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) emit popupRequested(event->globalPosition().toPoint());
  QFrame::mousePressEvent(event);
}

}  // namespace pz
