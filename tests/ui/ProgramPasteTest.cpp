// Pasting into the program window: a paste that would take the text beyond
// what the editor edits (2 MB, 10,000 characters a line) is refused with a
// note in the status line, and a paste from another program's clipboard
// (on X11, served here by an owner of the test's own) comes within its time
// limit or fails with 「クリップボードが応答しません」, in the editor and in the
// find field.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <QTextBlock>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <thread>
#include <xcb/xcb.h>

#include "ui/UiSupport.h"

namespace pz::test {
namespace {

ProgramWindow& openWindow(TestWindow& w, const QString& path) {
  w.Controls().text5->setText(path);
  Press(w.Form(), Qt::Key_F2);
  ProgramWindow* p = w.Form().Program();
  if (!p) throw std::runtime_error("no program window");
  if (!QTest::qWaitForWindowActive(p)) ADD_FAILURE() << "the program window never became active";
  return *p;
}

void paste(ProgramWindow& p) { Press(p, Qt::Key_V, Qt::ControlModifier); }

const QString kTooLarge = QString::fromUtf8("貼り付けると 2 MB を超えるため、貼り付けませんでした");
const QString kLineTooLong = QString::fromUtf8("貼り付けると 1 行が 10,000 文字を超えるため、貼り付けませんでした");

struct PasteCase {
  const char* name;
  std::string file;
  // The cursor (and selection) before the paste, in the editor's text.
  std::function<void(QTextCursor&)> place;
  QString pasted;
  QString refusal;  // empty: the paste goes in
};

void lineEnd(QTextCursor& c) { c.movePosition(QTextCursor::EndOfBlock); }

// The window's own clipboard: a paste beyond the limits leaves the text as
// it was and says why; one within them goes in whole.
TEST(ProgramPaste, RefusedBeyondTheEditorsLimits) {
  QString shortLines;
  for (int i = 0; i < 400'000; ++i) shortLines += "run 1\n";
  const std::string nearlyLong = "' " + std::string(9'988, 'a') + "\nrun 1\n";  // line 1: 9,990 characters
  const PasteCase cases[] = {
      {"5,000,000 characters", "run 1\n", lineEnd, QString(5'000'000, 'a'), kTooLarge},
      {"over 2 MB of short lines", "run 1\n", lineEnd, shortLines, kTooLarge},
      {"a line past 10,000 characters", nearlyLong, lineEnd, QString(11, 'b'), kLineTooLong},
      {"a line of 10,000 characters", nearlyLong, lineEnd, QString(10, 'b'), {}},
      {"the last pasted line joins a long line", nearlyLong,
       [](QTextCursor& c) { c.movePosition(QTextCursor::StartOfBlock); }, "run 2\n" + QString(11, 'b'), kLineTooLong},
      {"a long line replaced by the paste", nearlyLong,
       [](QTextCursor& c) {
         c.movePosition(QTextCursor::StartOfBlock);
         c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
       },
       QString(9'000, 'b'), {}},
      {"separators of a text document", "run 1\n", lineEnd, QString::fromUtf8("\r\n' a\u2029b\r\nrun 2"), {}},
  };
  for (const PasteCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestWindow w;
    ProgramWindow& p = openWindow(w, w.Program("p.txt", c.file));
    QTextCursor cursor(p.Editor().document());
    c.place(cursor);
    p.Editor().setTextCursor(cursor);
    QString before = p.Editor().TextWithLineEnds(LineEnd::lf);
    int from = cursor.selectionStart(), to = cursor.selectionEnd();
    QGuiApplication::clipboard()->setText(c.pasted);
    paste(p);
    EXPECT_EQ(p.Status(), c.refusal);
    if (!c.refusal.isEmpty()) {
      EXPECT_EQ(p.Editor().TextWithLineEnds(LineEnd::lf), before);
      EXPECT_FALSE(p.Editor().document()->isModified());
      continue;
    }
    QString expected = before;
    QString pasted = c.pasted;
    pasted.replace("\r\n", "\n");
    expected.replace(from, to - from, pasted);
    EXPECT_EQ(p.Editor().TextWithLineEnds(LineEnd::lf), expected);
  }
  QGuiApplication::clipboard()->clear();
}

// An owner of the X clipboard on a connection of its own, as another
// program is: it serves its text whole, in pieces (INCR, as large texts
// go), in pieces until it stops, or never answers.
class ClipboardOwner {
 public:
  enum class Serving { whole, pieces, stops, silent };

  ClipboardOwner(std::string text, Serving serving) : text_(std::move(text)), serving_(serving) {
    connection_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection_)) return;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    window_ = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, 0, nullptr);
    clipboard_ = atom("CLIPBOARD");
    utf8_ = atom("UTF8_STRING");
    targets_ = atom("TARGETS");
    incr_ = atom("INCR");
    xcb_set_selection_owner(connection_, window_, clipboard_, XCB_CURRENT_TIME);
    xcb_flush(connection_);
    thread_ = std::thread([this] { serve(); });
  }
  ~ClipboardOwner() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    xcb_disconnect(connection_);
  }
  bool Ready() const { return thread_.joinable(); }

 private:
  xcb_atom_t atom(const char* name) {
    auto* reply = xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name), nullptr);
    xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
  }

  void notify(const xcb_selection_request_event_t& request, xcb_atom_t property) {
    xcb_selection_notify_event_t event{};
    event.response_type = XCB_SELECTION_NOTIFY;
    event.time = request.time;
    event.requestor = request.requestor;
    event.selection = request.selection;
    event.target = request.target;
    event.property = property;
    xcb_send_event(connection_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
  }

  void request(const xcb_selection_request_event_t& r) {
    if (serving_ == Serving::silent) return;
    if (r.target == targets_) {
      xcb_atom_t offered[] = {targets_, utf8_};
      xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, r.requestor, r.property, XCB_ATOM_ATOM, 32, 2, offered);
      return notify(r, r.property);
    }
    if (r.target != utf8_) return notify(r, XCB_ATOM_NONE);
    if (serving_ == Serving::whole) {
      xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, r.requestor, r.property, utf8_, 8,
                          uint32_t(text_.size()), text_.data());
      return notify(r, r.property);
    }
    uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection_, r.requestor, XCB_CW_EVENT_MASK, &events);
    uint32_t size = uint32_t(text_.size());
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, r.requestor, r.property, incr_, 32, 1, &size);
    requestor_ = r.requestor;
    property_ = r.property;
    sent_ = 0;
    done_ = false;
    notify(r, r.property);
  }

  // The requestor took a piece (or the INCR mark): the next one, an empty one at the end.
  void deleted(const xcb_property_notify_event_t& e) {
    if (done_ || e.window != requestor_ || e.atom != property_ || e.state != XCB_PROPERTY_DELETE) return;
    if (serving_ == Serving::stops && sent_ > 0) return;
    std::size_t piece = std::min<std::size_t>(65536, text_.size() - sent_);
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, requestor_, property_, utf8_, 8, uint32_t(piece),
                        text_.data() + sent_);
    sent_ += piece;
    done_ = piece == 0;
  }

  void serve() {
    while (!stop_) {
      pollfd wait{xcb_get_file_descriptor(connection_), POLLIN, 0};
      ::poll(&wait, 1, 20);
      while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        uint8_t kind = event->response_type & 0x7F;
        if (kind == XCB_SELECTION_REQUEST) request(*reinterpret_cast<xcb_selection_request_event_t*>(event));
        if (kind == XCB_PROPERTY_NOTIFY) deleted(*reinterpret_cast<xcb_property_notify_event_t*>(event));
        std::free(event);
        xcb_flush(connection_);
      }
    }
  }

  std::string text_;
  Serving serving_;
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t window_ = 0, requestor_ = 0;
  xcb_atom_t clipboard_ = 0, utf8_ = 0, targets_ = 0, incr_ = 0, property_ = 0;
  std::size_t sent_ = 0;
  bool done_ = false;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

struct OwnerCase {
  const char* name;
  ClipboardOwner::Serving serving;
  std::string text;
  QString status;  // the status line afterwards: empty when the text went in
};

// Another program's clipboard: its text comes whole or in pieces, mapped as
// any paste is; a text beyond 2 MB is refused; an owner that never answers,
// or stops in the middle, leaves the text as it was and is named so.
TEST(ProgramPaste, AnotherProgramsClipboard) {
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server";
  std::string pieces;
  while (pieces.size() < 1'000'000) pieces += "run 1\n";
  std::string tooLarge;
  while (tooLarge.size() < 3'000'000) tooLarge += "run 1\n";
  const OwnerCase cases[] = {
      {"whole", ClipboardOwner::Serving::whole, "pen 1\r\n' a\xE2\x80\xA9" "b\r\n", {}},
      {"in pieces", ClipboardOwner::Serving::pieces, pieces, {}},
      {"too large", ClipboardOwner::Serving::pieces, tooLarge, kTooLarge},
      {"never answers", ClipboardOwner::Serving::silent, "pen 1\n",
       QString::fromUtf8("クリップボードが応答しません")},
      {"stops in the middle", ClipboardOwner::Serving::stops, pieces,
       QString::fromUtf8("クリップボードが応答しません")},
  };
  for (const OwnerCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestWindow w;
    ProgramWindow& p = openWindow(w, w.Program("p.txt", "run 1"));
    ClipboardOwner owner(c.text, c.serving);
    ASSERT_TRUE(owner.Ready());
    ASSERT_TRUE(WaitFor([] { return !QGuiApplication::clipboard()->ownsClipboard(); }));
    paste(p);
    EXPECT_EQ(p.Status(), c.status);
    QString text = p.Editor().TextWithLineEnds(LineEnd::lf);
    if (c.serving == ClipboardOwner::Serving::whole || c.serving == ClipboardOwner::Serving::silent) {
      p.SetStatus({});
      Press(p, Qt::Key_F, Qt::ControlModifier);
      auto* field = p.findChild<QLineEdit*>("findField");
      ASSERT_TRUE(field->hasFocus());
      QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
      EXPECT_EQ(p.Status(), c.status) << "the find field";
      EXPECT_EQ(field->text(), c.status.isEmpty() ? "pen 1" : "");
    }
    if (!c.status.isEmpty()) {
      EXPECT_EQ(text, "run 1");
      continue;
    }
    QString expected = QString::fromUtf8(c.text);
    expected.replace("\r\n", "\n");
    EXPECT_EQ(text, expected + "run 1");
  }
}

}  // namespace
}  // namespace pz::test
