/*
 * Gives tests real files to work on: a folder is created under the system's temporary directory,
 * and programs and stores live in it until its owner is destroyed. A whole program goes through a
 * file and is stepped to its end, while a single statement goes through the panel's display field.
 */
#include "support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "vars/Dim.h"
#include "vars/LetCal.h"

namespace pz::test {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "pz-test.XXXXXX").string();
  // mkdtemp replaces the X's in place, hence the writable string.
  if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // A folder left read-only by a test could not be emptied, so the owner's rights come back first;
  // the error code keeps the destructor from throwing.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::string TempFolder::Write(const std::string& name, const std::string& bytes) const {
  std::string path = path_ + "/" + name;
  // The temporary stream closes at the end of this statement, so the bytes are written out before
  // the path is returned.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string TempFolder::Read(const std::string& name) const { return ReadFile(path_ + "/" + name); }

Key Bench::Run(const std::string& program) {
  std::string path = folder.Write("program.txt", program);
  // A key other than none from Start skips the stepping and is returned as it is.
  Key key = interpreter.Start(path, "program.txt");
  while (key == Key::none && interpreter.Pending()) key = interpreter.Step();
  return key;
}

Key Bench::Single(const std::string& statement) {
  panel.SetText(pz::Field::display, statement);
  return interpreter.Single();
}

Vars::Vars(std::initializer_list<std::pair<const char*, const char*>> values) {
  store.Create();
  for (auto [name, value] : values) {
    Pz_dim(store, name);
    // The pair {"a", "5"} becomes the statement "a = 5", which needs the declaration above.
    if (value != nullptr) Pz_letcal(store, std::string(name) + " = " + value);
  }
}

std::string Vars::Slot(const std::string& name) {
  pz::Slot slot;
  return store.FindSlot(name, slot) == Key::none ? slot.oldText : std::string();
}

}  // namespace pz::test
