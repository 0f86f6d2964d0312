#include "ui/common/FitText.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>

namespace pz {

void FitFont(QWidget& widget, const QString& text, int room) {
  QFont font = widget.font();
  int pixels = QFontInfo(font).pixelSize();
  while (pixels > kSmallestFontPixels && QFontMetrics(font).horizontalAdvance(text) > room) {
    font.setPixelSize(--pixels);
  }
  if (font != widget.font()) widget.setFont(font);
}

QString ShownCaption(const QString& caption) {
  QString shown;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    shown += caption[i];
  }
  return shown;
}

QRect CaptionRoom(const QPushButton& button) {
  QStyleOptionButton option;
  option.initFrom(&button);
  if (button.isDefault()) option.features |= QStyleOptionButton::DefaultButton;
  if (button.autoDefault()) option.features |= QStyleOptionButton::AutoDefaultButton;
  return button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
}

void FitButton(QPushButton& button, const QStringList& captions) {
  QRect room = CaptionRoom(button);
  QFont font = button.font();
  int pixels = QFontInfo(font).pixelSize();
  auto fits = [&] {
    QFontMetrics metrics(font);
    if (metrics.height() > room.height()) return false;
    return std::all_of(captions.begin(), captions.end(), [&](const QString& caption) {
      return metrics.horizontalAdvance(ShownCaption(caption)) <= room.width();
    });
  };
  while (pixels > kSmallestFontPixels && !fits()) font.setPixelSize(--pixels);
  if (font != button.font()) button.setFont(font);
}

// Only siblings that share a row with the widget and begin to its right
// bound it; popups and other windows are not in the layout.
int FreeWidth(const QWidget& widget, int rightEdge) {
  QRect place = widget.geometry();
  int limit = std::max(rightEdge, place.right() + 1);
  if (!widget.parentWidget()) return limit - place.left();
  for (const QWidget* sibling : widget.parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    QRect other = sibling->geometry();
    if (sibling == &widget || sibling->isWindow()) continue;
    bool sameRows = other.top() <= place.bottom() && other.bottom() >= place.top();
    if (sameRows && other.left() > place.left()) limit = std::min(limit, other.left());
  }
  return limit - place.left();
}

// The label widens to its text, never narrows, so its designed place stays
// inside it; a text too wide even at the smallest size is cut at the room.
void FitLabel(QWidget& label, const QString& text, int rightEdge) {
  int room = std::max(label.width(), FreeWidth(label, rightEdge));
  FitFont(label, text, room);
  int needed = std::min(QFontMetrics(label.font()).horizontalAdvance(text), room);
  if (needed > label.width()) label.resize(needed, label.height());
}

}  // namespace pz
