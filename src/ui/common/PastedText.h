// Text from the clipboard for a paste, read within a time limit. On X11 a
// paste asks the clipboard's owner, another program, for its text; Qt waits
// up to five seconds for each answer, and longer for a large text. Text of
// another program is read here instead over a connection of its own to the
// X server, the whole transfer (an incremental one included) bounded by
// kPasteWaitMilliseconds and by the largest text a paste may bring; what
// the window itself put on the clipboard, and every other platform, comes
// through QClipboard as usual.
#pragma once

#include <QClipboard>
#include <QString>
#include <cstddef>

class QMimeData;

namespace pz {

// The longest a paste waits for the clipboard's owner.
inline constexpr int kPasteWaitMilliseconds = 2000;

struct PastedText {
  enum class State { text, none, tooLarge, noAnswer };
  State state = State::none;  // none: nothing that is text
  QString text;
};

// Whether `source` is the clipboard's data for `mode` while another program
// owns it there: data whose text must be read with ReadPastedText.
bool IsForeignClipboard(const QMimeData* source, QClipboard::Mode& mode);

// The text of the clipboard (or the X selection) of another program, at
// most `maxBytes` bytes of UTF-8: tooLarge beyond them, noAnswer when its
// owner does not give it within kPasteWaitMilliseconds.
PastedText ReadPastedText(QClipboard::Mode mode, std::size_t maxBytes);

}  // namespace pz
