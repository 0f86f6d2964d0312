#include "ui/mainwindow/DrawingArea.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>

#include "ui/common/ImageView.h"

namespace pz {

DrawingArea::DrawingArea(LoggedSurface& drawing, QWidget* parent) : QFrame(parent), drawing_(drawing) {
  setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
}

void DrawingArea::ShowChanged(const QRect& changed) {
  if (changed.isEmpty()) return;
  update(changed.translated(contentsRect().topLeft()));
}

// Paints the frame only when the event reaches it, and copies just the
// exposed part of the image: a run repaints small rectangles many times. A
// new device pixel ratio (the window moved to another screen, or the first
// paint) redraws the device image and, after this paint, the whole area.
void DrawingArea::paintEvent(QPaintEvent* event) {
  if (drawing_.SetDeviceRatio(devicePixelRatioF())) update(contentsRect());
  QPainter painter(this);
  QRect interior = contentsRect();
  if (!interior.contains(event->rect())) drawFrame(&painter);
  QRect target = event->rect() & interior;
  if (target.isEmpty()) return;
  paintDrawing(painter, target);
}

// Paints the drawing's pixels under `part` (in widget coordinates), straight
// from the drawing's memory: at ratio 1 the area's image, else the device
// image, each of its pixels onto one device pixel.
void DrawingArea::paintDrawing(QPainter& painter, const QRect& part) {
  QRect inImage = part.translated(-contentsRect().topLeft());
  const PixelImage* device = drawing_.DeviceImage();
  if (device == nullptr) return painter.drawImage(part, ImageView(drawing_.Image()), inImage);
  double r = drawing_.DeviceRatio();
  QRectF source(inImage.x() * r, inImage.y() * r, inImage.width() * r, inImage.height() * r);
  painter.drawImage(QRectF(part), ImageView(*device), source);
}

void DrawingArea::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) emit popupRequested(event->globalPosition().toPoint());
  QFrame::mousePressEvent(event);
}

// Shift+F10 and the Menu key open the popup where the keyboard user can see
// it: at the area's top-left corner, not at the mouse pointer.
void DrawingArea::keyPressEvent(QKeyEvent* event) {
  bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
  if (!shiftF10 && event->key() != Qt::Key_Menu) return QFrame::keyPressEvent(event);
  emit popupRequested(mapToGlobal(QPoint(0, 0)));
}

// The mouse's popup opens on the press already; a platform that turns the
// Menu key into a context-menu request after its key press finds the popup
// open and that request goes to the popup, so the popup opens once.
void DrawingArea::contextMenuEvent(QContextMenuEvent* event) {
  if (event->reason() != QContextMenuEvent::Keyboard) return event->ignore();
  emit popupRequested(mapToGlobal(QPoint(0, 0)));
}

}  // namespace pz
