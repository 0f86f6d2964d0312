// The module's exports: the page's worker drives a session through them,
// one export to one move of the session. Texts go in through a buffer the
// module lends (pz_buffer) and come out as a pointer and a length
// (pz_out_length), the drawing's pixels as RGBA bytes the same way. Each
// export that moves the session returns what the session reported meanwhile
// (WebHost::Report bits), so the worker shows a frame exactly when the
// session says so.
//
// Invariant: every export runs to its end and returns; a failed allocation
// ends the module (there are no exceptions here), and the page then reports
// nomem and carries the drawing's pixels and the store's bytes, taken when
// it last showed them, into a fresh module (pz_set_pixels; the store is a
// file of the page's in-memory file system, which the page fills again).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/LineItems.h"
#include "base/Program.h"
#include "turtle/Svg.h"
#include "session/RunCommands.h"
#include "web/WebHost.h"

// The page's clock, in milliseconds (the worker's performance.now(), or a
// clock of a test's own).
extern "C" __attribute__((import_module("pz"), import_name("now"))) double pz_now();
// Takes `length` bytes at `bytes` of an output the page asked for.
extern "C" __attribute__((import_module("pz"), import_name("write"))) void pz_write(const char* bytes,
                                                                                 std::uint32_t length);

namespace pz {
namespace {

Session::Clock::time_point pageNow() {
  return Session::Clock::time_point(std::chrono::nanoseconds(std::llround(pz_now() * 1e6)));
}

double milliseconds(Session::Clock::time_point at) {
  return double(std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count()) / 1e6;
}

struct Entry {
  WebHost host{"/store", pageNow};
  std::string in;   // what the page handed in
  std::string out;  // the last text handed out
};

const char* handOut(Entry* e, std::string text) {
  e->out = std::move(text);
  return e->out.c_str();
}

// The number of UTF-16 units of the UTF-8 character that begins with `lead`
// (a character beyond the BMP takes two); 0 for a byte inside a character.
int utf16Units(unsigned char lead) {
  if ((lead & 0xC0) == 0x80) return 0;
  return lead >= 0xF0 ? 2 : 1;
}

// The pieces of each "\n"-ended line of `text`, as start, end (UTF-16 units
// from the start of `text`) and kind, three 32-bit numbers a piece.
std::string itemsOfLines(std::string_view text) {
  std::string out;
  auto put = [&](std::int32_t v) { out.append(reinterpret_cast<const char*>(&v), sizeof v); };
  std::vector<std::int32_t> position;  // of each byte of the line, and its end
  std::int32_t lineStart = 0;          // in UTF-16 units
  for (std::size_t from = 0; from <= text.size();) {
    std::size_t to = std::min(text.find('\n', from), text.size());
    std::string_view line = text.substr(from, to - from);
    position.assign(line.size() + 1, 0);
    std::int32_t at = lineStart;
    for (std::size_t i = 0; i < line.size(); ++i) {
      position[i] = at;
      at += utf16Units(static_cast<unsigned char>(line[i]));
    }
    position[line.size()] = at;
    for (const LineItem& item : LineItems(line)) {
      put(position[item.from]);
      put(position[item.to]);
      put(std::int32_t(item.kind));
    }
    lineStart = at + 1;  // past the "\n"
    from = to + 1;
  }
  return out;
}

// The pixels `r` (inside the image) of `image` as R, G, B and 255 each, row
// by row, into `to`.
void rgbaInto(const PixelImage& image, const PixelRect& r, char* to) {
  auto* out = reinterpret_cast<unsigned char*>(to);
  for (int y = r.top; y < r.top + r.height; ++y) {
    const std::uint32_t* from = image.Row(y) + r.left;
    for (int x = 0; x < r.width; ++x, out += 4) {
      std::uint32_t p = from[x];
      out[0] = static_cast<unsigned char>(p >> 16);
      out[1] = static_cast<unsigned char>(p >> 8);
      out[2] = static_cast<unsigned char>(p);
      out[3] = 255;
    }
  }
}

// The program handed in: the name (the buffer's first `nameLength` bytes)
// and its bytes (the rest).
std::string_view nameIn(const Entry* e, std::uint32_t nameLength) {
  return std::string_view(e->in).substr(0, nameLength);
}
std::string_view bytesIn(const Entry* e, std::uint32_t nameLength) {
  return std::string_view(e->in).substr(std::min<std::size_t>(nameLength, e->in.size()));
}

}  // namespace
}  // namespace pz

using pz::Entry;

#define PZ_EXPORT(name) extern "C" __attribute__((export_name(#name)))

PZ_EXPORT(pz_new) Entry* pz_new() { return new Entry; }
// Room for `size` bytes of input, valid until the next call.
PZ_EXPORT(pz_buffer) char* pz_buffer(Entry* e, std::uint32_t size) {
  e->in.assign(size, '\0');
  return e->in.data();
}
PZ_EXPORT(pz_out_length) std::uint32_t pz_out_length(Entry* e) { return std::uint32_t(e->out.size()); }
// The last text handed out again.
PZ_EXPORT(pz_out) const char* pz_out(Entry* e) { return e->out.c_str(); }

// The moves of the session; each returns the reports it made.
PZ_EXPORT(pz_start) int pz_start(Entry* e, std::uint32_t nameLength) {
  e->host.Run().Start(pz::nameIn(e, nameLength), pz::bytesIn(e, nameLength));
  return e->host.TakeReports();
}
// 実行: starts a run when idle, lets a held run go on.
PZ_EXPORT(pz_run) int pz_run(Entry* e, std::uint32_t nameLength) {
  pz::RunOrResume(e->host.Run(), pz::nameIn(e, nameLength), pz::bytesIn(e, nameLength));
  return e->host.TakeReports();
}
// A batch with the session's time for one.
PZ_EXPORT(pz_batch) int pz_batch(Entry* e) {
  e->host.Run().Batch(pz::pageNow() + pz::Session::kBatch);
  return e->host.TakeReports();
}
// When the next batch is due on the page's clock (milliseconds), or -1 for
// none.
PZ_EXPORT(pz_next_batch) double pz_next_batch(Entry* e) {
  std::optional<pz::Session::Clock::time_point> next = e->host.Run().NextBatch();
  return next ? pz::milliseconds(*next) : -1;
}
PZ_EXPORT(pz_hold) int pz_hold(Entry* e) {
  e->host.Run().Hold();
  return e->host.TakeReports();
}
PZ_EXPORT(pz_resume) int pz_resume(Entry* e) {
  e->host.Run().Resume();
  return e->host.TakeReports();
}
PZ_EXPORT(pz_step) int pz_step(Entry* e, std::uint32_t nameLength) {
  e->host.Run().Step(pz::nameIn(e, nameLength), pz::bytesIn(e, nameLength));
  return e->host.TakeReports();
}
PZ_EXPORT(pz_stop) int pz_stop(Entry* e) {
  e->host.Run().Stop();
  return e->host.TakeReports();
}
// The command display's text as one statement.
PZ_EXPORT(pz_single) int pz_single(Entry* e) {
  e->host.Run().SingleStep();
  return e->host.TakeReports();
}
PZ_EXPORT(pz_clear) int pz_clear(Entry* e) {
  e->host.Run().Clear();
  return e->host.TakeReports() | pz::WebHost::kProgressed;
}
// Statements a second (1 to 30), or 0 for the fastest pace.
PZ_EXPORT(pz_set_pace) int pz_set_pace(Entry* e, int perSecond) {
  e->host.Run().SetPace(perSecond);
  return e->host.TakeReports();
}
// At most `steps` statements a run (0: no limit), as pz-run --max-steps.
PZ_EXPORT(pz_set_step_limit) void pz_set_step_limit(Entry* e, double steps) {
  e->host.Run().SetStepLimit(steps >= 1 && steps < 9.2e18 ? long(steps) : 0);
}

// The command display's text from the buffer.
PZ_EXPORT(pz_set_display) void pz_set_display(Entry* e) { e->host.Run().Panel().SetText(pz::Field::display, e->in); }
// The buffer's text into the panel's field named `nameLength` bytes at the
// buffer's start ("display", "x", "y", "r", "pen", as pz_state names them),
// as the page puts back the fields it kept; a name of no field is ignored.
PZ_EXPORT(pz_set_field) void pz_set_field(Entry* e, std::uint32_t nameLength) {
  std::string_view name = pz::nameIn(e, nameLength);
  for (const pz::FieldRow& row : pz::kFields)
    if (row.name == name) e->host.Run().Panel().SetText(row.field, pz::bytesIn(e, nameLength));
}
PZ_EXPORT(pz_state) const char* pz_state(Entry* e) { return pz::handOut(e, e->host.StateJson()); }
PZ_EXPORT(pz_run_json) const char* pz_run_json(Entry* e) { return pz::handOut(e, e->host.RunJson()); }
PZ_EXPORT(pz_store) const char* pz_store(Entry* e) { return pz::handOut(e, e->host.Run().Store().Contents()); }
// The same SVG handed to the page's pz.write piece by piece, so that the
// document of the longest log never stands whole in the module's memory: 1
// when written, 0 (nothing written) when the log of lines is incomplete.
PZ_EXPORT(pz_write_svg) int pz_write_svg(Entry* e) {
  return e->host.WriteSvg([](std::string_view bytes) {
    pz_write(bytes.data(), std::uint32_t(bytes.size()));
    return true;
  }) ? 1 : 0;
}
// The drawing's pixels as the page's ImageData takes them: R, G, B and 255
// for each, row by row (a conversion here takes a fraction of what the
// same loop in JavaScript takes, at every frame the page is shown).
PZ_EXPORT(pz_rgba) const char* pz_rgba(Entry* e) {
  const pz::PixelImage& image = e->host.Run().Image().Image();
  e->out.resize(std::size_t(image.Width()) * std::size_t(image.Height()) * 4);
  pz::rgbaInto(image, {0, 0, image.Width(), image.Height()}, e->out.data());
  return e->out.data();
}
// The pixels changed since the last call, which are forgotten: left, top,
// width and height as four 32-bit numbers, then the rectangle's pixels as
// pz_rgba gives them, row by row (none when nothing changed). A frame of a
// run shows them in place of the whole drawing, which they seldom are.
PZ_EXPORT(pz_changed) const char* pz_changed(Entry* e) {
  static_assert(sizeof(pz::PixelRect) == 4 * sizeof(std::int32_t));
  const pz::PixelImage& image = e->host.Run().Image().Image();
  pz::PixelRect r = e->host.Run().TakeDirty().Intersected({0, 0, image.Width(), image.Height()});
  if (r.Empty()) r = {};
  e->out.resize(sizeof r + std::size_t(r.width) * std::size_t(r.height) * 4);
  std::memcpy(e->out.data(), &r, sizeof r);
  pz::rgbaInto(image, r, e->out.data() + sizeof r);
  return e->out.data();
}
// The buffer's pixels (0xAARRGGBB each, row by row) put into the drawing, a
// row's run of one colour at a time.
PZ_EXPORT(pz_set_pixels) void pz_set_pixels(Entry* e) {
  const pz::PixelImage& image = e->host.Run().Image().Image();
  int width = image.Width(), height = image.Height();
  if (e->in.size() < std::size_t(width) * std::size_t(height) * 4) return;
  const auto* p = reinterpret_cast<const unsigned char*>(e->in.data());
  auto at = [p, width](int x, int y) { return p + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4; };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width;) {
      const unsigned char* first = at(x, y);
      int end = x + 1;
      while (end < width && std::memcmp(at(end, y), first, 3) == 0) ++end;
      e->host.Run().Drawing().PutPixels(pz::PixelRect{x, y, end - x, 1}, pz::Rgb{first[2], first[1], first[0]});
      x = end;
    }
  }
}
PZ_EXPORT(pz_key_name) const char* pz_key_name(Entry* e, int key) {
  return pz::handOut(e, std::string(pz::KeyName(pz::Key(key))));
}
PZ_EXPORT(pz_key_message) const char* pz_key_message(Entry* e, int key) {
  return pz::handOut(e, pz::KeyMessage(pz::Key(key), e->host.Run().ProgramName()));
}

// The editor's colours: the buffer holds lines (UTF-8, joined by "\n"); out
// come their pieces as the run cuts them, three 32-bit numbers each: start
// and end in UTF-16 units from the buffer's start, and the kind (ItemKind's
// order: comment, label, command, keyword, number, relative, quoted,
// dropped), in the order of their starts.
PZ_EXPORT(pz_line_items) const char* pz_line_items(Entry* e) { return pz::handOut(e, pz::itemsOfLines(e->in)); }
// The buffer's bytes as a program file, read as a run reads them: out comes
// the text (UTF-8, line ends as they stand); the result is how the bytes
// were written: 0 UTF-8, 1 UTF-8 after a byte order mark, 2 Shift_JIS.
PZ_EXPORT(pz_decode_program) int pz_decode_program(Entry* e) {
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  bool bom = std::string_view(e->in).starts_with(kBom);
  std::string plain = bom ? e->in.substr(kBom.size()) : e->in;
  std::string text = pz::DecodeProgramText(plain);
  int encoding = text != plain ? 2 : bom ? 1 : 0;
  pz::handOut(e, std::move(text));
  return encoding;
}
// The buffer's text (UTF-8) as Shift_JIS bytes that a run reads back as the
// same text: 1 with the bytes out, 0 (and nothing out) when the text has no
// such form.
PZ_EXPORT(pz_encode_shift_jis) int pz_encode_shift_jis(Entry* e) {
  std::optional<std::string> bytes = pz::EncodeShiftJisProgramText(e->in);
  pz::handOut(e, bytes.value_or(std::string()));
  return bytes ? 1 : 0;
}
