// What the run loop found at a place of the program it has read before: the
// next statement, where it stands, and its command word and argument. Loops
// read the same places again and again; the program's text does not change
// during a run, so the same place always gives the same statement. A fast
// path of reading on and splitting (Interpreter::findNext), its plain
// version, which the run loop takes at every place it has not read before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/Dispatch.h"
#include "base/Program.h"

namespace pz {

struct FoundStatement {
  bool used = false;
  Cursor from;                    // where the search began
  std::string_view item;          // the statement, inside the program's text
  std::size_t line = 0;           // the line on which it begins
  Cursor after;                   // the read position after it
  std::string_view command, argument;  // its split, pointing into `item`
  Command handler;                     // what the command word names
};

// A fixed number of remembered statements, each place of the text in one
// slot, so a program of any length takes the same memory.
class StatementCache {
 public:
  // The statement found from `from` before, or null.
  const FoundStatement* Find(const Cursor& from) const {
    if (slots_.empty()) return nullptr;
    const FoundStatement& s = slots_[slotOf(from.pos)];
    return s.used && s.from.pos == from.pos && s.from.line == from.line ? &s : nullptr;
  }
  void Remember(const FoundStatement& found) {
    if (slots_.empty()) slots_.resize(kSlots);
    slots_[slotOf(found.from.pos)] = found;
  }
  void Clear() { slots_.clear(); }

 private:
  static constexpr std::size_t kSlots = 1024;
  static std::size_t slotOf(std::size_t pos) { return std::size_t((pos * 0x9E3779B97F4A7C15ULL) >> 54); }
  std::vector<FoundStatement> slots_;
};

}  // namespace pz
