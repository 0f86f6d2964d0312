// The turtle's state and the commands that move, turn and lift it.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string_view>

#include "base/Key.h"
#include "turtle/Surface.h"
#include "vars/VariableStore.h"

namespace pz {

// x and y in user units; r the heading in degrees, 0 up, growing clockwise;
// a pen above 0 draws.
struct TurtleState {
  float x = 0;
  float y = 0;
  float r = 0;
  std::int16_t pen = 0;
};

// The sine and cosine of the heading in radians, as a move needs them. Whole
// degrees from 0 to 359, which most programs turn by, are remembered once
// worked out: a fast path of working them out every time, its plain version
// (Direction's `compute`), which gives the same values.
class Headings {
 public:
  void Direction(float r, double& sine, double& cosine);

 private:
  std::array<double, 360> sines_{}, cosines_{};
  std::bitset<360> known_;
};

// Each command evaluates its operands against the state and changes it only
// when the whole statement succeeds. An empty operand is a syntax error; a
// variable that was never declared is nodim; a value beyond its type is
// overflow.

// «point X Y»: places the turtle; operands may be relative. Never draws.
Key Pz_point(VariableStore& store, TurtleState& t, std::string_view argument);
// «rot R»: sets the heading; 360 becomes 0 and a negative heading gains 360.
Key Pz_rot(VariableStore& store, TurtleState& t, std::string_view argument);
// «pen P»: sets the pen, rounded half to even.
Key Pz_pen(VariableStore& store, TurtleState& t, std::string_view argument);
// «run D»: moves D along the heading (a number or a variable; no relative
// form), drawing when the pen is down, and refreshes the area.
Key Pz_run(VariableStore& store, Surface& surface, Headings& headings, TurtleState& t, std::string_view argument);

}  // namespace pz
