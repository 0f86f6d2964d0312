// The program file's name as the window holds it: the text its file name
// field shows and the bytes a run opens. A name that came as bytes (the
// command line, a dropped file's URL) may not be valid UTF-8, such as a
// Shift_JIS name; Qt shows such bytes with U+FFFD, so the bytes are kept.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

class QMimeData;
class QUrl;

namespace pz {

struct ProgramFileName {
  QString text;      // as the file name field shows it
  QByteArray bytes;  // as a run opens it

  // A name typed, chosen in a dialog or set by a program: its bytes are the
  // text as Qt encodes file names.
  ProgramFileName(const QString& shown = {});  // NOLINT: a text is a name
  // A name given as bytes, shown as Qt decodes file names.
  static ProgramFileName FromBytes(const QByteArray& bytes);
};

// The local file that a drag brings along, if any.
std::optional<QString> DroppedFile(const QMimeData* data);

// The local file that a drop names (the first URL, when it is a local file),
// with the bytes of its path as the URL holds them.
std::optional<ProgramFileName> DroppedProgram(const QMimeData* data);

// The URL of the local file at `path`, whose bytes may be no valid UTF-8 (a
// folder with a Shift_JIS name): each byte beyond ASCII stays %XX, so the
// file the URL names is the one at those bytes.
QUrl LocalFileUrl(const QByteArray& path);

}  // namespace pz
