/*
 * Runs a loaded program statement by statement. Start loads it, Pending fetches the next statement
 * ahead, and Step splits that and hands it to SelCom; a key other than none ends the run. Single
 * runs the display's text outside this flow.
 */
#include "core/Interpreter.h"

#include "core/Divide.h"

namespace pz {
namespace {

bool isCommentOrLabel(std::string_view item) {
  return !item.empty() && (item[0] == '\'' || item[0] == ':');
}

}  // namespace

Interpreter::Interpreter(Panel& panel, Surface& surface, VariableStore& store)
    : panel_(panel), machine_{TurtleState{}, store, surface, nullptr, {}, TurtleState{}, ~std::uint64_t(0), Headings{}} {}

Key Interpreter::Start(const std::string& path, std::string_view name) {
  // Stopping first leaves nothing pending when the reset or the load fails.
  Stop();
  name_.assign(name);
  steps_ = 0;
  line_ = 0;
  if (!machine_.store.Reset()) return Key::fumei;
  program_ = Program::Load(path);
  if (!program_) return Key::nofile;
  machine_.program = &*program_;
  panel_.SetText(Field::x, "0.00");
  panel_.SetText(Field::y, "0.00");
  panel_.SetText(Field::r, "0.00");
  panel_.SetText(Field::pen, "0");
  return Key::none;
}

bool Interpreter::Pending() {
  if (!program_) return false;
  // A statement already fetched stays until Step takes it, so repeated calls do not advance.
  if (next_) return true;
  for (;;) {
    // Read before Next moves the position past the statement.
    std::size_t line = program_->Position().line;
    std::optional<std::string_view> item = program_->Next();
    if (!item) {
      Stop();
      return false;
    }
    if (isCommentOrLabel(*item)) continue;
    next_ = item;
    nextLine_ = line;
    return true;
  }
}

Key Interpreter::Step() {
  if (!Pending()) return Key::none;
  std::string_view item = *next_;
  next_.reset();
  std::string_view command, argument;
  if (!DivideInPlace(item, command, argument)) {
    // Divide appends, so the last statement's words must go first.
    command_.clear();
    argument_.clear();
    Divide(item, command_, argument_);
    command = command_;
    argument = argument_;
  }
  panel_.SetText(Field::display, item);
  ++steps_;
  line_ = nextLine_;
  Key key = SelCom(panel_, machine_, command, argument);
  // Stop destroys the program machine_.program points to, so it waits for SelCom to return.
  if (key != Key::none) Stop();
  return key;
}

void Interpreter::Stop() {
  next_.reset();
  machine_.program = nullptr;
  program_.reset();
}

Key Interpreter::Single() {
  std::string statement = panel_.Text(Field::display);
  std::string command, argument;
  Divide(statement, command, argument);
  Program* running = machine_.program;
  // With no program set, the statement cannot move the running one, which resumes where it was.
  machine_.program = nullptr;
  Key key = SelCom(panel_, machine_, command, argument);
  machine_.program = running;
  return key;
}

}  // namespace pz
