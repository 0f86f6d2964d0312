/*
 * Carries out the turtle's commands on a shared TurtleState, returning Key::none on success or the
 * key of the first failure. Point, rot and pen work out their operands against the current value
 * of what they set, while run takes a plain distance and moves along the heading. Point, rot and
 * run change the state only after every value has been obtained, so a failure leaves the turtle
 * where it was.
 */
#include "turtle/Turtle.h"

#include <cmath>
#include <string>

#include "base/Divide.h"
#include "base/FastPaths.h"
#include "base/NumberReading.h"
#include "base/NumberWriting.h"
#include "vars/Operand.h"

namespace pz {
namespace {

// The language's value of pi: every move is computed with these eight
// digits, not with the full value, so a drawing's last digits depend on it.
constexpr double kPi = 3.1415926;

// Evaluates `operand` against the current value `current` and narrows the
// result to single precision.
Key evaluate(VariableStore& store, double current, std::string_view operand, float& out) {
  if (operand.empty()) return Key::syntax;
  double value = 0;
  if (Key key = OperandNumber(store, RoundToDigits(current, kSingleDigits), operand, value); key != Key::none)
    return key;
  return ToSingle(value, out) ? Key::none : Key::overflow;
}

// Rounds to at most seven significant digits, as writing the value out and
// reading it back does.
float toSevenDigits(float v) { return float(RoundToDigits(v, kSingleDigits)); }

}  // namespace

// Whole degrees from 0 to 359 are computed once and then served from the table; other headings are
// computed on every call. The range test comes before the int cast, which keeps NaN and huge
// values out of it. Negative zero is excluded because its sine is -0.0, which the shared entry for
// 0 could not preserve.
void Headings::Direction(float r, double& sine, double& cosine) {
  auto compute = [&] {
    double angle = (double(r) / 180.0) * kPi;
    sine = std::sin(angle);
    cosine = std::cos(angle);
  };
  if (IsPlain(FastPath::headings) || !(r >= 0.0f && r < 360.0f) || r != float(int(r)) || std::signbit(r))
    return compute();
  std::size_t degree = std::size_t(r);
  if (!known_[degree]) {
    compute();
    sines_[degree] = sine;
    cosines_[degree] = cosine;
    known_[degree] = true;
  }
  sine = sines_[degree];
  cosine = cosines_[degree];
}

Key Pz_point(VariableStore& store, TurtleState& t, std::string_view argument) {
  std::string_view xOperand, yOperand;
  // The operands may be views into these strings, so they must live until both are evaluated.
  std::string copies[2];
  if (!DivideInPlace(argument, xOperand, yOperand)) {
    Divide(argument, copies[0], copies[1]);
    xOperand = copies[0];
    yOperand = copies[1];
  }
  float x = 0, y = 0;
  if (Key key = evaluate(store, t.x, xOperand, x); key != Key::none) return key;
  if (Key key = evaluate(store, t.y, yOperand, y); key != Key::none) return key;
  // Stored only once both operands succeeded, so an error in y does not leave x moved.
  t.x = toSevenDigits(x);
  t.y = toSevenDigits(y);
  return Key::none;
}

Key Pz_rot(VariableStore& store, TurtleState& t, std::string_view argument) {
  float a = 0;
  if (Key key = evaluate(store, t.r, argument, a); key != Key::none) return key;
  float r = a;
  // 360 becomes 0 and -90 becomes 270. A value such as 359.5 first drops to -0.5, and the next
  // line brings it back to 359.5.
  if (a > 359.0f) r = a - 360.0f;
  if (r < 0.0f) r = r + 360.0f;
  t.r = r;
  return Key::none;
}

Key Pz_pen(VariableStore& store, TurtleState& t, std::string_view argument) {
  float value = 0;
  if (Key key = evaluate(store, t.pen, argument, value); key != Key::none) return key;
  return ToPen(value, t.pen) ? Key::none : Key::overflow;
}

Key Pz_run(VariableStore& store, Surface& surface, Headings& headings, TurtleState& t, std::string_view argument) {
  if (argument.empty()) return Key::syntax;
  float d = 0;
  // Number text is tried first, and anything else is looked up in the store.
  if (double number = 0; ReadNumText(argument, number)) {
    if (!ToSingle(number, d)) return Key::overflow;
  } else if (Key key = store.Hensu(argument, d); key != Key::none) {
    return key;
  }
  double sine = 0, cosine = 0;
  headings.Direction(t.r, sine, cosine);
  float x = 0, y = 0;
  // Sine goes with x and cosine with y, so heading 0 moves along y and 90 along x. Both sums are
  // checked before drawing, so an overflow draws nothing.
  if (!ToSingle(double(t.x) + double(d) * sine, x) || !ToSingle(double(t.y) + double(d) * cosine, y))
    return Key::overflow;
  if (t.pen > 0) surface.DrawLine(t.x, t.y, x, y);
  t.x = x;
  t.y = y;
  surface.Refresh();
  return Key::none;
}

}  // namespace pz
