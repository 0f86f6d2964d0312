// A row's outcome as a worker process hands it to the class: every field
// arrives as it was sent, texts byte for byte; a packet that has not all
// arrived waits, and one that is not a packet is told as such.
#include "cli/RowPacket.h"

#include <gtest/gtest.h>

#include <string>

namespace pz {
namespace {

// Checks the byte form of a RowPacket by sending packets through EncodeRowPacket and TakeRowPacket
// within one process. This function builds the full packet that the tests share; they compare it
// field by field, feed it in single bytes, or damage its encoding. TakeRowPacket works on a
// growing buffer: it removes a complete packet from the front and answers taken, leaves an
// incomplete one and answers waiting, or answers bad. A new field in the row needs a value here
// and a comparison in the first test, or its loss would go unseen.
RowPacket filledResult() {
  RowPacket packet;
  packet.kind = RowPacket::Kind::result;
  packet.index = 29;
  ClassRow& row = packet.row;
  row.ran = true;
  row.picture = "030.png";
  row.shown = "1x/030.png";
  row.summary.key = Key::nodim;
  row.summary.status = RunnerStatus::failed;
  row.summary.message = "変数が定義されていません\rもう一行";
  row.summary.line = 4;
  // The length is given because a string built from the bare literal would end at the NUL: five
  // characters, the NUL and three more bytes make 9.
  row.summary.statement = std::string("run q\0\xff\x82\xa0", 9);  // a NUL and bytes that are no UTF-8
  row.summary.hint = "q は宣言されていません。";
  row.summary.warnings = {{2, {0, 5}, "注意その一"}, {3, {7, 7}, ""}};
  row.summary.steps = 1000000;
  row.summary.drew = true;
  packet.errors = "pz-run: cannot write out/030.png: No space left on device\n";
  packet.folders = {"out", std::string("\x83\x4e\x83\x89\x83\x58", 6)};  // a Shift_JIS folder name
  return packet;
}

TEST(RowPacket, AResultArrivesAsItWasSent) {
  RowPacket sent = filledResult();
  std::string buffer = EncodeRowPacket(sent);
  RowPacket got;
  ASSERT_EQ(TakeRowPacket(buffer, got), PacketTake::taken);
  // Taking a packet uses up exactly its own bytes, so that the next one starts at the front of the
  // buffer.
  EXPECT_TRUE(buffer.empty());
  EXPECT_EQ(got.kind, RowPacket::Kind::result);
  EXPECT_EQ(got.index, 29u);
  EXPECT_TRUE(got.row.ran);
  EXPECT_EQ(got.row.picture, sent.row.picture);
  EXPECT_EQ(got.row.shown, sent.row.shown);
  const RunSummary& a = got.row.summary;
  const RunSummary& b = sent.row.summary;
  EXPECT_EQ(a.key, b.key);
  EXPECT_EQ(a.status, b.status);
  EXPECT_EQ(a.message, b.message);
  EXPECT_EQ(a.line, b.line);
  EXPECT_EQ(a.statement, b.statement);
  EXPECT_EQ(a.hint, b.hint);
  EXPECT_EQ(a.warnings, b.warnings);
  EXPECT_EQ(a.steps, b.steps);
  EXPECT_EQ(a.drew, b.drew);
  EXPECT_EQ(a.interrupted, b.interrupted);
  EXPECT_EQ(got.errors, sent.errors);
  EXPECT_EQ(got.folders, sent.folders);
}

TEST(RowPacket, PacketsAreTakenInTurnAsTheirBytesArrive) {
  RowPacket taken;
  taken.kind = RowPacket::Kind::taken;
  taken.index = 3;
  // Two packets back to back, a short one of another kind first, so the end of the one must be
  // found without touching the start of the next.
  std::string stream = EncodeRowPacket(taken) + EncodeRowPacket(filledResult());
  std::string buffer;
  RowPacket got;
  std::vector<std::size_t> indexes;
  // A byte at a time, as a pipe may give them.
  for (char byte : stream) {
    buffer += byte;
    // Takes until the buffer has no whole packet left. After most bytes the first call already
    // answers waiting; after the last byte of a packet it answers taken, and the next call finds
    // the buffer empty. The assertion also ends the test on bad, which would otherwise keep this
    // loop going.
    for (PacketTake take; (take = TakeRowPacket(buffer, got)) != PacketTake::waiting;) {
      ASSERT_EQ(take, PacketTake::taken);
      indexes.push_back(got.index);
    }
  }
  EXPECT_EQ(indexes, (std::vector<std::size_t>{3, 29}));
  EXPECT_TRUE(buffer.empty());
}

TEST(RowPacket, BytesThatAreNoPacketAreTold) {
  std::string good = EncodeRowPacket(filledResult());
  // Builds a frame by hand: the payload's size in eight bytes, lowest byte first, then the
  // payload. A size of 16 gives the byte 0x10 and seven zero bytes. The size is passed apart from
  // the payload so that the two can disagree.
  auto withLength = [](std::uint64_t size, std::string payload) {
    std::string frame;
    for (int i = 0; i < 8; ++i) frame += char((size >> (8 * i)) & 0xff);
    return frame + payload;
  };
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The huge length comes with no payload at all, and must be refused from the length alone
  // instead of waiting for bytes that never come. In the cut and the overlong payload the length
  // matches the bytes that follow, so the frame is complete and only reading its fields can show
  // the error: 3 bytes too few, or 1 too many. The 8 taken off each time is the length prefix of
  // the good packet.
  const Case cases[] = {
      {"a length past any row's", withLength(std::uint64_t(1) << 40, "")},
      {"a kind that is none", withLength(16, std::string(7, '\0') + '\x07' + std::string(8, '\0'))},
      {"a payload cut short inside", withLength(good.size() - 8 - 3, good.substr(8, good.size() - 8 - 3))},
      {"a payload with bytes to spare", withLength(good.size() - 8 + 1, good.substr(8) + "x")},
      {"a key past the last", [&] {
         RowPacket packet = filledResult();
         // The encoder writes the number as it is; it is the reader that must refuse a key outside
         // the enumeration.
         packet.row.summary.key = Key(250);
         return EncodeRowPacket(packet);
       }()},
  };
  for (const Case& c : cases) {
    std::string buffer = c.bytes;
    RowPacket got;
    EXPECT_EQ(TakeRowPacket(buffer, got), PacketTake::bad) << c.what;
  }
  // Half a good packet holds the whole length prefix and part of the payload. That is no error,
  // only a packet still on its way.
  std::string half = good.substr(0, good.size() / 2);
  RowPacket got;
  EXPECT_EQ(TakeRowPacket(half, got), PacketTake::waiting);
}

}  // namespace
}  // namespace pz
