// let/cal on arbitrary arguments against a small store: the scan's parts come
// from the argument, and whatever the statement does, the store keeps its
// records, its length, and changes only on success.
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "FuzzStore.h"
#include "vars/Dim.h"
#include "vars/LetCal.h"
#include "vars/StoreFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view argument(reinterpret_cast<const char*>(data), size);
  pz::LetCalParts parts;
  if (pz::ScanLetCal(argument, parts) == pz::Key::none) {
    for (std::string_view part : {parts.target, parts.operand1, parts.operand2})
      FUZZ_CHECK(part.empty() || (part.data() >= argument.data() && part.data() + part.size() <= argument.data() + size));
    FUZZ_CHECK(!parts.target.empty() && !parts.operand1.empty());
    FUZZ_CHECK(parts.op == 0 || std::string_view("+-*/").find(parts.op) != std::string_view::npos);
  }
  static fuzz::Folder folder;
  pz::VariableStore store(folder.path);
  store.Reset();
  for (const char* name : {"x", "y", "z"}) pz::Pz_dim(store, name);
  pz::Pz_letcal(store, "y = 4");
  std::string before = store.Contents();
  pz::Key key = pz::Pz_letcal(store, argument);
  std::string after = store.Contents();
  FUZZ_CHECK(pz::IsWellFormedStore(after));
  FUZZ_CHECK(after.size() == before.size());
  if (key != pz::Key::none) FUZZ_CHECK(after == before);
  return 0;
}
