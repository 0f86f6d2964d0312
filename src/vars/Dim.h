// The dim statement: declaring a variable.
#pragma once

#include <string_view>

#include "base/Key.h"
#include "vars/VariableStore.h"

namespace pz {

// Declares the whole argument as one variable holding 0. Returns none,
// dimbadname (a double quote in the name), dimsamename (the name, or an empty
// one, equals an item of the store, name or value), dimsamemeirei (a reserved
// word) or fumei. A refused declaration leaves the store as it was.
Key Pz_dim(VariableStore& store, std::string_view name);

}  // namespace pz
