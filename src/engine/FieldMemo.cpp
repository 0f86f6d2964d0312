#include "engine/FieldMemo.h"

#include <cmath>
#include <cstring>

#include "base/NumberReading.h"
#include "base/NumberWriting.h"
#include "base/TwoDecimals.h"

namespace pz {
namespace {

// Narrows a field's number to its type: a single, or the pen rounded straight
// from the number. False when it does not fit.
bool narrow(double value, Field field, double& state) {
  if (field == Field::pen) {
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
  double x = 0, y = 0, r = 0, pen = 0;
  auto read = [&panel](Field field, double& state) { return narrow(NumVal(panel.Text(field)), field, state); };
  if (!read(Field::x, x) || !read(Field::y, y) || !read(Field::r, r) || !read(Field::pen, pen)) return false;
  t = {float(x), float(y), float(r), std::int16_t(pen)};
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
const FieldMemo::Known& FieldMemo::readField(const Panel& panel, Field field) {
  Known& k = known(field);
  std::uint64_t version = panel.Version(field);
  if (version == k.version) return k;
  k = Known{};
  k.value = NumVal(panel.Text(field));
  k.version = version;
  k.fits = narrow(k.value, field, k.state);
  return k;
}

// Read when a field has changed since the last write: each changed field is
// read again.
bool FieldMemo::readChanged(const Panel& panel, TurtleState& t) {
  std::uint64_t stateVersion = panel.StateVersion();
  const Known &x = readField(panel, Field::x), &y = readField(panel, Field::y), &r = readField(panel, Field::r),
              &pen = readField(panel, Field::pen);
  if (!x.fits || !y.fits || !r.fits || !pen.fits) return false;
  t = {float(x.state), float(y.state), float(r.state), std::int16_t(pen.state)};
  shown_ = t;
  stateVersion_ = stateVersion;
  writtenKnown_ = false;  // the fields show what somebody else wrote
  return true;
}

// Remembers that `field` now shows the text of `value`, which reads as `read`.
void FieldMemo::wrote(const Panel& panel, Field field, float value, double read) {
  Known& k = known(field);
  k.value = read;
  k.source = value;
  k.written = true;
  k.version = panel.Version(field);
  k.fits = narrow(read, field, k.state);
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
  auto shows = [&](Field field, float value) {
    const Known& k = known(field);
    return writesAsWritten(k.written, k.source, k.value, value) && (same || panel.Version(field) == k.version);
  };
  const float pen = float(t.pen);
  if (same && shows(Field::x, t.x) && shows(Field::y, t.y) && shows(Field::r, t.r) && shows(Field::pen, pen)) return;
  auto twoDecimals = [&](Field field, float value) {
    panel.SetTwoDecimals(field, value);
    wrote(panel, field, value, ReadTwoDecimals(value));
  };
  if (!shows(Field::x, t.x)) twoDecimals(Field::x, t.x);
  if (!shows(Field::y, t.y)) twoDecimals(Field::y, t.y);
  if (!shows(Field::r, t.r)) twoDecimals(Field::r, t.r);
  if (!shows(Field::pen, pen)) {
    panel.SetText(Field::pen, NumStr(t.pen));
    wrote(panel, Field::pen, pen, t.pen);
  }
  const Known &x = known(Field::x), &y = known(Field::y), &r = known(Field::r), &p = known(Field::pen);
  bool fits = x.fits && y.fits && r.fits && p.fits;
  shown_ = {float(x.state), float(y.state), float(r.state), std::int16_t(p.state)};
  stateVersion_ = fits ? panel.StateVersion() : ~std::uint64_t(0);
  written_ = t;
  writtenKnown_ = fits;
}

}  // namespace pz
