// The automation endpoint's frame decoder on a byte stream that arrives in
// pieces of any size, and its JSON reader on every frame cut out.
#include <string>
#include "ipc/frame.h"
#include "ipc/json.h"

using namespace tivvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte sets the piece size, so the fuzzer explores splits too.
  size_t piece = data[0] % 16 + 1;
  std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);
  ipc::FrameDecoder decoder(4096);
  size_t payloadBytes = 0;
  for (size_t at = 0; at < stream.size(); at += piece) {
    if (!decoder.Feed(stream.substr(at, piece))) break;
    while (auto frame = decoder.Next()) {
      if (frame->empty() || frame->size() > 4096) __builtin_trap();   // the decoder's own bounds
      payloadBytes += frame->size() + 4;
      std::string error;
      ipc::json::Parse(*frame, error);
    }
  }
  if (payloadBytes > stream.size()) __builtin_trap();   // no frame is made of bytes that never came
  return 0;
}
