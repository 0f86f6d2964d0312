// Result keys: what a statement, a run or a single step ends with, and every
// text a host shows for one. Each text is made by a switch over the key, which
// the compiler holds complete (this unit builds with -Werror=switch): a new
// key cannot be left without its name, message or short texts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/Language.h"

namespace pz {

enum class Key {
  none,           // success: the run goes on
  end,            // the end statement: the run ends quietly
  stopped,        // the run was stopped from outside
  nocom,          // a command word that is no keyword
  nodim,          // a variable that was never declared
  syntax,         // a statement that does not fit its grammar
  dimsamename,    // a name declared twice
  dimsamemeirei,  // a reserved word declared as a name
  dimbadname,     // a name with a double quote in it
  fumei,          // the variable store cannot be used
  zerodiv,        // division by zero
  overflow,       // a value that does not fit where it goes
  nolabel,        // a jump target that no item matches
  nofile,         // a program file that cannot be opened
  nomem,          // memory ran out
};

// The key as the language names it: "" for none, "end", "nocom", ...
std::string_view KeyName(Key key);

// The message a user sees for the key, lines joined by a carriage return; ""
// for keys that end a run quietly. `programName` is the program file name as
// the user gave it, which the "nofile" message shows.
std::string KeyMessage(Key key, std::string_view programName = {});

// The key's short text: one line saying how the run ended, for a status line
// or a terminal, in Japanese or English. Every key has one, the quiet ends
// (none at the end of the file, end, stopped) included, and no two keys share
// one.
std::string_view KeyShortText(Key key, Language language = Language::japanese);

// The program window's status line for a run that ended with `key` in line
// `line` (from 1): "12 行目: 変数が定義されていません"; the short text alone
// when `line` is 0; "" for the keys that end a run quietly.
std::string FailureStatus(Key key, std::size_t line);

// True for the keys that are reported to the user with a message.
inline bool IsFailure(Key key) { return key != Key::none && key != Key::end && key != Key::stopped; }

}  // namespace pz
