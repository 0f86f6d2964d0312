// Helpers shared by the tests: a temporary folder and an interpreter with a
// recording surface around it.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "engine/Interpreter.h"
#include "engine/Panel.h"
#include "turtle/RecordingSurface.h"
#include "vars/VariableStore.h"

namespace pz::test {

// The bytes of the file at `path`; empty when it cannot be read.
std::string ReadFile(const std::string& path);

// A new empty folder, removed with its contents at the end of the test.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& Path() const { return path_; }
  // Writes `bytes` into the file `name` inside the folder; returns its path.
  std::string Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;

 private:
  std::string path_;
};

// A store in a temporary folder with the variables named declared, each set
// to its value (a null value leaves the declaration's).
struct Vars {
  TempFolder folder;
  VariableStore store{folder.Path()};
  explicit Vars(std::initializer_list<std::pair<const char*, const char*>> values = {});
  // The nine characters of the variable's value slot; empty when it is not declared.
  std::string Slot(const std::string& name);
  // The store file's bytes.
  std::string Bytes() const { return folder.Read(std::string(VariableStore::kFileName)); }
};

// An interpreter over a text panel, a recording surface and a store in a
// temporary folder: what a test needs to run statements and programs.
struct Bench {
  TempFolder folder;
  VariableStore store{folder.Path()};
  TextPanel panel;
  RecordingSurface surface;
  Interpreter interpreter{panel, surface, store};

  Bench() { store.Create(); }
  // Runs `program` to its end and returns the key that ended it.
  Key Run(const std::string& program);
  // Runs one statement as a single step and returns its key.
  Key Single(const std::string& statement);
  std::string Field(pz::Field f) const { return panel.Text(f); }
  std::string Store() { return store.Contents(); }
};

}  // namespace pz::test
