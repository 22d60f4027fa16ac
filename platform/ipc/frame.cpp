/*
 * Puts the length header before outgoing payloads and cuts incoming bytes back into payloads. Feed
 * appends bytes and checks lengths but consumes no frame; Next removes one whole frame from the
 * front, so it is called until it gives nullopt.
 */
#include "ipc/frame.h"

namespace tivvel::ipc {
namespace {

constexpr size_t kHeader = 4;

// The casts through unsigned char keep bytes from 0x80 up from sign-extending. The bytes 00 00 01
// 02 give 258.
uint32_t ReadLength(std::string_view b) {
  return (uint32_t{static_cast<unsigned char>(b[0])} << 24) | (uint32_t{static_cast<unsigned char>(b[1])} << 16) |
         (uint32_t{static_cast<unsigned char>(b[2])} << 8) | uint32_t{static_cast<unsigned char>(b[3])};
}

}  // namespace

// An empty payload makes a header of 0, which FrameDecoder refuses.
std::string EncodeFrame(std::string_view payload) {
  uint32_t n = static_cast<uint32_t>(payload.size());
  std::string frame;
  frame.reserve(kHeader + payload.size());
  frame += static_cast<char>(n >> 24);
  frame += static_cast<char>(n >> 16);
  frame += static_cast<char>(n >> 8);
  frame += static_cast<char>(n);
  frame += payload;
  return frame;
}

bool FrameDecoder::Feed(std::string_view bytes) {
  if (bad_) return false;
  buffer_ += bytes;
  // Check every complete header now, so that a bad length is refused before
  // its payload is waited for (or buffered).
  size_t at = 0;
  while (buffer_.size() - at >= kHeader) {
    uint32_t n = ReadLength(std::string_view(buffer_).substr(at, kHeader));
    if (n == 0 || n > max_) {
      // bad_ is not reset, and whole frames not yet taken by Next are dropped with the buffer.
      bad_ = true;
      buffer_.clear();
      return false;
    }
    if (buffer_.size() - at - kHeader < n) break;
    at += kHeader + n;
  }
  return true;
}

std::optional<std::string> FrameDecoder::Next() {
  if (bad_ || buffer_.size() < kHeader) return std::nullopt;
  uint32_t n = ReadLength(buffer_);
  // The payload is still arriving: the buffer stays as it is for a later Feed to complete.
  if (buffer_.size() - kHeader < n) return std::nullopt;
  std::string payload = buffer_.substr(kHeader, n);
  buffer_.erase(0, kHeader + n);
  return payload;
}

}  // namespace tivvel::ipc
