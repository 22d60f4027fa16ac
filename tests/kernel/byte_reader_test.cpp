// The bounded reader under the resource, icon and bitmap parsers: whatever
// the bytes, no read goes past the end, and a failure sticks.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>

#include "kernel/byte_reader.h"

namespace {

using tivvel::kernel::ByteReader;

constexpr std::array<uint8_t, 7> kBytes{0x01, 0x02, 0x03, 0x04, 0xFE, 0xFF, 0x80};

TEST(ByteReader, ReadsLittleEndianAndSignedValues) {
  ByteReader reader(kBytes.data(), kBytes.size());
  EXPECT_EQ(reader.Dword(), 0x04030201u);
  EXPECT_EQ(reader.Short(), -2);
  EXPECT_EQ(reader.Byte(), 0x80);
  EXPECT_FALSE(reader.Failed());
  EXPECT_EQ(reader.Remaining(), 0u);

  ByteReader again(kBytes.data(), kBytes.size());
  EXPECT_TRUE(again.Seek(3));
  EXPECT_EQ(again.Long(), static_cast<int32_t>(0x80FFFE04u));
  EXPECT_TRUE(again.Seek(1));
  EXPECT_EQ(again.Word(), 0x0302);
  EXPECT_TRUE(again.Align(4));
  EXPECT_EQ(again.Offset(), 4u);
}

// Each read asks for more than is left (4 of 7 bytes already read): it
// yields 0 or empty, fails the reader, stays within the bytes, and later
// reads that would fit yield 0 as well.
TEST(ByteReader, AReadPastTheEndFailsAndTheFailureSticks) {
  const struct {
    const char* name;
    std::function<bool(ByteReader&)> readPastEnd;  // true when it yielded nothing
  } cases[] = {
      {"Dword", [](ByteReader& r) { return r.Dword() == 0; }},
      {"Long", [](ByteReader& r) { return r.Long() == 0; }},
      {"Bytes", [](ByteReader& r) { return r.Bytes(4).empty(); }},
      {"Skip", [](ByteReader& r) { return !r.Skip(4); }},
      {"Seek", [](ByteReader& r) { return !r.Seek(8); }},
      {"Align", [](ByteReader& r) { return r.Skip(1) && !r.Align(8); }},
      {"String", [](ByteReader& r) { return r.String().empty(); }},  // FE FF 80: no terminator
  };
  for (const auto& c : cases) {
    ByteReader reader(kBytes.data(), kBytes.size());
    reader.Dword();
    EXPECT_TRUE(c.readPastEnd(reader)) << c.name;
    EXPECT_TRUE(reader.Failed()) << c.name;
    EXPECT_LE(reader.Offset(), kBytes.size()) << c.name;
    EXPECT_EQ(reader.Byte(), 0) << c.name;
    EXPECT_TRUE(reader.Bytes(0).empty()) << c.name;
    EXPECT_FALSE(reader.Seek(0)) << c.name;
  }
}

TEST(ByteReader, StringEndsAtItsTerminator) {
  const std::array<uint8_t, 8> bytes{'O', 0, 'K', 0, 0, 0, 'x', 0};
  ByteReader reader(bytes.data(), bytes.size());
  EXPECT_EQ(reader.String(), u"OK");
  EXPECT_EQ(reader.Offset(), 6u);
  EXPECT_FALSE(reader.Failed());
}

TEST(ByteReader, NullDataReadsAsNoBytes) {
  ByteReader reader(nullptr, 100);
  EXPECT_EQ(reader.Size(), 0u);
  EXPECT_EQ(reader.Word(), 0);
  EXPECT_TRUE(reader.Failed());
}

}  // namespace
