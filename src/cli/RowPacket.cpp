/*
 * Turns a row of a class into a frame of bytes and back. The encoder writes the fields in a fixed
 * order, as eight-byte numbers and counted texts, and puts the payload's length in front. The
 * decoder takes a buffer that may hold part of a frame or several: it waits until the first is
 * whole, then reads the fields through one Reader, whose failure sticks, so one test at the end
 * judges them all. Both sides must keep the same fields in the same order, as the bytes carry no
 * names.
 */
#include "cli/RowPacket.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace pz {
namespace {

// A packet holds at most what a row can carry: texts as long as a program
// may be (its statement), and warnings a hundred and one.
constexpr std::uint64_t kMostBytes = std::uint64_t(1) << 33;

// Low byte first, whatever the machine's own order: 258 goes as 2, 1 and six zeros.
void putNumber(std::string& out, std::uint64_t value) {
  char bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = char((value >> (8 * i)) & 0xff);
  out.append(bytes, 8);
}

void putText(std::string& out, const std::string& text) {
  putNumber(out, text.size());
  out += text;
}

// Reads the payload from the front; every read fails once one has failed.
struct Reader {
  std::string_view rest;
  bool ok = true;

  std::uint64_t number() {
    if (!ok || rest.size() < 8) {
      ok = false;
      return 0;
    }
    std::uint64_t value = 0;
    // By way of unsigned char, as a plain char may be signed: 0xff would then widen to ones in all
    // the higher bits.
    for (int i = 0; i < 8; ++i) value |= std::uint64_t(static_cast<unsigned char>(rest[i])) << (8 * i);
    rest.remove_prefix(8);
    return value;
  }
  std::string text() {
    std::uint64_t size = number();
    if (!ok || size > rest.size()) {
      ok = false;
      return {};
    }
    std::string value(rest.substr(0, size));
    rest.remove_prefix(size);
    return value;
  }
};

}  // namespace

std::string EncodeRowPacket(const RowPacket& packet) {
  std::string payload;
  // A taken packet carries only this and the index: a payload of 16 bytes, a frame of 24.
  putNumber(payload, packet.kind == RowPacket::Kind::taken ? 0 : 1);
  putNumber(payload, packet.index);
  if (packet.kind == RowPacket::Kind::result) {
    const ClassRow& row = packet.row;
    const RunSummary& summary = row.summary;
    putNumber(payload, row.ran);
    putText(payload, row.picture);
    putText(payload, row.shown);
    putNumber(payload, std::uint64_t(summary.key));
    putNumber(payload, std::uint64_t(summary.status));
    putText(payload, summary.message);
    putNumber(payload, summary.line);
    putText(payload, summary.statement);
    putText(payload, summary.hint);
    putNumber(payload, summary.warnings.size());
    for (const Warning& warning : summary.warnings) {
      putNumber(payload, warning.line);
      putNumber(payload, warning.range.begin);
      putNumber(payload, warning.range.end);
      putText(payload, warning.text);
    }
    putNumber(payload, std::uint64_t(summary.steps));
    putNumber(payload, summary.drew);
    putNumber(payload, summary.interrupted);
    putText(payload, packet.errors);
    putNumber(payload, packet.folders.size());
    for (const std::string& folder : packet.folders) putText(payload, folder);
  }
  std::string frame;
  frame.reserve(8 + payload.size());
  putNumber(frame, payload.size());
  frame += payload;
  return frame;
}

PacketTake TakeRowPacket(std::string& buffer, RowPacket& packet) {
  if (buffer.size() < 8) return PacketTake::waiting;
  Reader head{std::string_view(buffer).substr(0, 8)};
  std::uint64_t size = head.number();
  // Tested before any waiting: a length past the limit would otherwise leave the caller waiting
  // for bytes that need not come.
  if (size > kMostBytes) return PacketTake::bad;
  if (buffer.size() - 8 < size) return PacketTake::waiting;
  Reader in{std::string_view(buffer).substr(8, size)};
  RowPacket got;
  std::uint64_t kind = in.number();
  got.kind = kind == 0 ? RowPacket::Kind::taken : RowPacket::Kind::result;
  got.index = in.number();
  if (kind > 1) in.ok = false;
  if (in.ok && got.kind == RowPacket::Kind::result) {
    ClassRow& row = got.row;
    RunSummary& summary = row.summary;
    row.ran = in.number() != 0;
    row.picture = in.text();
    row.shown = in.text();
    std::uint64_t key = in.number();
    if (key > std::uint64_t(Key::nomem)) in.ok = false;  // the last key
    summary.key = Key(key);
    std::uint64_t status = in.number();
    if (status > std::uint64_t(RunnerStatus::outputFailed)) in.ok = false;
    summary.status = RunnerStatus(status);
    summary.message = in.text();
    summary.line = in.number();
    summary.statement = in.text();
    summary.hint = in.text();
    std::uint64_t warnings = in.number();
    if (warnings > kMaxWarnings + 1) in.ok = false;
    for (std::uint64_t i = 0; in.ok && i < warnings; ++i) {
      Warning warning;
      warning.line = in.number();
      warning.range.begin = in.number();
      warning.range.end = in.number();
      warning.text = in.text();
      summary.warnings.push_back(std::move(warning));
    }
    summary.steps = long(in.number());
    summary.drew = in.number() != 0;
    summary.interrupted = in.number() != 0;
    got.errors = in.text();
    std::uint64_t folders = in.number();
    // With 20 bytes left at most 2 folders can follow, so a count of 3 is refused before the loop.
    if (folders > in.rest.size() / 8) in.ok = false;  // each takes its count at least
    for (std::uint64_t i = 0; in.ok && i < folders; ++i) got.folders.push_back(in.text());
  }
  // Bytes left over make the packet bad too, as the payload must be used up exactly.
  if (!in.ok || !in.rest.empty()) return PacketTake::bad;
  // Neither the buffer nor the caller's packet changes before this point. The erase comes after
  // the last read, as the reader views the buffer's own bytes.
  buffer.erase(0, 8 + size);
  packet = std::move(got);
  return PacketTake::taken;
}

}  // namespace pz
