/*
 * Runs a program one statement at a time for a host that alternates Pending() and Step().
 * Pending() reads ahead to the next statement, splits it and looks up its handler; Step() passes
 * these to SelCom, where a jump moves the program's read position and so decides what the next
 * Pending() finds. Command and argument are views, into the program's text or this object's
 * buffers, so they must be used before the next statement is read or the run stops.
 */
#include "engine/Interpreter.h"

#include "base/WithinMemory.h"

#include <new>

#include "base/Divide.h"
#include "base/FastPaths.h"

#include <algorithm>

namespace pz {
namespace {

bool isCommentOrLabel(std::string_view item) {
  return !item.empty() && (item[0] == '\'' || item[0] == ':');
}

}  // namespace

Interpreter::Interpreter(Panel& panel, Surface& surface, VariableStore& store)
    : panel_(panel), machine_{.turtle = {}, .store = store, .surface = surface, .program = nullptr, .headings = {}, .statement = {}, .line = 0, .drawing = {}} {}

Key Interpreter::Start(const std::string& path, std::string_view name) {
  if (!prepare(name)) return Key::fumei;
  return begin(Program::Load(path));
}

Key Interpreter::Start(std::optional<Program> program, std::string_view name) {
  if (!prepare(name)) return Key::fumei;
  return begin(std::move(program));
}

// Ends the last run and empties the store for a new one.
bool Interpreter::prepare(std::string_view name) {
  // Must come before lastText_ is emptied below, since it moves the old program's text there.
  Stop();
  name_.assign(name);
  steps_ = 0;
  machine_.line = 0;
  machine_.statement = {};
  machine_.drawing = {};
  std::string().swap(lastText_);  // its memory too
  return machine_.store.Reset();
}

// Takes the program that was read, or reports that none could be.
Key Interpreter::begin(std::optional<Program> program) {
  program_ = std::move(program);
  if (!program_) return Key::nofile;
  // Points into program_ itself, so Stop() clears it before program_ is reset.
  machine_.program = &*program_;
  for (const FieldRow& f : kFields)
    if (f.state) panel_.SetText(f.field, f.start);
  return Key::none;
}

bool Interpreter::findNext(FoundStatement& found) {
  for (;;) {
    // Taken before Next() moves the read position on.
    std::size_t line = program_->Position().line;
    std::optional<std::string_view> item = program_->Next();
    if (!item) return false;
    if (isCommentOrLabel(*item)) continue;
    found.item = *item;
    found.line = line;
    found.after = program_->Position();
    found.used = DivideInPlace(*item, found.command, found.argument);
    if (!found.used) {  // a tab or doubled blanks: the split needs copies
      command_.clear();
      argument_.clear();
      Divide(*item, command_, argument_);
      found.command = command_;
      found.argument = argument_;
    }
    found.handler = FindCommand(found.command);
    return true;
  }
}

void Interpreter::take(const FoundStatement& found) {
  next_ = found.item;
  nextLine_ = found.line;
  nextCommand_ = found.handler;
  nextArgument_ = found.argument;
}

bool Interpreter::Pending() {
  if (!program_) return false;
  if (next_) return true;
  Cursor from = program_->Position();
  // Only places read before are worth caching. With farthest_ at 120, a jump back to 40 looks in
  // the cache, misses and remembers the statement; a later return to 40 can skip the split.
  bool again = !IsPlain(FastPath::statementCache) && from.pos < farthest_;
  if (again) {
    if (const FoundStatement* known = cache_.Find(from)) {
      touched_ += known->after.pos - from.pos;
      program_->MoveTo(known->after);
      take(*known);
      return true;
    }
  }
  FoundStatement found;
  found.from = from;
  if (!findNext(found)) {
    Stop();
    return false;
  }
  touched_ += found.after.pos - from.pos;
  farthest_ = std::max(farthest_, found.after.pos);
  // A statement split into copies is not kept, because the next such split overwrites command_ and
  // argument_.
  if (again && found.used) cache_.Remember(found);
  take(found);
  return true;
}

Key Interpreter::Step() {
  if (!Pending()) return Key::none;
  std::string_view item = *next_;
  next_.reset();
  panel_.ShowStatement(item);
  ++steps_;
  machine_.line = nextLine_;
  machine_.statement = item;
  Key key = SelCom(panel_, fields_, machine_, nextCommand_, nextArgument_);
  if (key != Key::none) Stop();
  return key;
}

void Interpreter::Stop() {
  if (program_) touched_ += program_->Scanned();
  // Comes first: the panel may still point into the text that is moved away below.
  panel_.KeepStatement();
  next_.reset();
  cache_.Clear();
  farthest_ = 0;
  machine_.program = nullptr;
  machine_.statement = {};
  if (program_) lastText_ = std::move(*program_).TakeText();
  program_.reset();
}

Key Interpreter::StopForLackOfMemory() {
  WithinMemory([&] { Stop(); }, [&] {
    // Replaces the text the panel may point at, so the second Stop() has no statement to copy.
    panel_.SetText(Field::display, "");
    Stop();
  });
  return Key::nomem;
}

Key Interpreter::Single() {
  std::string statement = panel_.Text(Field::display);
  std::string command, argument;
  Divide(statement, command, argument);
  Program* running = machine_.program;
  DrawingRecord drawing = machine_.drawing;
  // Without a program a jump has nothing to move, so a held run keeps its place; its drawing
  // record is put back afterwards too.
  machine_.program = nullptr;
  Key key = SelCom(panel_, fields_, machine_, FindCommand(command), argument);
  machine_.program = running;
  machine_.drawing = drawing;
  return key;
}

}  // namespace pz
