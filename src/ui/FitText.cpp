/*
 * Tries fonts one pixel smaller each time and sets only the last.
 */
#include "ui/FitText.h"

#include <QFontInfo>
#include <QFontMetrics>

namespace pz {

void FitFont(QWidget& widget, const QString& text, int room) {
  QFont font = widget.font();
  // QFontInfo gives pixels even for a font set in points, where QFont's pixelSize() is -1.
  int pixels = QFontInfo(font).pixelSize();
  while (pixels > kSmallestFontPixels && QFontMetrics(font).horizontalAdvance(text) > room) {
    font.setPixelSize(--pixels);
  }
  if (font != widget.font()) widget.setFont(font);
}

void FitLabel(QWidget& label, const QString& text) { FitFont(label, text, label.width()); }

}  // namespace pz
