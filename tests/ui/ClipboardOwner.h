// A clipboard owner of the tests' own, in another program's place.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <thread>
#include <xcb/xcb.h>

namespace pz::test {

// An owner of the X clipboard (or of the selection) on a connection of its
// own, as another program is: it serves its text whole, in pieces (INCR, as
// large texts go), in pieces until it stops, or never answers.
class ClipboardOwner {
 public:
  // With stops, the INCR mark and one piece go out and then nothing more; with silent, even a
  // request for TARGETS gets no answer, so the requestor has to give up by itself.
  enum class Serving { whole, pieces, stops, silent };

  // Everything is set up on the caller's thread before serve() starts; from then on only that
  // thread uses the connection, until the destructor has joined it. Without a connection no thread
  // starts and Ready() stays false.
  ClipboardOwner(std::string text, Serving serving, const char* selection = "CLIPBOARD")
      : text_(std::move(text)), serving_(serving) {
    connection_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection_)) return;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    window_ = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, 0, nullptr);
    clipboard_ = atom(selection);
    utf8_ = atom("UTF8_STRING");
    targets_ = atom("TARGETS");
    incr_ = atom("INCR");
    xcb_set_selection_owner(connection_, window_, clipboard_, XCB_CURRENT_TIME);
    xcb_flush(connection_);
    thread_ = std::thread([this] { serve(); });
  }
  // The join comes before the disconnect because serve() still uses the connection. A failed
  // connection has no thread to join but must still be disconnected.
  ~ClipboardOwner() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    xcb_disconnect(connection_);
  }
  bool Ready() const { return thread_.joinable(); }

 private:
  // Waits for the server's reply, which xcb allocates and the caller must free; a failed request
  // gives XCB_ATOM_NONE.
  xcb_atom_t atom(const char* name) {
    auto* reply = xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name), nullptr);
    xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
  }

  // Tells the requestor that its answer is ready in `property`, so the property must be written
  // first; XCB_ATOM_NONE there means that the request is refused.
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
    // Deletions on the requestor's window drive the transfer, so they are asked for before the
    // INCR mark is written, or the first could be missed. An event mask belongs to one client, so
    // the requestor's own is untouched.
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
    // Writing a piece raises a property event too, but with another state; only a deletion means
    // that the piece was taken.
    if (done_ || e.window != requestor_ || e.atom != property_ || e.state != XCB_PROPERTY_DELETE) return;
    if (serving_ == Serving::stops && sent_ > 0) return;
    // A text of 100000 bytes goes as 65536, 34464 and 0 bytes; the empty piece ends the transfer
    // and sets done_, so that its own deletion brings no further piece.
    std::size_t piece = std::min<std::size_t>(65536, text_.size() - sent_);
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, requestor_, property_, utf8_, 8, uint32_t(piece),
                        text_.data() + sent_);
    sent_ += piece;
    done_ = piece == 0;
  }

  void serve() {
    while (!stop_) {
      // The wait ends after 20 ms at the latest, so that stop_ is seen even when no event comes.
      pollfd wait{xcb_get_file_descriptor(connection_), POLLIN, 0};
      ::poll(&wait, 1, 20);
      while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        // The top bit only marks an event sent by another client, so it is masked off before the
        // kind is compared.
        uint8_t kind = event->response_type & 0x7F;
        if (kind == XCB_SELECTION_REQUEST) request(*reinterpret_cast<xcb_selection_request_event_t*>(event));
        if (kind == XCB_PROPERTY_NOTIFY) deleted(*reinterpret_cast<xcb_property_notify_event_t*>(event));
        std::free(event);
        // Answers lie in xcb's buffer until flushed; without this the requestor would go on
        // waiting.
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
  // Atomic because the destructor sets it while serve() reads it on the other thread.
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace pz::test
