// Recovery copies: the unsaved text of a program file, written when the
// window goes away without questions (a signal, a lost display) and offered
// the next time the window opens that file.
//
// Invariant: copies live in one folder of the user's own (no link, owned by
// the user, mode 0700; a folder of the user's with a wider mode is narrowed)
// and each is a regular file of mode 0600, written whole through a temporary
// file in that folder renamed over it. The folder is opened once per
// operation and every file in it is reached through that open folder, so a
// link put in the folder's place is never followed. A copy that is a link
// is removed, never followed; one that is no regular file or not the user's
// is never read.
#pragma once

#include <QString>
#include <optional>
#include <string>

namespace pz {

// Where the recovery copy of the program file `path` is kept in `folder`:
// one file per program file, named after its absolute path.
std::string RecoveryCopyName(const std::string& path);
std::string RecoveryCopyPath(const QString& folder, const std::string& path);

// Writes `text` (UTF-8) as the recovery copy of `path`, making the folder
// when it is missing; the reason it could not, or nothing.
std::optional<QString> WriteRecoveryCopy(const QString& folder, const std::string& path, const std::string& text);

struct FoundRecoveryCopy {
  enum class State { none, refused, found };
  State state = State::none;  // refused: a link (now removed), no regular file, not the user's, unreadable
  std::string text;           // its bytes, when found
};

// The recovery copy of `path`, when there is one to offer.
FoundRecoveryCopy ReadRecoveryCopy(const QString& folder, const std::string& path);

// Removes the recovery copy of `path` (a link in its place too).
void RemoveRecoveryCopy(const QString& folder, const std::string& path);

}  // namespace pz
