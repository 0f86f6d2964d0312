#include "ui/programwindow/ProgramColours.h"

#include <algorithm>
#include <cmath>

namespace pz {
namespace {

double linear(double channel) {
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c) {
  QColor rgb = c.toRgb();
  return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

double worstContrast(const QColor& colour, std::initializer_list<QColor> backs) {
  double worst = 21;
  for (const QColor& back : backs) worst = std::min(worst, Contrast(colour, back));
  return worst;
}

// Lightness is tried in steps this fine, from the wanted one outwards.
constexpr int kLightnessSteps = 400;

// A band stands out from the base by a little more than a mark must, so
// that rounding to 8-bit channels never takes it below.
constexpr double kBandContrast = kMarkContrast + 0.1;

// The text on a band: black or white, whichever stands out more; one of
// them always reaches kTextContrast (their ratios multiply to 21).
QColor textOn(const QColor& band) {
  return Contrast(Qt::black, band) >= Contrast(Qt::white, band) ? QColor(Qt::black) : QColor(Qt::white);
}

// A band of `hue`'s colour as near in lightness to the base as a mark may
// be, so that an underline can still stand out from both.
QColor bandOf(const QColor& hue, const QColor& base) {
  QColor start = QColor::fromHslF(hue.hslHueF(), hue.hslSaturationF(), base.lightnessF());
  return Legible(start, {base}, kBandContrast);
}

}  // namespace

double Contrast(const QColor& a, const QColor& b) {
  double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor Legible(const QColor& wanted, std::initializer_list<QColor> backs, double ratio) {
  if (worstContrast(wanted, backs) >= ratio) return wanted;
  float hue = wanted.hslHueF(), saturation = wanted.hslSaturationF(), lightness = wanted.lightnessF();
  int from = int(std::lround(lightness * kLightnessSteps));
  for (int step = 1; step <= kLightnessSteps; ++step) {
    for (int at : {from - step, from + step}) {
      if (at < 0 || at > kLightnessSteps) continue;
      QColor tried(QColor::fromHslF(hue < 0 ? 0 : hue, saturation, float(at) / kLightnessSteps).rgb());
      if (worstContrast(tried, backs) >= ratio) return tried;
    }
  }
  return worstContrast(Qt::black, backs) >= worstContrast(Qt::white, backs) ? QColor(Qt::black) : QColor(Qt::white);
}

ProgramColours ColoursFor(const QPalette& palette) {
  ProgramColours c;
  c.base = palette.color(QPalette::Active, QPalette::Base);
  c.text = Legible(palette.color(QPalette::Active, QPalette::Text), {c.base}, kTextContrast);
  auto item = [&](ItemKind kind, QColor wanted) {
    c.items[std::size_t(kind)] = Legible(wanted, {c.base}, kTextContrast);
  };
  item(ItemKind::comment, QColor(0x70, 0x70, 0x70));
  item(ItemKind::label, QColor(0x8b, 0x00, 0x8b));
  item(ItemKind::command, QColor(0x00, 0x33, 0xb3));
  item(ItemKind::keyword, QColor(0x00, 0x33, 0xb3));
  item(ItemKind::number, QColor(0xb3, 0x59, 0x00));
  item(ItemKind::relative, QColor(0xc0, 0x00, 0x7a));
  item(ItemKind::quoted, QColor(0x06, 0x7d, 0x17));
  item(ItemKind::dropped, QColor(0xa0, 0xa0, 0xa0));
  c.runBand = bandOf(QColor(255, 200, 0), c.base);
  c.runText = textOn(c.runBand);
  c.failureBand = bandOf(QColor(230, 40, 40), c.base);
  c.failureText = textOn(c.failureBand);
  c.hintUnderline = Legible(QColor(220, 0, 0), {c.base, c.failureBand}, kMarkContrast);
  c.warningUnderline = Legible(QColor(0, 110, 220), {c.base, c.runBand, c.failureBand}, kMarkContrast);
  c.marginBack = palette.color(QPalette::Active, QPalette::AlternateBase);
  c.marginText = Legible(palette.color(QPalette::Active, QPalette::PlaceholderText), {c.marginBack}, kTextContrast);
  c.arrow = Legible(QColor(30, 110, 220), {c.marginBack}, kMarkContrast);
  return c;
}

}  // namespace pz
