/*
 * Tests a name for a quote, a clash in the store, emptiness and reserved words, appending it only
 * after all pass.
 */
#include "vars/Dim.h"

#include "base/Keywords.h"

namespace pz {

Key Pz_dim(VariableStore& store, std::string_view name) {
  if (name.find('"') != std::string_view::npos) return Key::dimbadname;
  if (Key key = store.Contains(name); key != Key::none) return key;
  if (name.empty()) return Key::dimsamename;
  if (IsReservedWord(name)) return Key::dimsamemeirei;
  return store.Append(name);
}

}  // namespace pz
