/*
 * Reads another program's selection on X11 within a time limit, over a separate connection to the
 * server. ReadPastedText starts one clock for the whole paste and asks for UTF-8 text, then for
 * STRING if that brought none. Read requests the conversion, waits in next() for the owner's
 * events and collects the data with take(), whole or, when the owner announces INCR, in pieces.
 * IsForeignClipboard tells callers beforehand whether a clipboard belongs to another program.
 */
#include "ui/common/PastedText.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <string>
#include <xcb/xcb.h>

namespace pz {
namespace {

// A connection of its own to the X server, with an unmapped window that
// receives the selection, both gone with it.
class SelectionReader {
 public:
  SelectionReader() : connection_(xcb_connect(nullptr, &screenNumber_)) {
    // xcb_connect returns an object even on failure, which the destructor still has to disconnect;
    // window_ staying 0 is what Usable reports.
    if (xcb_connection_has_error(connection_)) return;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screenNumber_ && screens.rem; ++i) xcb_screen_next(&screens);
    if (!screens.rem) return;
    window_ = xcb_generate_id(connection_);
    // The pieces of an incremental transfer are announced by property changes, which the server
    // sends when this mask asks for them.
    uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screens.data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, screens.data->root_visual, XCB_CW_EVENT_MASK, &events);
  }
  ~SelectionReader() { xcb_disconnect(connection_); }
  SelectionReader(const SelectionReader&) = delete;
  SelectionReader& operator=(const SelectionReader&) = delete;

  bool Usable() const { return window_ != 0; }
  xcb_atom_t Atom(const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  }

  // The text of `selection` as `target` (UTF8_STRING or STRING).
  PastedText Read(xcb_atom_t selection, xcb_atom_t target, std::size_t maxBytes, QElapsedTimer& clock);

 private:
  // The next event for the window, or none once the time is up.
  xcb_generic_event_t* next(QElapsedTimer& clock);
  // Reads the property and deletes it: its bytes appended to `into`; false
  // when more than `maxBytes` would be there.
  bool take(std::string& into, std::size_t maxBytes, xcb_atom_t& type);

  int screenNumber_ = 0;
  xcb_connection_t* connection_;
  xcb_window_t window_ = 0;
  xcb_atom_t property_ = XCB_ATOM_NONE;
};

// The caller frees the event. However poll ends, by data, time or an interruption, the loop looks
// at the queue, the connection and the clock again.
xcb_generic_event_t* SelectionReader::next(QElapsedTimer& clock) {
  for (;;) {
    if (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) return event;
    if (xcb_connection_has_error(connection_)) return nullptr;
    qint64 left = kPasteWaitMilliseconds - clock.elapsed();
    if (left <= 0) return nullptr;
    pollfd wait{xcb_get_file_descriptor(connection_), POLLIN, 0};
    ::poll(&wait, 1, int(left));
  }
}

bool SelectionReader::take(std::string& into, std::size_t maxBytes, xcb_atom_t& type) {
  // The length counts 4-byte words and reaches past the limit: with 30 bytes allowed and none read
  // yet, 30 / 4 + 2 = 9 words, or 36 bytes. A longer property leaves bytes_after above 0 and is
  // refused; one of 31 to 36 bytes is refused by its length. The subtraction cannot wrap, as
  // `into` never grows beyond maxBytes.
  uint32_t words = uint32_t(std::min<std::size_t>((maxBytes - into.size()) / 4 + 2, 1u << 28));
  std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
      xcb_get_property_reply(connection_,
                             xcb_get_property(connection_, 1, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, words),
                             nullptr),
      &std::free);
  if (!reply) return false;
  type = reply->type;
  int length = xcb_get_property_value_length(reply.get());
  if (reply->bytes_after > 0 || into.size() + std::size_t(length) > maxBytes) return false;
  into.append(static_cast<const char*>(xcb_get_property_value(reply.get())), std::size_t(length));
  return true;
}

PastedText SelectionReader::Read(xcb_atom_t selection, xcb_atom_t target, std::size_t maxBytes, QElapsedTimer& clock) {
  PastedText pasted;
  property_ = Atom("PZ_PASTE");
  xcb_atom_t incremental = Atom("INCR");
  xcb_convert_selection(connection_, window_, selection, target, property_, XCB_CURRENT_TIME);
  xcb_flush(connection_);
  std::string bytes;
  bool started = false, stepwise = false;
  for (;;) {
    std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(next(clock), &std::free);
    if (!event) {
      pasted.state = PastedText::State::noAnswer;
      return pasted;
    }
    // An event sent by another client has the top bit set, as the owner's SelectionNotify does;
    // the mask removes it.
    uint8_t kind = event->response_type & 0x7F;
    if (!started && kind == XCB_SELECTION_NOTIFY) {
      auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(event.get());
      if (notify->requestor != window_) continue;
      // The owner refused this target, or the selection has no owner; the caller may try another
      // target.
      if (notify->property == XCB_ATOM_NONE) return pasted;
      started = true;
      xcb_atom_t type = XCB_ATOM_NONE;
      std::string head;
      // The INCR announcement must fit even under a tiny limit, so at least 16 bytes are allowed
      // here. With maxBytes 3, a plain text of 10 bytes passes this and is refused after the loop.
      if (!take(head, std::max<std::size_t>(maxBytes, 16), type)) {
        pasted.state = PastedText::State::tooLarge;
        return pasted;
      }
      xcb_flush(connection_);  // the deletion asks for the first piece
      stepwise = type == incremental;
      if (!stepwise) {
        bytes = std::move(head);
        break;
      }
      continue;
    }
    // The property's first arrival is a change too and can come before the SelectionNotify; it is
    // not a piece.
    if (!stepwise || kind != XCB_PROPERTY_NOTIFY) continue;
    auto* change = reinterpret_cast<xcb_property_notify_event_t*>(event.get());
    // The deletions made by take also raise changes, so new values alone count as pieces.
    if (change->window != window_ || change->atom != property_ || change->state != XCB_PROPERTY_NEW_VALUE) continue;
    std::size_t before = bytes.size();
    xcb_atom_t type = XCB_ATOM_NONE;
    if (!take(bytes, maxBytes, type)) {
      pasted.state = PastedText::State::tooLarge;
      return pasted;
    }
    xcb_flush(connection_);
    if (bytes.size() == before) break;  // an empty piece ends the transfer
  }
  if (bytes.size() > maxBytes) {
    pasted.state = PastedText::State::tooLarge;
    return pasted;
  }
  pasted.state = PastedText::State::text;
  // STRING is Latin-1 by the X conventions.
  pasted.text = target == XCB_ATOM_STRING ? QString::fromLatin1(bytes.data(), qsizetype(bytes.size()))
                                          : QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
  return pasted;
}

bool onX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

}  // namespace

bool IsForeignClipboard(const QMimeData* source, QClipboard::Mode& mode) {
  if (!source || !onX11()) return false;
  QClipboard* clipboard = QGuiApplication::clipboard();
  for (QClipboard::Mode m : {QClipboard::Clipboard, QClipboard::Selection}) {
    if (m == QClipboard::Selection && !clipboard->supportsSelection()) continue;
    bool ours = m == QClipboard::Clipboard ? clipboard->ownsClipboard() : clipboard->ownsSelection();
    // Qt's data object is compared by address, and `mode` is written on a match alone.
    if (!ours && clipboard->mimeData(m) == source) {
      mode = m;
      return true;
    }
  }
  return false;
}

PastedText ReadPastedText(QClipboard::Mode mode, std::size_t maxBytes) {
  QElapsedTimer clock;
  clock.start();
  SelectionReader reader;
  if (!reader.Usable()) return {};
  xcb_atom_t selection = mode == QClipboard::Selection ? xcb_atom_t(XCB_ATOM_PRIMARY) : reader.Atom("CLIPBOARD");
  PastedText pasted = reader.Read(selection, reader.Atom("UTF8_STRING"), maxBytes, clock);
  if (pasted.state != PastedText::State::none) return pasted;
  // The clock runs on, so this try gets what the first one left of the time.
  return reader.Read(selection, XCB_ATOM_STRING, maxBytes, clock);
}

}  // namespace pz
