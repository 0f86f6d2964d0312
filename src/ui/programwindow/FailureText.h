// The short texts of the program window's status line for a run that ended
// with a message: one short text for each key of failure, and the line.
#pragma once

#include <QString>
#include <cstddef>
#include <string_view>

#include "base/Key.h"

namespace pz {

// The short text for the failure named `keyName` ("nodim", ...); empty for a
// name that is no failure.
QString ShortFailureText(std::string_view keyName);

// The status line for a run that failed with `key` in line `line` (from 1):
// "12 行目: 変数が定義されていません"; without the line when it is 0.
QString FailureStatus(Key key, std::size_t line);

}  // namespace pz
