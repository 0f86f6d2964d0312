// The run loop: a run of a program file statement by statement, and the
// single step of the command display.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Dispatch.h"
#include "base/Key.h"
#include "engine/Panel.h"
#include "base/Program.h"
#include "engine/StatementCache.h"

namespace pz {

// Drives the interpreter for a host that owns the panel, the drawing area and
// the store. A run is step-wise: the host calls Step() for as long as
// Pending() holds, in a plain loop or in timed batches, and may Stop() it.
class Interpreter {
 public:
  Interpreter(Panel& panel, Surface& surface, VariableStore& store);
  ~Interpreter() { Stop(); }
  Interpreter(const Interpreter&) = delete;
  Interpreter& operator=(const Interpreter&) = delete;

  // Starts a run of the program file at `path`: empties the store, reads the
  // file whole and resets the state fields. `name` is the file name as the
  // user gave it. Returns none, or fumei or nofile when no run could start.
  Key Start(const std::string& path, std::string_view name);
  // The same for a program already read (from standard input, say); nothing
  // in `program` is nofile.
  Key Start(std::optional<Program> program, std::string_view name);

  // True while the run has a statement left to dispatch. Comments and labels
  // on the way are passed over; at the end of the file the run ends.
  bool Pending();

  // Dispatches the next statement: shows it in the command display, runs it
  // and returns its key. The run ends at "end" and at every failure.
  Key Step();

  // Ends the run after the current statement, quietly.
  void Stop();

  // Ends a run in which memory ran out (a host catches the failed
  // allocation): the statement on display is kept when there is memory for
  // it, else the display is emptied. Returns nomem.
  Key StopForLackOfMemory();

  bool Running() const { return program_.has_value(); }

  // Runs the text of the command display as one statement: no program, so
  // jumps do nothing; nothing is reset. Returns the key, which a host may ignore.
  Key Single();

  // Statements dispatched by the current or last run, and the line (from 1)
  // on which the last of them begins; 0 when there was none.
  long Steps() const { return steps_; }
  std::size_t Line() const { return machine_.line; }
  // The line (from 1) on which the statement that Pending() found begins, so
  // that a host holding a run between two statements can point at it; 0 when
  // no statement has been found since the last Step().
  std::size_t NextLine() const { return next_ ? nextLine_ : 0; }
  const std::string& ProgramName() const { return name_; }

  // The text of the running program, or of the last one once its run has
  // ended (until the next Start): what the hints and warnings read.
  std::string_view ProgramText() const { return program_ ? std::string_view(program_->Text()) : lastText_; }
  // What the current or last run drew (a single step adds nothing to it).
  const DrawingRecord& Drawing() const { return machine_.drawing; }

  // The bytes the statements so far have touched: the program text read to
  // find them and their operands, the text scanned for jump targets, and the
  // store read. It only grows; a host that shares its time reads the clock
  // more often when it grows fast.
  std::uint64_t BytesTouched() const {
    return touched_ + machine_.store.BytesRead() + (program_ ? program_->Scanned() : 0);
  }

 private:
  Panel& panel_;
  Machine machine_;
  FieldMemo fields_;  // what the state fields show between two statements
  std::optional<Program> program_;
  // Reads on from the read position to the next statement and splits it;
  // false at the end of the file.
  bool findNext(FoundStatement& found);
  void take(const FoundStatement& found);
  bool prepare(std::string_view name);
  Key begin(std::optional<Program> program);

  std::optional<std::string_view> next_;  // the statement Pending() found
  std::size_t nextLine_ = 0;
  std::string_view nextArgument_;
  Command nextCommand_;
  StatementCache cache_;
  std::size_t farthest_ = 0;  // the farthest read position of the run: places before it are read again
  std::string name_;
  std::string command_, argument_;
  long steps_ = 0;
  std::string lastText_;  // the text of the last program once its run ended
  std::uint64_t touched_ = 0;  // BytesTouched() less the store's and the current program's share
};

}  // namespace pz
