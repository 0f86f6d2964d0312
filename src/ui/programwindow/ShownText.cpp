#include "ui/programwindow/ShownText.h"

#include <algorithm>
#include <iterator>

namespace pz {
namespace {

// Must keep the order and length of kStandIns, as the index is shared.
constexpr char16_t kHidden[] = {0x2028, 0x2029, 0xFDD0, 0xFDD1};

// The index of `c` in kHidden, or -1.
int hiddenIndex(char16_t c) {
  const auto* at = std::find(std::begin(kHidden), std::end(kHidden), c);
  return at == std::end(kHidden) ? -1 : int(at - std::begin(kHidden));
}

int standInIndex(char16_t c) {
  const auto* at = std::find(std::begin(kStandIns), std::end(kStandIns), c);
  return at == std::end(kStandIns) ? -1 : int(at - std::begin(kStandIns));
}

bool isShownSpecial(char16_t c) { return c == kShownEscape || standInIndex(c) >= 0; }

}  // namespace

bool NeedsStandIns(QStringView real) {
  return std::any_of(real.begin(), real.end(), [](QChar c) {
    return hiddenIndex(c.unicode()) >= 0 || isShownSpecial(c.unicode());
  });
}

bool HoldsStandIns(QStringView shown) {
  return std::any_of(shown.begin(), shown.end(), [](QChar c) { return isShownSpecial(c.unicode()); });
}

QString ShownText(const QString& real) {
  if (!NeedsStandIns(real)) return real;  // shared, not copied
  QString shown;
  shown.reserve(real.size() + 8);
  for (QChar c : real) {
    char16_t u = c.unicode();
    if (int i = hiddenIndex(u); i >= 0) {
      shown += QChar(kStandIns[i]);
      continue;
    }
    // U+2029 becomes U+F8F2 alone, but a U+F8F2 of the program's own becomes U+F8F0 U+F8F2.
    if (isShownSpecial(u)) shown += QChar(kShownEscape);
    shown += c;
  }
  return shown;
}

QString RealText(const QString& shown) {
  if (!HoldsStandIns(shown)) return shown;  // shared, not copied
  QString real;
  real.reserve(shown.size());
  for (qsizetype i = 0; i < shown.size(); ++i) {
    char16_t u = shown[i].unicode();
    if (u == kShownEscape && i + 1 < shown.size() && isShownSpecial(shown[i + 1].unicode())) {
      real += shown[++i];
    } else if (int k = standInIndex(u); k >= 0) {
      real += QChar(kHidden[k]);
    } else {
      real += shown[i];
    }
  }
  return real;
}

}  // namespace pz
