// The automation endpoint's framing: each request and each reply is one frame,
// a 4-byte big-endian payload length and then the payload (UTF-8 JSON).
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tivvel::ipc {

constexpr size_t kMaxRequest = size_t{1} << 20;   // what a client may send
constexpr size_t kMaxReply = size_t{64} << 20;    // a whole screen's state fits easily

std::string EncodeFrame(std::string_view payload);

// Cuts frames out of a byte stream, as it arrives in pieces.
//   FrameDecoder d(kMaxRequest);
//   if (!d.Feed(bytes)) close the connection;
//   while (auto frame = d.Next()) handle(*frame);
class FrameDecoder {
 public:
  explicit FrameDecoder(size_t maxPayload) : max_(maxPayload) {}
  // False once the stream is bad: a length of 0 or above the limit. Nothing
  // after that is a frame.
  bool Feed(std::string_view bytes);
  // The next whole frame's payload, in order.
  std::optional<std::string> Next();

 private:
  size_t max_;
  std::string buffer_;
  bool bad_ = false;
};

}  // namespace tivvel::ipc
