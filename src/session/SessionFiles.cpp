// The desktop's side of a session: its store placed beside the application
// (or in a private folder when that place is taken) and held as the
// session's own while it lives, and the programs read from their files.
//
// Invariant: the only part of a session that touches the places and files
// of the machine beyond its store; a session in memory is built without it.
#include "base/AppFolder.h"
#include "session/Session.h"
#include "vars/StorePlace.h"

namespace pz {

Session::Session(std::string appFolder, std::function<Clock::time_point()> now)
    : appFolder_(std::move(appFolder)), now_(std::move(now)), open_(openFile), place_(choosePlace(appFolder_)),
      storeFolder_(place_->Folder()), store_(storeFolder_) {
  // The store the place made becomes this session's own, so that it is the
  // one file the session removes, whether it runs a program or not.
  if (!storeFolder_.empty()) store_.Create();
}

std::shared_ptr<StorePlace> Session::choosePlace(const std::string& appFolder) {
  return std::make_shared<StorePlace>(StorePlace::Choose(appFolder));
}

// A bare name that is not in the current folder is looked up beside the
// application.
Key Session::openFile(Interpreter& interpreter, const std::string& appFolder, std::string_view shown,
                      std::string_view bytes) {
  return interpreter.Start(ResolveProgramName(std::string(bytes), appFolder), shown);
}

}  // namespace pz
