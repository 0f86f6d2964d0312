#include "web/WebHost.h"

#include <map>

#include <nlohmann/json.hpp>

#include "session/RunCommands.h"
#include "turtle/Svg.h"

namespace pz {
namespace {

// JSON whose floating numbers are single precision, so each coordinate is
// written in the shortest form that reads back as the same value, as
// pz-run writes them.
using Json = nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

std::string dumped(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// The warnings, each with its line and text, as pz-run lists them.
Json warningsJson(const std::vector<Warning>& warnings) {
  Json list = Json::array();
  for (const Warning& w : warnings) list.push_back(Json{{"line", w.line}, {"text", w.text}});
  return list;
}

}  // namespace

WebHost::WebHost(std::string storeFolder, std::function<Session::Clock::time_point()> now)
    : session_(Session::InMemory{std::move(storeFolder)}, std::move(now)) {
  session_.SetReports({
      .progressed = [this] { reports_ |= kProgressed; },
      .stateChanged = [this] { reports_ |= kStateChanged; },
      .ended = [this](Key key) { ended(key); },
  });
}

int WebHost::TakeReports() { return std::exchange(reports_, 0); }

// The hint and the warnings are found once, at the end: each reads the
// whole program text. The warnings are pz-run's, the text's own among them.
void WebHost::ended(Key key) {
  reports_ |= kEnded;
  lastKey_ = key;
  hint_ = session_.SlipHint(key).text;
  warnings_ = FindWarnings(session_.ProgramText(), key, session_.Drawn());
}

std::string WebHost::StateJson() {
  const TextPanel& panel = session_.Panel();
  bool idle = !session_.Running();
  Json state{{"display", panel.Text(Field::display)},
             {"x", panel.Text(Field::x)},
             {"y", panel.Text(Field::y)},
             {"r", panel.Text(Field::r)},
             {"pen", panel.Text(Field::pen)},
             {"state", std::string(StateName(session_.GetState()))},
             {"key", std::string(KeyName(idle ? lastKey_ : Key::none))},
             {"message", idle ? KeyMessage(lastKey_, session_.ProgramName()) : std::string()},
             {"steps", session_.Steps()},
             {"line", session_.Line()},
             {"nextLine", session_.NextLine()},
             {"store", session_.Store().Contents()},
             {"hint", idle ? hint_ : std::string()},
             {"warnings", idle ? warningsJson(warnings_) : Json::array()},
             {"linesComplete", session_.Drawing().Complete()}};
  RunCommands commands = CommandsFor(session_.GetState());
  state["commands"] = Json{{"run", commands.run}, {"step", commands.step}, {"stop", commands.stop}, {"clear", commands.clear}};
  return dumped(state);
}

std::string WebHost::RunJson() {
  const TextPanel& panel = session_.Panel();
  Json result{{"display", panel.Text(Field::display)},
              {"x", panel.Text(Field::x)},
              {"y", panel.Text(Field::y)},
              {"r", panel.Text(Field::r)},
              {"pen", panel.Text(Field::pen)},
              {"key", std::string(KeyName(lastKey_))},
              {"message", KeyMessage(lastKey_, session_.ProgramName())},
              {"steps", session_.Steps()},
              {"line", session_.Line()},
              {"store", session_.Store().Contents()},
              {"hint", hint_},
              {"warnings", warningsJson(warnings_)}};
  if (!session_.Drawing().Complete()) return dumped(result) + "\n";
  // The lines go into the text one by one, never as a tree of values (about
  // 90 bytes a line): the longest log then fits the module's memory, as the
  // text (exactly as long as it needs) beside the log does.
  result["lines"] = nullptr;
  std::string outline = dumped(result);
  constexpr std::string_view kPlace = "\"lines\":null";  // no escaped text holds it
  std::size_t at = outline.find(kPlace) + kPlace.size() - 4;
  Json row = Json::array({0.0f, 0.0f, 0.0f, 0.0f});
  auto rowText = [&row](const Line& l) {
    for (std::size_t i = 0; i < 4; ++i) row[i] = l[i];
    return row.dump();
  };
  std::size_t size = outline.size() - 4 + 2 + 1;  // "[", "]" and "\n" for "null"
  session_.Drawing().ForEachLine([&](const Line& l) {
    size += rowText(l).size() + 1;
    return true;
  });
  std::string text;
  text.reserve(size);
  text.append(outline, 0, at).append("[");
  bool first = true;
  session_.Drawing().ForEachLine([&](const Line& l) {
    if (!first) text.append(",");
    first = false;
    text.append(rowText(l));
    return true;
  });
  text.append("]").append(outline, at + 4).append("\n");
  return text;
}

bool WebHost::WriteSvg(const ByteSink& sink) const {
  const LoggedSurface& drawing = session_.Drawing();
  if (!drawing.Complete()) return false;
  LineSource lines = [&drawing](const LineVisitor& visit) {
    drawing.ForEachLine([&visit](const Line& l) { return visit(l); });
    return 0;
  };
  return pz::WriteSvg(lines, sink) == 0;
}

}  // namespace pz
