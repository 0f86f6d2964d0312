// The browser's host of a session in memory (session/Session.h): what the
// session reported, gathered for the page's worker to read after each call
// it makes through the module's exports (Entry.cpp), the last run's end with
// its hint and warnings, and the page's state and pz-run's JSON object as
// JSON texts.
//
// Invariant: every state of a run and every rule of its moves, its pace and
// its frames is the session's; the host keeps only the reports since the
// worker last took them and what the last run's end left to show.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/ByteSink.h"
#include "base/Key.h"
#include "engine/Warnings.h"
#include "session/Session.h"

namespace pz {

class WebHost {
 public:
  // What the session reported since the reports were last taken, as bits.
  enum Report : int { kProgressed = 1, kStateChanged = 2, kEnded = 4 };

  // The store lives in `storeFolder` of the module's file system; `now` is
  // the page's clock.
  WebHost(std::string storeFolder, std::function<Session::Clock::time_point()> now);

  Session& Run() { return session_; }
  // The reports since the last call (Report bits), which are forgotten.
  int TakeReports();
  // The key that ended the last run, or none before the first end.
  Key LastKey() const { return lastKey_; }

  // The page's state as JSON: fields, state, the last end's key and
  // message, steps, lines, store, hint and warnings (both of the last end),
  // and the run commands the state lets act (実行, 次の文, 停止, クリア).
  std::string StateJson();
  // pz-run's JSON object for the last run.
  std::string RunJson();
  // The drawing's SVG document handed to `sink` piece by piece, never whole
  // in memory: false (and nothing handed) when the log does not hold the
  // whole drawing, or when the sink failed.
  bool WriteSvg(const ByteSink& sink) const;

 private:
  void ended(Key key);

  Session session_;
  int reports_ = 0;
  Key lastKey_ = Key::none;
  std::string hint_;               // of the last end
  std::vector<Warning> warnings_;  // of the last end: the text's and the drawing's
};

}  // namespace pz
