// Whole runs of arbitrary program bytes with a statement budget: the run
// ends within it, with a known key, and the store stays well formed; its
// warnings are those of the plain reading of every item.
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "FuzzStore.h"
#include "engine/Interpreter.h"
#include "engine/Warnings.h"
#include "turtle/RecordingSurface.h"
#include "vars/StoreFormat.h"

namespace {

constexpr long kBudget = 2000;

bool isKnownKey(pz::Key key) {
  switch (key) {
    case pz::Key::none: case pz::Key::end: case pz::Key::stopped: case pz::Key::nocom: case pz::Key::nodim:
    case pz::Key::syntax: case pz::Key::dimsamename: case pz::Key::dimsamemeirei: case pz::Key::dimbadname:
    case pz::Key::fumei: case pz::Key::zerodiv: case pz::Key::overflow: case pz::Key::nolabel:
      return true;
    case pz::Key::nofile:
      return false;  // the program exists: it was just written
    case pz::Key::nomem:
      return false;  // a fuzzed run never comes near the memory
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::Folder folder;
  std::string program = folder.path + "/program.txt";
  if (FILE* f = std::fopen(program.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  pz::VariableStore store(folder.path);
  pz::TextPanel panel;
  pz::RecordingSurface surface;
  pz::Interpreter run(panel, surface, store);
  pz::Key key = run.Start(program, "program.txt");
  while (key == pz::Key::none && run.Pending()) {
    if (run.Steps() >= kBudget) {
      run.Stop();
      key = pz::Key::stopped;
      break;
    }
    key = run.Step();
  }
  FUZZ_CHECK(isKnownKey(key));
  FUZZ_CHECK(run.Steps() <= kBudget);
  FUZZ_CHECK(!run.Running());
  FUZZ_CHECK(pz::IsWellFormedStore(store.Contents()));
  FUZZ_CHECK(pz::FindWarnings(run.ProgramText(), key, run.Drawing()) ==
             pz::PlainFindWarnings(run.ProgramText(), key, run.Drawing()));
  pz::Key single = run.Single();
  FUZZ_CHECK(isKnownKey(single) && single != pz::Key::stopped);
  FUZZ_CHECK(pz::IsWellFormedStore(store.Contents()));
  return 0;
}
