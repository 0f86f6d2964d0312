#include "web/WebHost.h"

#include <chrono>
#include <map>

#include <nlohmann/json.hpp>

#include "base/Program.h"
#include "engine/Hint.h"
#include "engine/Warnings.h"
#include "turtle/Svg.h"

namespace pz {
namespace {

// JSON whose floating numbers are single precision, so each coordinate is
// written in the shortest form that reads back as the same value, as
// pz-run writes them.
using Json = nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

std::string dumped(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// The clock is read after this many statements, or once they have touched
// this many bytes, so that cheap statements do not pay for it and a batch of
// costly ones still ends in time.
constexpr int kStatementsPerClock = 256;
constexpr std::uint64_t kBytesPerClock = 64 * 1024;

// The program's warnings, each with its line and text, as pz-run lists them;
// `ended`: the key of the run that ended, or none while none has.
Json warningsJson(const Interpreter& run, Key ended) {
  Json list = Json::array();
  for (const Warning& w : FindWarnings(run.ProgramText(), ended, run.Drawing()))
    list.push_back(Json{{"line", w.line}, {"text", w.text}});
  return list;
}

}  // namespace

WebHost::WebHost(std::string storeFolder) : store_(std::move(storeFolder)), run_(panel_, surface_, store_) {
  store_.Create();
}

Key WebHost::Start(std::string bytes, std::string_view name) {
  if (state_ != RunState::idle) return Key::none;
  Key key = run_.Start(Program(DecodeProgramText(std::move(bytes))), name);
  if (key != Key::none) return end(key);
  state_ = RunState::running;
  lastKey_ = Key::none;
  return Key::none;
}

Key WebHost::Batch(std::int64_t nanoseconds, long statements, long maxSteps) {
  if (state_ != RunState::running) return Key::none;
  auto begin = std::chrono::steady_clock::now();
  int sinceClock = 0;
  long ran = 0;
  std::uint64_t touched = run_.BytesTouched();
  for (;;) {
    if (!run_.Pending()) return end(Key::none);
    if (maxSteps > 0 && run_.Steps() >= maxSteps) {
      run_.Stop();
      return end(Key::stopped);
    }
    if (Key key = run_.Step(); key != Key::none) return end(key);
    if (statements > 0 && ++ran >= statements) return run_.Pending() ? Key::none : end(Key::none);
    if (++sinceClock < kStatementsPerClock && run_.BytesTouched() - touched < kBytesPerClock) continue;
    sinceClock = 0;
    touched = run_.BytesTouched();
    if (std::chrono::steady_clock::now() - begin >= std::chrono::nanoseconds(nanoseconds)) return Key::none;
  }
}

void WebHost::Hold() {
  if (state_ == RunState::running) state_ = RunState::held;
}

void WebHost::Resume() {
  if (state_ == RunState::held) state_ = RunState::running;
}

Key WebHost::StepOne(std::string bytes, std::string_view name) {
  if (state_ == RunState::running) {
    state_ = RunState::held;
    return Key::none;
  }
  if (state_ == RunState::idle) {
    if (Key key = Start(std::move(bytes), name); key != Key::none) return key;
    state_ = RunState::held;
  }
  Key key = run_.Pending() ? run_.Step() : Key::none;
  if (key != Key::none || !run_.Pending()) return end(key);
  return Key::none;
}

Key WebHost::Stop() {
  if (state_ == RunState::idle) return Key::none;
  run_.Stop();
  return end(Key::stopped);
}

Key WebHost::Single() {
  if (state_ != RunState::idle) return Key::none;
  return run_.Single();
}

void WebHost::Clear() {
  surface_.FillRect(kRangeLeft, kRangeTop, kRangeRight, kRangeBottom, Rgb{255, 255, 255});
  surface_.ForgetLines();
}

Key WebHost::end(Key key) {
  state_ = RunState::idle;
  lastKey_ = key;
  return key;
}

std::string WebHost::StateJson() {
  static constexpr const char* kStates[] = {"idle", "running", "held"};
  std::string store = store_.Contents();
  Hint hint = IsFailure(lastKey_) ? FindHint(panel_.Text(Field::display), lastKey_, store, run_.ProgramText()) : Hint{};
  Json state{{"display", panel_.Text(Field::display)},
             {"x", panel_.Text(Field::x)},
             {"y", panel_.Text(Field::y)},
             {"r", panel_.Text(Field::r)},
             {"pen", panel_.Text(Field::pen)},
             {"state", kStates[int(state_)]},
             {"key", std::string(KeyName(lastKey_))},
             {"message", KeyMessage(lastKey_, run_.ProgramName())},
             {"steps", run_.Steps()},
             {"line", run_.Line()},
             {"nextLine", state_ == RunState::held ? run_.NextLine() : 0},
             {"store", store},
             {"hint", hint.text},
             // found once a run has ended: they read the whole text
             {"warnings", state_ == RunState::idle ? warningsJson(run_, lastKey_) : Json::array()},
             {"linesComplete", surface_.Complete()}};
  return dumped(state);
}

std::string WebHost::RunJson(Key key) {
  std::string store = store_.Contents();
  Json lines = Json::array();
  for (const Line& l : surface_.Lines()) lines.push_back(Json::array({l[0], l[1], l[2], l[3]}));
  Json result{{"display", panel_.Text(Field::display)},
              {"x", panel_.Text(Field::x)},
              {"y", panel_.Text(Field::y)},
              {"r", panel_.Text(Field::r)},
              {"pen", panel_.Text(Field::pen)},
              {"key", std::string(KeyName(key))},
              {"message", KeyMessage(key, run_.ProgramName())},
              {"steps", run_.Steps()},
              {"line", run_.Line()},
              {"store", store},
              {"hint", FindHint(panel_.Text(Field::display), key, store, run_.ProgramText()).text},
              {"warnings", warningsJson(run_, key)}};
  if (surface_.Complete()) result["lines"] = std::move(lines);
  return dumped(result) + "\n";
}

}  // namespace pz
