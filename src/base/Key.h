// Result keys: what a statement, a run or a single step ends with.
#pragma once

#include <string>
#include <string_view>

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

// True for the keys that are reported to the user with a message.
inline bool IsFailure(Key key) { return key != Key::none && key != Key::end && key != Key::stopped; }

}  // namespace pz
