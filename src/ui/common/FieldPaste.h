// Pastes into a one-line field through PastedText. The paste keys (Ctrl+V,
// Shift+Insert; Ctrl+Shift+Insert takes the X selection), the middle
// button's selection paste and the context menu's 貼り付け read another
// program's clipboard within kPasteWaitMilliseconds, so that an owner that
// never answers holds the window no longer. A paste that brings nothing in
// leaves the field as it was and says why through the field's note; the
// field's maximum length holds as for any paste. The context menu asks
// nothing of the clipboard when it opens. The window's own clipboard, and
// every other platform, take Qt's own paste.
#pragma once

#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QObject>
#include <QString>
#include <functional>

namespace pz {

class FieldPaste : public QObject {
  Q_OBJECT
 public:
  using Note = std::function<void(const QString& why)>;
  // What goes into the field of another program's text (none: the text as
  // it is).
  using Shape = std::function<QString(const QString& pasted)>;

  // Routes the pastes of `field` through the time limit, for as long as the
  // field lives.
  static void Guard(QLineEdit& field, Note note, Shape shape = {});

  // The field's context menu as Qt's standard one, its 貼り付け enabled
  // without asking another program's clipboard; owned by the caller.
  QMenu* Menu();

  // A paste of `mode` into the field, as the paste keys do it.
  void Paste(QClipboard::Mode mode);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  FieldPaste(QLineEdit& field, Note note, Shape shape);
  // Whether `mode` is another program's clipboard: read by ReadPastedText.
  bool foreign(QClipboard::Mode mode) const;
  void pasteForeign(QClipboard::Mode mode);

  QLineEdit& field_;
  Note note_;
  Shape shape_;
};

// Shows `why` for a while in a tooltip below `field`: the note of a field in
// a window without a status line.
void ShowFieldNote(QWidget& field, const QString& why);

}  // namespace pz
