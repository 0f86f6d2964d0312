// A run driven as a host drives it, with a clock the test sets: the states
// and their moves, the batches and their frames, the slow pace, and the
// reports in the order a host hears them.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "session/Session.h"
#include "support/TestSupport.h"

namespace pz::test {
namespace {

using namespace std::chrono_literals;
using Clock = Session::Clock;
using State = Session::State;

constexpr const char* kLoop = "dim n\n:top\nlet n = n + 1\ngoto :top\n";
constexpr const char* kThree = "pen 1\nrun 10\nrot 90\n";

// A run's end as a report line: "ended none" at the end of the file.
std::string Ended(Key key) { return "ended " + std::string(key == Key::none ? "none" : KeyName(key)); }

// A session in a folder of its own, with a clock that moves only when the
// test moves it (plus `tick` at every reading), and its reports as lines.
struct Host {
  TempFolder folder;
  Clock::time_point now{};
  Clock::duration tick{};
  std::vector<std::string> reports;
  Session session{folder.Path(), [this] {
                    Clock::time_point at = now;
                    now += tick;
                    return at;
                  }};

  Host() {
    session.SetReports({
        .progressed = [this] { reports.push_back("progress"); },
        .stateChanged = [this] { reports.push_back(std::string(StateName(session.GetState()))); },
        .ended = [this](Key key) { reports.push_back(Ended(key)); },
    });
  }
  Key Start(const char* program) { return session.Start("p.txt", folder.Write("p.txt", program)); }
  Key Step(const char* program) { return session.Step("p.txt", folder.Write("p.txt", program)); }
  // The reports since the last call.
  std::vector<std::string> Take() { return std::exchange(reports, {}); }
};

using Reports = std::vector<std::string>;

TEST(Session, ARunGoesInBatchesToItsEnd) {
  Host h;
  EXPECT_EQ(h.Start(kThree), Key::none);
  EXPECT_EQ(h.session.GetState(), State::running);
  EXPECT_EQ(h.session.NextBatch(), h.now);
  EXPECT_EQ(h.Take(), Reports{"running"});
  h.session.Batch(h.now + 10ms);
  EXPECT_EQ(h.session.GetState(), State::idle);
  EXPECT_EQ(h.session.Steps(), 3);
  EXPECT_EQ(h.session.Panel().Text(Field::r), "90.00");
  EXPECT_EQ(h.session.Drawing().LineCount(), 1u);
  EXPECT_EQ(h.Take(), (Reports{"progress", "idle", "ended none"}));
  EXPECT_EQ(h.session.NextBatch(), std::nullopt);
  // an idle session's batch runs nothing
  h.session.Batch(h.now + 10ms);
  EXPECT_TRUE(h.Take().empty());

  EXPECT_EQ(h.Start("pen 1\nend\nrun 10\n"), Key::none);
  h.session.Batch(h.now + 10ms);
  EXPECT_EQ(h.Take(), (Reports{"running", "progress", "idle", "ended end"}));
  EXPECT_EQ(h.session.Line(), 2u);
}

// A batch ends at its deadline (the clock read as BatchClock says), and
// shows its progress only when a frame is due since the last one shown.
TEST(Session, ABatchEndsAtItsDeadlineAndShowsAtMostOneFrame) {
  Host h;
  h.tick = 1ms;
  ASSERT_EQ(h.Start(kLoop), Key::none);
  h.Take();
  Clock::time_point begun = h.now;
  h.session.Batch(h.now + 10ms);
  EXPECT_EQ(h.session.GetState(), State::running);
  long first = h.session.Steps();
  EXPECT_GE(first, 256 * 9);  // one reading every 256 cheap statements, 1 ms apart
  EXPECT_LE(first, 256 * 12);
  EXPECT_TRUE(h.Take().empty()) << "no frame due after 10 ms";
  h.now = begun + 16ms;
  h.session.Batch(h.now);
  EXPECT_GT(h.session.Steps(), first);
  EXPECT_EQ(h.Take(), Reports{"progress"});
  h.session.Batch(h.now);
  EXPECT_TRUE(h.Take().empty()) << "the next frame is 16 ms later";
  h.session.Stop();
  EXPECT_EQ(h.Take(), (Reports{"progress", "idle", "ended stopped"}));
  EXPECT_FALSE(h.session.Running());
}

// At a slow pace every statement is due at its time from the start, runs
// alone and is shown; early batches run nothing.
TEST(Session, ASlowPaceRunsOneStatementWhenItIsDue) {
  Host h;
  h.session.SetPace(2);
  ASSERT_EQ(h.Start(kThree), Key::none);
  EXPECT_EQ(h.session.GetState(), State::stepping);
  Clock::time_point begun = h.now;
  EXPECT_EQ(h.session.NextBatch(), begun);
  h.Take();
  h.session.Batch(h.now + 10ms);
  EXPECT_EQ(h.session.Steps(), 1);
  EXPECT_EQ(h.Take(), Reports{"progress"});
  EXPECT_EQ(h.session.NextBatch(), begun + 500ms);
  h.now = begun + 499ms;
  h.session.Batch(h.now + 10ms);
  EXPECT_EQ(h.session.Steps(), 1);
  EXPECT_TRUE(h.Take().empty());
  h.now = begun + 500ms;
  h.session.Batch(h.now + 10ms);
  EXPECT_EQ(h.session.Steps(), 2);
  EXPECT_EQ(h.session.NextBatch(), begun + 1000ms);
  // the fastest pace takes over at once, and a slow one again counts from now
  h.session.SetPace(0);
  EXPECT_EQ(h.session.GetState(), State::running);
  h.now = begun + 600ms;
  h.session.SetPace(1);
  EXPECT_EQ(h.session.NextBatch(), begun + 600ms);
  EXPECT_EQ(h.Take(), (Reports{"progress", "running", "stepping"}));
  h.session.Batch(h.now);
  EXPECT_EQ(h.Take(), (Reports{"progress", "idle", "ended none"}));
  EXPECT_EQ(h.session.Steps(), 3);
}

// A step starts a run held after its first statement; a held run moves one
// statement a step, goes on at the pace, and a step holds it again.
TEST(Session, AStepHoldsTheRunAndMovesItOn) {
  Host h;
  EXPECT_EQ(h.Step(kLoop), Key::none);
  EXPECT_EQ(h.session.GetState(), State::held);
  EXPECT_EQ(h.session.Steps(), 1);
  EXPECT_EQ(h.session.Line(), 1u);
  EXPECT_EQ(h.session.NextLine(), 3u);
  EXPECT_EQ(h.session.NextBatch(), std::nullopt);
  EXPECT_EQ(h.Take(), (Reports{"held", "progress"}));
  h.session.Batch(h.now + 10ms);
  EXPECT_EQ(h.session.Steps(), 1) << "a held run runs nothing in a batch";
  h.session.Step("", "");
  EXPECT_EQ(h.session.Steps(), 2);
  EXPECT_EQ(h.session.NextLine(), 4u);
  h.session.Resume();
  EXPECT_EQ(h.session.GetState(), State::running);
  EXPECT_EQ(h.session.NextLine(), 0u);
  h.session.Batch(h.now);
  long ran = h.session.Steps();
  EXPECT_GT(ran, 2);
  h.session.Step("", "");
  EXPECT_EQ(h.session.GetState(), State::held);
  EXPECT_EQ(h.session.Steps(), ran) << "holding runs nothing";
  h.session.Hold();
  h.session.Resume();
  h.session.Hold();
  EXPECT_EQ(h.Take(), (Reports{"progress", "running", "held", "progress", "running", "held", "progress"}));
  h.session.Stop();
  EXPECT_EQ(h.Take(), (Reports{"progress", "idle", "ended stopped"}));
}

TEST(Session, AStepEndsTheRunOnAFailureOrAfterTheLastStatement) {
  struct Case {
    const char* program;
    int steps;  // until the run ends
    Key key;
  };
  const Case cases[] = {{"pen 1\nrun x\nrun 1\n", 2, Key::nodim}, {kThree, 3, Key::none}, {"end\n", 1, Key::end}};
  for (const Case& c : cases) {
    Host h;
    for (int i = 1; i < c.steps; ++i) h.Step(c.program);
    EXPECT_EQ(h.session.GetState(), c.steps == 1 ? State::idle : State::held) << c.program;
    h.Take();
    if (c.steps > 1) h.session.Step("", "");
    else h.Step(c.program);
    EXPECT_EQ(h.session.GetState(), State::idle) << c.program;
    EXPECT_EQ(h.Take().back(), Ended(c.key)) << c.program;
  }
}

// A run that cannot start ends there with its key, as every run's end is
// reported; the session stays idle. One that goes on is not started again.
TEST(Session, AStartThatFailsIsReportedAsTheEnd) {
  Host h;
  EXPECT_EQ(h.session.Start("none.txt", h.folder.Path() + "/none.txt"), Key::nofile);
  EXPECT_EQ(h.Take(), (Reports{"progress", "ended nofile"}));
  EXPECT_EQ(h.session.Step("none.txt", h.folder.Path() + "/none.txt"), Key::nofile);
  EXPECT_EQ(h.Take(), (Reports{"progress", "ended nofile"}));
  EXPECT_EQ(h.session.GetState(), State::idle);

  ASSERT_EQ(h.Start(kLoop), Key::none);
  EXPECT_EQ(h.session.Start("none.txt", h.folder.Path() + "/none.txt"), Key::none);
  EXPECT_EQ(h.session.GetState(), State::running);
  EXPECT_EQ(h.Take(), Reports{"running"});
}

// The single step runs outside any run and leaves the state alone; closing
// stops the run and removes the store; a destroyed session reports nothing.
TEST(Session, SingleStepCloseAndDestruction) {
  auto h = std::make_unique<Host>();
  h->session.Panel().SetText(Field::display, "pen 1");
  EXPECT_EQ(h->session.SingleStep(), Key::none);
  EXPECT_EQ(h->session.Panel().Text(Field::pen), " 1");
  EXPECT_EQ(h->Take(), Reports{"progress"});
  ASSERT_EQ(h->Start(kLoop), Key::none);
  h->session.Batch(h->now);
  std::string store = h->session.StorePath();
  EXPECT_TRUE(std::filesystem::exists(store));
  h->Take();
  h->session.Close();
  EXPECT_FALSE(std::filesystem::exists(store));
  EXPECT_EQ(h->Take(), (Reports{"progress", "idle", "ended stopped"}));

  ASSERT_EQ(h->Start(kLoop), Key::none);
  std::vector<std::string> after;
  h->session.SetReports({.progressed = {}, .stateChanged = {}, .ended = [&after](Key) { after.push_back("ended"); }});
  h.reset();
  EXPECT_TRUE(after.empty());
}

// A statement whose batch comes more than a share late runs then, and the
// count starts again from it: the next follows a share later, not at once.
TEST(Session, ALateStatementIsNotFollowedAtOnce) {
  Host h;
  h.session.SetPace(4);
  ASSERT_EQ(h.Start(kLoop), Key::none);
  Clock::time_point begun = h.now;
  h.session.Batch(h.now);
  h.now = begun + 250ms;
  h.session.Batch(h.now);
  EXPECT_EQ(h.session.Steps(), 2);
  h.now = begun + 1000ms;  // 750 ms late
  h.session.Batch(h.now);
  EXPECT_EQ(h.session.Steps(), 3);
  EXPECT_EQ(h.session.NextBatch(), begun + 1250ms);
  h.session.Batch(h.now);
  EXPECT_EQ(h.session.Steps(), 3) << "no second statement at the late one's time";
  h.now = begun + 1250ms;
  h.session.Batch(h.now);
  EXPECT_EQ(h.session.Steps(), 4);
  EXPECT_EQ(h.session.NextBatch(), begun + 1500ms);
}

// A step limit ends a run stopped before the statement past it, whichever
// move runs it; a run that ends by itself at the limit ends as it would.
TEST(Session, AStepLimitEndsTheRunStoppedAtItsCount) {
  struct Case {
    const char* name;
    const char* program;
    long limit;
    bool stepped;  // by steps of a held run, else in batches
    long steps;
    Key key;
  };
  const Case cases[] = {
      {"an endless loop in batches", kLoop, 1000, false, 1000, Key::stopped},
      {"an endless loop stepped", kLoop, 3, true, 3, Key::stopped},
      {"a run that ends at the limit", kThree, 3, false, 3, Key::none},
      {"a run that ends before it", kThree, 10, false, 3, Key::none},
      {"no limit", kThree, 0, false, 3, Key::none},
  };
  for (const Case& c : cases) {
    Host h;
    h.session.SetStepLimit(c.limit);
    if (c.stepped) {
      h.Step(c.program);
      while (h.session.Running()) h.session.Step("", "");
    } else {
      ASSERT_EQ(h.Start(c.program), Key::none) << c.name;
      while (h.session.Running()) h.session.Batch(h.now + 10ms);
    }
    EXPECT_EQ(h.session.Steps(), c.steps) << c.name;
    EXPECT_EQ(h.Take().back(), Ended(c.key)) << c.name;
  }
}

// A session in memory keeps its store in the folder it is given and runs
// the program's bytes it is handed, UTF-8 or Shift_JIS, as a file of them
// runs; bytes that name a file are a program, not that file.
TEST(Session, InMemoryRunsTheBytesItIsHanded) {
  TempFolder folder;
  const std::string named = folder.Write("p.txt", kThree);
  Session session(Session::InMemory{folder.Path()}, [] { return Clock::time_point{}; });
  Key ended = Key::syntax;
  session.SetReports({.progressed = {}, .stateChanged = {}, .ended = [&ended](Key key) { ended = key; }});
  EXPECT_EQ(session.StoreFolder(), folder.Path());
  EXPECT_TRUE(std::filesystem::exists(session.StorePath()));

  ASSERT_EQ(session.Start("p.txt", "dim x\nlet x = 5\n' \x82\xa0\n"), Key::none);
  session.Batch({});
  EXPECT_EQ(ended, Key::none);
  EXPECT_EQ(session.Store().Contents(), "\"x\",\"     5.00\"\r\n");
  EXPECT_EQ(session.ProgramName(), "p.txt");

  ASSERT_EQ(session.Start("p.txt", named), Key::none);
  session.Batch({});
  EXPECT_EQ(ended, Key::nocom) << "the path is the program's text";
  EXPECT_EQ(session.Drawing().LineCount(), 0u);

  session.Close();
  EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/" + std::string(VariableStore::kFileName)));
}

// Pixels a host puts back are the drawing's, and its lines no longer are
// the whole of it until the area is cleared.
TEST(Session, PutPixelsLeaveTheLogIncompleteUntilAClear) {
  Host h;
  ASSERT_EQ(h.Start(kThree), Key::none);
  h.session.Batch(h.now + 10ms);
  ASSERT_TRUE(h.session.Drawing().Complete());
  h.session.TakeDirty();
  h.session.Drawing().PutPixels({3, 4, 5, 1}, Rgb{0, 0, 255});
  EXPECT_EQ(h.session.Image().Image().Pixel(7, 4), 0xFF0000FFu);
  EXPECT_EQ(h.session.Image().Image().Pixel(8, 4), PixelImage::kWhite);
  EXPECT_FALSE(h.session.TakeDirty().Empty());
  EXPECT_FALSE(h.session.Drawing().Complete());
  h.session.Clear();
  EXPECT_TRUE(h.session.Drawing().Complete());
  EXPECT_EQ(h.session.Image().Image().Pixel(7, 4), PixelImage::kWhite);
}

}  // namespace
}  // namespace pz::test
