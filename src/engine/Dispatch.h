// Executing one statement: the keyword table and the dispatcher.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/Key.h"
#include "engine/ByteRange.h"
#include "engine/FieldMemo.h"
#include "engine/Panel.h"
#include "turtle/Surface.h"
#include "turtle/Turtle.h"
#include "vars/VariableStore.h"

namespace pz {

class Program;

// What a run drew, for the check after it: whether any line was asked of the
// surface, and the first `run` that moved the turtle with the pen up. A run
// statement notes itself here; nothing else on the way of a statement does.
struct DrawingRecord {
  bool lineRequested = false;
  std::size_t penUpRunLine = 0;  // 0: no such run
  ByteRange penUpRun;            // its bytes in the program's text
};

// What a statement handler may touch. Built by name:
// Machine{.turtle = {}, .store = store, .surface = surface, ...}.
struct Machine {
  TurtleState turtle;
  VariableStore& store;
  Surface& surface;
  Program* program = nullptr;  // no program in a single step: jumps do nothing
  Headings headings;
  // The statement being run, inside the program's text, and its line: set
  // by the run loop for each statement, empty in a single step.
  std::string_view statement;
  std::size_t line = 0;
  DrawingRecord drawing;
};

// A command word looked up in the keyword table once, for a statement that
// runs many times.
struct Command {
  Key (*handler)(Machine&, std::string_view) = nullptr;  // null: no such command
};
Command FindCommand(std::string_view word);

// Reads the turtle state from the panel's fields (ReadFields), runs the
// handler of the command, writes the state back (WriteFields) and returns the
// key. A failing statement writes back the values it started with. A field
// that cannot be held in its type gives overflow and is left as it stands.
Key SelCom(Panel& panel, Machine& machine, Command command, std::string_view argument);

// SelCom reading and writing the fields through `fields`, for statement after
// statement on the same panel: the fast path of the SelCom above, with the
// same outcome.
Key SelCom(Panel& panel, FieldMemo& fields, Machine& machine, Command command, std::string_view argument);

}  // namespace pz
