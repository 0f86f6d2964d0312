/*
 * Watches a field as an event filter and takes over the pastes whose text belongs to another
 * program; the others fall through to the field's own handling. Keys, middle button and menu meet
 * in pasteForeign, which reads within a time and size limit, shapes the text and inserts it, or
 * reports why it did not. The filter is a child of the field it watches, so the field's end is its
 * own and the reference stays valid.
 */
#include "ui/common/FieldPaste.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleHints>
#include <QToolTip>

#include "ui/common/PastedText.h"

namespace pz {
namespace {

QString utf8(const char* text) { return QString::fromUtf8(text); }

// A field's paste takes at most its maximum length: a UTF-16 unit is at
// most three bytes of UTF-8.
std::size_t pasteBytes(const QLineEdit& field) { return std::size_t(field.maxLength()) * 3; }

}  // namespace

FieldPaste::FieldPaste(QLineEdit& field, Note note, Shape shape)
    : QObject(&field), field_(field), note_(std::move(note)), shape_(std::move(shape)) {}

void FieldPaste::Guard(QLineEdit& field, Note note, Shape shape) {
  field.installEventFilter(new FieldPaste(field, std::move(note), std::move(shape)));
}

bool FieldPaste::foreign(QClipboard::Mode mode) const {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (mode == QClipboard::Selection && !clipboard->supportsSelection()) return false;
  QClipboard::Mode found = mode;
  // IsForeignClipboard looks through both clipboards and reports the one it matched, so a match on
  // the other one must not count for `mode`.
  return IsForeignClipboard(clipboard->mimeData(mode), found) && found == mode;
}

void FieldPaste::pasteForeign(QClipboard::Mode mode) {
  PastedText pasted = ReadPastedText(mode, pasteBytes(field_));
  switch (pasted.state) {
    case PastedText::State::none: return;
    case PastedText::State::noAnswer: return note_(utf8("クリップボードが応答しません"));
    case PastedText::State::tooLarge: return note_(utf8("貼り付ける文字が多すぎるため、貼り付けませんでした"));
    case PastedText::State::text: break;
  }
  // The shape applies on this path, not to text that Paste takes from Qt.
  QString text = shape_ ? shape_(pasted.text) : pasted.text;
  // An empty insert still removes selected text, as a paste over it does; with nothing selected
  // there is nothing to do.
  if (!text.isEmpty() || field_.hasSelectedText()) field_.insert(text);
}

void FieldPaste::Paste(QClipboard::Mode mode) {
  if (field_.isReadOnly()) return;
  if (foreign(mode)) return pasteForeign(mode);
  if (mode == QClipboard::Clipboard) return field_.paste();
  // QLineEdit::paste reads the clipboard, so the X selection is fetched and inserted by hand.
  QString text = QGuiApplication::clipboard()->text(mode);
  if (!text.isEmpty() || field_.hasSelectedText()) field_.insert(text);
}

QMenu* FieldPaste::Menu() {
  auto* menu = new QMenu(&field_);
  const bool editable = !field_.isReadOnly();
  // A field that hides its text must not hand it out through cut or copy.
  const bool shown = field_.echoMode() == QLineEdit::Normal;
  auto add = [&](const char* name, const char* text, QKeySequence::StandardKey key, bool enabled,
                 std::function<void()> act) {
    // Looked up in QLineEdit's own context, so an installed Qt translation supplies the caption.
    QString caption = QLineEdit::tr(text);
    if (key != QKeySequence::UnknownKey && QGuiApplication::styleHints()->showShortcutsInContextMenus())
      caption += '\t' + QKeySequence(key).toString(QKeySequence::NativeText);
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    action->setEnabled(enabled);
    connect(action, &QAction::triggered, &field_, std::move(act));
  };
  QLineEdit& f = field_;
  if (editable) {
    add("edit-undo", "&Undo", QKeySequence::Undo, f.isUndoAvailable(), [&f] { f.undo(); });
    add("edit-redo", "&Redo", QKeySequence::Redo, f.isRedoAvailable(), [&f] { f.redo(); });
    menu->addSeparator();
    add("edit-cut", "Cu&t", QKeySequence::Cut, f.hasSelectedText() && shown, [&f] { f.cut(); });
  }
  add("edit-copy", "&Copy", QKeySequence::Copy, f.hasSelectedText() && shown, [&f] { f.copy(); });
  if (editable) {
    // Another program's text is asked for only when the paste comes.
    bool pastable = foreign(QClipboard::Clipboard) || !QGuiApplication::clipboard()->text().isEmpty();
    add("edit-paste", "&Paste", QKeySequence::Paste, pastable, [this] { Paste(QClipboard::Clipboard); });
    add("edit-delete", "Delete", QKeySequence::UnknownKey, f.hasSelectedText(), [&f] { f.del(); });
  }
  if (!menu->isEmpty()) menu->addSeparator();
  add("select-all", "Select All", QKeySequence::SelectAll, !f.text().isEmpty() && f.selectedText() != f.text(),
      [&f] { f.selectAll(); });
  return menu;
}

bool FieldPaste::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &field_) return false;
  switch (event->type()) {
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      if (!key->matches(QKeySequence::Paste)) return false;
      // Ctrl+Shift+Insert can match Paste as well, so it is told apart here: it takes the
      // selection, Shift+Insert the clipboard.
      bool selection = key->key() == Qt::Key_Insert && key->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) &&
                       QGuiApplication::clipboard()->supportsSelection();
      QClipboard::Mode mode = selection ? QClipboard::Selection : QClipboard::Clipboard;
      // Returning false leaves the key to the field, which then handles it by itself.
      if (field_.isReadOnly() || !foreign(mode)) return false;
      pasteForeign(mode);
      return true;
    }
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::MiddleButton || field_.isReadOnly() || !foreign(QClipboard::Selection)) return false;
      // Without this the insert would replace the selected text instead of adding at the cursor.
      field_.deselect();
      pasteForeign(QClipboard::Selection);
      return true;
    }
    case QEvent::ContextMenu: {
      QMenu* menu = Menu();
      // popup returns at once, so the menu has to delete itself when it closes.
      menu->setAttribute(Qt::WA_DeleteOnClose);
      menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
      return true;
    }
    default: return false;
  }
}

void ShowFieldNote(QWidget& field, const QString& why) {
  QToolTip::showText(field.mapToGlobal(QPoint(0, field.height())), why, &field);
}

}  // namespace pz
