#include "session/RunCommands.h"

namespace pz {
namespace {

// The rule, state by state. Stepping at a slow pace counts as running: F5
// would only start what already goes on.
struct Row {
  Session::State state;
  RunCommands commands;
};
constexpr Row kRunCommands[] = {
    {Session::State::idle, {.run = true, .step = true, .stop = false, .clear = true}},
    {Session::State::running, {.run = false, .step = true, .stop = true, .clear = false}},
    {Session::State::stepping, {.run = false, .step = true, .stop = true, .clear = false}},
    {Session::State::held, {.run = true, .step = true, .stop = true, .clear = false}},
};

}  // namespace

RunCommands CommandsFor(Session::State state) {
  for (const Row& row : kRunCommands)
    if (row.state == state) return row.commands;
  return RunCommands{};  // never reached: every state has its row
}

Key RunOrResume(Session& session, std::string_view shown, std::string_view bytes) {
  if (session.Held()) {
    session.Resume();
    return Key::none;
  }
  return session.Start(shown, bytes);
}

}  // namespace pz
