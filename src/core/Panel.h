// The texts through which the interpreter and its host meet: the command
// display and the four turtle state fields.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pz {

enum class Field { display, x, y, r, pen };
inline constexpr std::size_t kFieldCount = 5;

class Panel {
 public:
  virtual ~Panel() = default;
  virtual const std::string& Text(Field field) const = 0;
  virtual void SetText(Field field, std::string_view text) = 0;
  // A number that changes whenever the field's text changes, so a reader can
  // tell that a text is still the one it saw without comparing it.
  virtual std::uint64_t Version(Field field) const = 0;
  // A number that changes whenever x, y, r or the pen changes: while it
  // stands, none of the four needs a look.
  virtual std::uint64_t StateVersion() const = 0;
};

// A panel of plain texts that remembers which of them changed, so that a host
// can show them when it repaints.
class TextPanel : public Panel {
 public:
  TextPanel() { texts_ = {"", "0.00", "0.00", "0.00", "0"}; }

  const std::string& Text(Field field) const override { return texts_[index(field)]; }
  void SetText(Field field, std::string_view text) override {
    std::string& slot = texts_[index(field)];
    if (slot == text) return;
    bool inside = text.data() >= slot.data() && text.data() < slot.data() + slot.size();
    if (inside) {
      slot.assign(text);
    } else {
      slot.clear();  // then append: cheaper than a general assignment
      slot.append(text);
    }
    changed_[index(field)] = true;
    ++versions_[index(field)];
    if (field != Field::display) ++stateVersion_;
  }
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
  std::array<std::string, kFieldCount> texts_;
  std::array<bool, kFieldCount> changed_{};
  std::array<std::uint64_t, kFieldCount> versions_{};
  std::uint64_t stateVersion_ = 0;
};

}  // namespace pz
