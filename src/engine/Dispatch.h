// Executing one statement: the keyword table and the dispatcher.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/Key.h"
#include "engine/Panel.h"
#include "turtle/Surface.h"
#include "turtle/Turtle.h"
#include "vars/VariableStore.h"

namespace pz {

class Program;

// What the dispatcher knows of a state field while the panel shows the same
// version of it: the number its text reads as, that number in the field's
// type, and, when the dispatcher wrote the text, the value it was written
// from (the same value writes as the same text).
struct FieldMemo {
  double value = 0;
  double state = 0;    // a single for x, y and r; the whole number for the pen
  bool fits = false;   // false: the number lies beyond the field's type
  float source = 0;
  bool written = false;
  std::uint64_t version = ~std::uint64_t(0);  // the panel's version of the field that `value` belongs to
};

// What a statement handler may touch.
struct Machine {
  TurtleState turtle;
  VariableStore& store;
  Surface& surface;
  Program* program = nullptr;  // no program in a single step: jumps do nothing
  std::array<FieldMemo, 4> fields{};  // x, y, r, pen
  // The state the four fields read as, while the panel's state version is
  // `stateVersion`.
  TurtleState shown;
  std::uint64_t stateVersion = ~std::uint64_t(0);
  Headings headings;
  // The state whose texts the dispatcher made the four fields show, while
  // `writtenKnown` and the state version stand.
  TurtleState written;
  bool writtenKnown = false;
};

// Reads the turtle state from the panel's fields, runs the handler that the
// command word names, writes the state back ("#0.00" for x, y and r, NumStr
// for pen) and returns the key. A failing statement writes back the values it
// started with. A field that cannot be held in its type gives overflow and is
// left as it stands.
Key SelCom(Panel& panel, Machine& machine, std::string_view command, std::string_view argument);

// A command word looked up in the keyword table once, for a statement that
// runs many times: SelCom with it does what SelCom with the word does.
struct Command {
  Key (*handler)(Machine&, std::string_view) = nullptr;  // null: no such command
};
Command FindCommand(std::string_view word);
Key SelCom(Panel& panel, Machine& machine, Command command, std::string_view argument);

}  // namespace pz
