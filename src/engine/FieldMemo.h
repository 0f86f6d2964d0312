// The four state fields (x, y, r, pen) read before and written after every
// statement: plainly, and through a memo that spares the work while the
// fields still show what was written into them.
#pragma once

#include <array>
#include <cstdint>

#include "engine/Panel.h"
#include "turtle/Turtle.h"

namespace pz {

// Reads the state from the four fields' texts: x, y and r as singles, the pen
// rounded straight from its number. False when one holds a value beyond its
// type. The plain version of FieldMemo::Read.
bool ReadFields(const Panel& panel, TurtleState& t);

// Writes the state into the four fields: "#0.00" for x, y and r, NumStr for
// the pen. The plain version of FieldMemo::Write.
void WriteFields(Panel& panel, const TurtleState& t);

// ReadFields and WriteFields for a dispatcher that runs statement after
// statement on the same panel. It remembers, per field and for the panel's
// version of it, the number the text reads as; and the state it wrote last.
// A read while no field has changed since is that state; a write of a value
// that writes as the text the field shows leaves the field.
class FieldMemo {
 public:
  // ReadFields, reading again only the fields whose text changed since.
  // Inline: most statements find no field changed, and a call would cost
  // more than the check.
  bool Read(const Panel& panel, TurtleState& t) {
    if (panel.StateVersion() != stateVersion_) return readChanged(panel, t);
    t = shown_;
    return true;
  }
  // WriteFields, leaving the fields that already show their value's text.
  void Write(Panel& panel, const TurtleState& t);

 private:
  // What is known of one field while the panel shows `version` of it.
  struct Known {
    double value = 0;    // the number its text reads as
    double state = 0;    // that number in the field's type
    bool fits = false;   // false: the number lies beyond the field's type
    float source = 0;    // the value the text was written from, when `written`
    bool written = false;
    std::uint64_t version = ~std::uint64_t(0);
  };
  bool readChanged(const Panel& panel, TurtleState& t);
  const Known& readField(const Panel& panel, Field field);
  void wrote(const Panel& panel, Field field, float value, double read);
  Known& known(Field field) { return fields_[std::size_t(field)]; }

  std::array<Known, kFieldCount> fields_{};  // by field: x, y, r and pen (the display's is not used)
  // The state the four fields read as, while the panel's state version is
  // `stateVersion_`.
  TurtleState shown_;
  std::uint64_t stateVersion_ = ~std::uint64_t(0);
  // The state whose texts were written last, while `writtenKnown_` and the
  // state version stand.
  TurtleState written_;
  bool writtenKnown_ = false;
};

}  // namespace pz
