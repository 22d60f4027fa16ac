// Framing of the automation endpoint's requests and replies.
#include <gtest/gtest.h>

#include "ipc/frame.h"

using namespace tivvel::ipc;

namespace {

// Builds byte streams, feeds them to FrameDecoder in pieces and checks which payloads Next hands
// out. Header spells a length as four bytes, most significant first, so a test can announce a
// length without sending its payload. Feed tells whether the stream is still good, and Next is
// empty while a frame is incomplete.
std::string Header(uint32_t n) {
  return std::string{static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                     static_cast<char>(n)};
}

}  // namespace

TEST(Frame, FramesArriveWholeHoweverTheBytesAreCut) {
  std::string stream = EncodeFrame("[\"idle\"]") + EncodeFrame("x") + EncodeFrame(std::string(70000, 'a'));
  EXPECT_EQ(stream.substr(0, 4), Header(8));
  // Pieces of 1 and 3 split the four-byte header itself, and the last size puts all three frames
  // into one Feed, so Next is called until it comes up empty.
  for (size_t piece : {size_t{1}, size_t{3}, size_t{5}, size_t{4096}, stream.size()}) {
    FrameDecoder d(kMaxRequest);
    std::vector<std::string> frames;
    for (size_t at = 0; at < stream.size(); at += piece) {
      ASSERT_TRUE(d.Feed(std::string_view(stream).substr(at, piece)));
      while (auto f = d.Next()) frames.push_back(*f);
    }
    ASSERT_EQ(frames.size(), 3u) << "pieces of " << piece;
    EXPECT_EQ(frames[0], "[\"idle\"]");
    EXPECT_EQ(frames[1], "x");
    EXPECT_EQ(frames[2], std::string(70000, 'a'));
  }
}

TEST(Frame, BadLengthsEndTheStreamBeforeAnyPayloadIsAwaited) {
  struct Case {
    const char* what;
    std::string bytes;
    bool good;
  } cases[] = {
      {"the largest request", Header(kMaxRequest), true},
      {"one byte more", Header(kMaxRequest + 1), false},
      {"an empty frame", Header(0), false},
      {"all ones", Header(0xFFFFFFFFu), false},
      {"a good frame then a bad one", EncodeFrame("ok") + Header(0x7FFFFFFF), false},
  };
  for (auto& c : cases) {
    FrameDecoder d(kMaxRequest);
    // The length alone decides: kMaxRequest passes, while 0 and kMaxRequest + 1 fail at once. In
    // the last case Feed fails despite the good frame in front.
    EXPECT_EQ(d.Feed(c.bytes), c.good) << c.what;
    if (!c.good) {
      // Nothing more is a frame once the stream went bad, not even good bytes.
      EXPECT_FALSE(d.Feed(EncodeFrame("idle"))) << c.what;
      EXPECT_FALSE(d.Next()) << c.what;
    }
  }
}

TEST(Frame, AHalfHeaderIsNotYetAFrame) {
  FrameDecoder d(16);
  ASSERT_TRUE(d.Feed(Header(3).substr(0, 2)));
  EXPECT_FALSE(d.Next());
  ASSERT_TRUE(d.Feed(Header(3).substr(2) + "ab"));
  EXPECT_FALSE(d.Next());
  ASSERT_TRUE(d.Feed("c"));
  EXPECT_EQ(d.Next(), "abc");
}
