// What each state of a run lets a host's run commands do, the same for the
// program window's tool bar and keys as for any other host's:
//
//   実行 (F5)      starts a run when idle, lets a held run go on;
//   次の文 (F10)   steps in every state (idle it starts a held run);
//   停止 (Esc)     stops a run, held or not;
//   クリア         clears the drawing between runs only, as the main
//                  window's does.
//
// One row per state of Session in kRunCommands; CommandsFor reads it.
#pragma once

#include "session/Session.h"

namespace pz {

struct RunCommands {
  bool run = true, step = true, stop = false, clear = true;
  bool operator==(const RunCommands&) const = default;
};

RunCommands CommandsFor(Session::State state);

// 実行 as the rule has it: idle, starts a run of the program (as
// Session::Start does, with its key); held, lets the run go on; otherwise
// nothing. Returns none, or the key that kept a run from starting.
Key RunOrResume(Session& session, std::string_view shown, std::string_view bytes);

}  // namespace pz
