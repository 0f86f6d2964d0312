#include "engine/FieldMemo.h"

#include <cmath>
#include <cstring>

#include "base/NumberReading.h"
#include "base/NumberWriting.h"
#include "base/TwoDecimals.h"

namespace pz {
namespace {

constexpr Field kFields[] = {Field::x, Field::y, Field::r, Field::pen};
constexpr std::size_t kPen = 3;

// Narrows a field's number to its type: a single, or the pen rounded straight
// from the number. False when it does not fit.
bool narrow(double value, std::size_t i, double& state) {
  if (i == kPen) {
    std::int16_t pen = 0;
    bool fits = ToPen(value, pen);
    state = pen;
    return fits;
  }
  float single = 0;
  bool fits = ToSingle(value, single);
  state = single;
  return fits;
}

// Whether two states hold the same bits: a value that writes as a text is
// the same value, bit for bit.
bool sameBits(const TurtleState& a, const TurtleState& b) {
  return std::memcmp(&a.x, &b.x, sizeof a.x) == 0 && std::memcmp(&a.y, &b.y, sizeof a.y) == 0 &&
         std::memcmp(&a.r, &b.r, sizeof a.r) == 0 && a.pen == b.pen;
}

}  // namespace

bool ReadFields(const Panel& panel, TurtleState& t) {
  double state[4];
  for (std::size_t i = 0; i < 4; ++i)
    if (!narrow(NumVal(panel.Text(kFields[i])), i, state[i])) return false;
  t = {float(state[0]), float(state[1]), float(state[2]), std::int16_t(state[3])};
  return true;
}

void WriteFields(Panel& panel, const TurtleState& t) {
  panel.SetText(Field::x, FormatNum(t.x));
  panel.SetText(Field::y, FormatNum(t.y));
  panel.SetText(Field::r, FormatNum(t.r));
  panel.SetText(Field::pen, NumStr(t.pen));
}

// What is known of field i, read again only when its text has changed since:
// most often it is the text written after the statement before.
const FieldMemo::Known& FieldMemo::readField(const Panel& panel, std::size_t i) {
  Known& k = fields_[i];
  std::uint64_t version = panel.Version(kFields[i]);
  if (version == k.version) return k;
  k = Known{};
  k.value = NumVal(panel.Text(kFields[i]));
  k.version = version;
  k.fits = narrow(k.value, i, k.state);
  return k;
}

// Read when a field has changed since the last write: each changed field is
// read again.
bool FieldMemo::readChanged(const Panel& panel, TurtleState& t) {
  std::uint64_t stateVersion = panel.StateVersion();
  const Known &x = readField(panel, 0), &y = readField(panel, 1), &r = readField(panel, 2),
              &pen = readField(panel, kPen);
  if (!x.fits || !y.fits || !r.fits || !pen.fits) return false;
  t = {float(x.state), float(y.state), float(r.state), std::int16_t(pen.state)};
  shown_ = t;
  stateVersion_ = stateVersion;
  writtenKnown_ = false;  // the fields show what somebody else wrote
  return true;
}

// Remembers that field i now shows the text of `value`, which reads as `read`.
void FieldMemo::wrote(const Panel& panel, std::size_t i, float value, double read) {
  Known& k = fields_[i];
  k.value = read;
  k.source = value;
  k.written = true;
  k.version = panel.Version(kFields[i]);
  k.fits = narrow(read, i, k.state);
}

namespace {

// Whether `value` writes as the text last written from `source`, which reads
// as `read`: it is the source itself, or, below 1e5, the single nearest the
// text. The proof of the second: the text has two decimals; singles below
// 2^17 (> 1e5) lie at most 2^-7 apart, so that single is within 2^-8 < 0.005
// of the text, and its seven digits round back to the same hundredths.
bool writesAsWritten(bool written, float source, double read, float value) {
  if (!written) return false;
  if (std::memcmp(&source, &value, sizeof value) == 0) return true;
  return std::fabs(value) < 1e5f && value == float(read);
}

}  // namespace

void FieldMemo::Write(Panel& panel, const TurtleState& t) {
  // While the state version stands, every field still shows what was
  // written into it, and a field whose value writes as that text is left.
  bool same = panel.StateVersion() == stateVersion_;
  if (same && writtenKnown_ && sameBits(t, written_)) return;
  const float values[] = {t.x, t.y, t.r, float(t.pen)};
  auto shows = [&](std::size_t i) {
    const Known& k = fields_[i];
    return writesAsWritten(k.written, k.source, k.value, values[i]) &&
           (same || panel.Version(kFields[i]) == k.version);
  };
  if (same && shows(0) && shows(1) && shows(2) && shows(kPen)) return;
  auto twoDecimals = [&](std::size_t i, float value) {
    panel.SetTwoDecimals(kFields[i], value);
    wrote(panel, i, value, ReadTwoDecimals(value));
  };
  if (!shows(0)) twoDecimals(0, t.x);
  if (!shows(1)) twoDecimals(1, t.y);
  if (!shows(2)) twoDecimals(2, t.r);
  if (!shows(kPen)) {
    panel.SetText(Field::pen, NumStr(t.pen));
    wrote(panel, kPen, float(t.pen), t.pen);
  }
  bool fits = fields_[0].fits && fields_[1].fits && fields_[2].fits && fields_[kPen].fits;
  shown_ = {float(fields_[0].state), float(fields_[1].state), float(fields_[2].state),
            std::int16_t(fields_[kPen].state)};
  stateVersion_ = fits ? panel.StateVersion() : ~std::uint64_t(0);
  written_ = t;
  writtenKnown_ = fits;
}

}  // namespace pz
