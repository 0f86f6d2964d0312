// The run commands a host offers in each state of a run: each one enabled
// there acts on the run, and 実行, 次の文 and 停止 do nothing where the
// rule leaves them disabled.
#include <gtest/gtest.h>

#include "session/RunCommands.h"
#include "session/Session.h"
#include "support/TestSupport.h"

namespace pz::test {
namespace {

using State = Session::State;
constexpr const char* kLoop = "dim n\n:top\nlet n = n + 1\ngoto :top\n";

// A session brought into `state` as a host brings it there; no batch runs,
// so it stays there until a command moves it.
struct Host {
  TempFolder folder;
  Session session{folder.Path()};
  std::string program = folder.Write("p.txt", kLoop);

  explicit Host(State state) {
    if (state == State::stepping) session.SetPace(2);
    if (state == State::running || state == State::stepping) session.Start("p.txt", program);
    if (state == State::held) session.Step("p.txt", program);
  }
  // What a run does now: its state and how many statements it has run.
  std::pair<State, long> Now() const { return {session.GetState(), session.Steps()}; }
};

TEST(RunCommands, EachStateEnablesExactlyTheCommandsThatActThere) {
  struct Case {
    State state;
    RunCommands commands;
  };
  const Case cases[] = {
      {State::idle, {.run = true, .step = true, .stop = false, .clear = true}},
      {State::running, {.run = false, .step = true, .stop = true, .clear = false}},
      {State::stepping, {.run = false, .step = true, .stop = true, .clear = false}},
      {State::held, {.run = true, .step = true, .stop = true, .clear = false}},
  };
  for (const Case& c : cases) {
    std::string name(StateName(c.state));
    EXPECT_EQ(CommandsFor(c.state), c.commands) << name;
    {  // 実行: a start, or the held run going on
      Host h(c.state);
      ASSERT_EQ(h.session.GetState(), c.state) << name;
      auto before = h.Now();
      RunOrResume(h.session, "p.txt", h.program);
      EXPECT_EQ(h.Now() != before, c.commands.run) << name;
    }
    {  // 次の文
      Host h(c.state);
      auto before = h.Now();
      h.session.Step("p.txt", h.program);
      EXPECT_EQ(h.Now() != before, c.commands.step) << name;
    }
    {  // 停止
      Host h(c.state);
      auto before = h.Now();
      h.session.Stop();
      EXPECT_EQ(h.Now() != before, c.commands.stop) << name;
    }
  }
}

}  // namespace
}  // namespace pz::test
