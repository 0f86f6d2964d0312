// The texts through which the interpreter and its host meet: the command
// display and the four turtle state fields.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>

#include "base/FastPaths.h"
#include "base/TwoDecimals.h"

namespace pz {

enum class Field { display, x, y, r, pen };

// The panel's texts by name, one row each, in the order of `Field`: the
// name its text goes by outside (pz-run's JSON member), whether it is one of
// the four state fields that every statement reads and writes, and the text
// it shows when a run starts (the display keeps what it shows).
struct FieldRow {
  Field field;
  std::string_view name;
  bool state;
  std::string_view start;
};
inline constexpr FieldRow kFields[] = {
    {Field::display, "display", false, ""}, {Field::x, "x", true, "0.00"}, {Field::y, "y", true, "0.00"},
    {Field::r, "r", true, "0.00"},          {Field::pen, "pen", true, "0"},
};
inline constexpr std::size_t kFieldCount = std::size(kFields);

constexpr bool FieldRowsInPlace() {
  for (std::size_t i = 0; i < kFieldCount; ++i)
    if (kFields[i].field != Field(i)) return false;
  return true;
}
static_assert(FieldRowsInPlace());

class Panel {
 public:
  virtual ~Panel() = default;
  virtual const std::string& Text(Field field) const = 0;
  virtual void SetText(Field field, std::string_view text) = 0;
  // Sets the field to "#0.00" of `value` (FormatSingle). A panel may make the
  // text only when it is asked for it: a run changes x and y far more often
  // than anybody looks.
  virtual void SetTwoDecimals(Field field, float value) {
    NumberText text;
    FormatSingle(value, text);
    SetText(field, text.View());
  }
  // Shows the statement about to run in the command display. Its text stays
  // as it is until the display is set again or KeepStatement() is called, so
  // a panel may point at it rather than copy it.
  virtual void ShowStatement(std::string_view statement) { SetText(Field::display, statement); }
  // The statement's text is about to go: a panel that points at it copies it.
  virtual void KeepStatement() {}
  // A number that changes whenever the field's text changes, so a reader can
  // tell that a text is still the one it saw without comparing it.
  virtual std::uint64_t Version(Field field) const = 0;
  // A number that changes whenever x, y, r or the pen changes: while it
  // stands, none of the four needs a look.
  virtual std::uint64_t StateVersion() const = 0;
};

// A panel of plain texts that remembers which of them changed, so that a host
// can show them when it repaints. Two-decimal numbers and the statement on
// display become text when read: a fast path of Panel's own SetTwoDecimals
// and ShowStatement, its plain version, which make the text at once.
class TextPanel : public Panel {
 public:
  TextPanel() {
    for (const FieldRow& f : kFields) texts_[index(f.field)].assign(f.start);
  }

  const std::string& Text(Field field) const override {
    std::size_t i = index(field);
    if (!pending_[i]) return texts_[i];
    pending_[i] = false;
    if (field == Field::display) {
      texts_[i].assign(statement_);
      return texts_[i];
    }
    NumberText text;
    FormatSingle(numbers_[i], text);
    texts_[i].assign(text.View());
    return texts_[i];
  }
  void SetText(Field field, std::string_view text) override {
    std::size_t i = index(field);
    std::string& slot = texts_[i];
    if (!pending_[i] && slot == text) return;
    pending_[i] = false;
    bool inside = std::less_equal<>()(slot.data(), text.data()) && std::less<>()(text.data(), slot.data() + slot.size());
    if (inside) {
      slot.assign(text);
    } else {
      slot.clear();  // then append: cheaper than a general assignment
      slot.append(text);
    }
    changed(i);
  }
  void SetTwoDecimals(Field field, float value) override {
    if constexpr (IsPlain(FastPath::panelTexts)) return Panel::SetTwoDecimals(field, value);
    std::size_t i = index(field);
    numbers_[i] = value;
    pending_[i] = true;
    changed(i);
  }
  void ShowStatement(std::string_view statement) override {
    if constexpr (IsPlain(FastPath::panelTexts)) return Panel::ShowStatement(statement);
    std::size_t i = index(Field::display);
    statement_ = statement;
    pending_[i] = true;
    changed(i);
  }
  void KeepStatement() override { Text(Field::display); }
  std::uint64_t Version(Field field) const override { return versions_[index(field)]; }
  std::uint64_t StateVersion() const override { return stateVersion_; }

  // Whether the field changed since the last call, and forgets it.
  bool TakeChanged(Field field) {
    bool was = changed_[index(field)];
    changed_[index(field)] = false;
    return was;
  }

 private:
  static std::size_t index(Field f) { return static_cast<std::size_t>(f); }
  void changed(std::size_t i) {
    changed_[i] = true;
    ++versions_[i];
    if (i != index(Field::display)) ++stateVersion_;
  }
  mutable std::array<std::string, kFieldCount> texts_;
  std::array<float, kFieldCount> numbers_{};  // the value of a number field whose text is pending
  std::string_view statement_;                // the display's text while it is pending
  mutable std::array<bool, kFieldCount> pending_{};
  std::array<bool, kFieldCount> changed_{};
  std::array<std::uint64_t, kFieldCount> versions_{};
  std::uint64_t stateVersion_ = 0;
};

}  // namespace pz
