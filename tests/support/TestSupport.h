// Helpers shared by the tests: a temporary folder and an interpreter with a
// recording surface around it.
#pragma once

#include <string>

#include "engine/Interpreter.h"
#include "engine/Panel.h"
#include "turtle/RecordingSurface.h"
#include "vars/VariableStore.h"

namespace pz::test {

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
