// The WebDAV answer reader on any bytes: it reads them or says why not, and
// what it reads stays within the body it was given.
#include <string>
#include "sync/multistatus.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string body(reinterpret_cast<const char*>(data), size);
  tivvel::sync::Multistatus answer;
  std::string error;
  bool read = tivvel::sync::ReadMultistatus(body, &answer, &error);
  if (!read && error.empty()) __builtin_trap();   // a refusal says why
  size_t text = 0;
  for (const auto& r : answer.resources) text += r.href.size() + r.etag.size() + r.calendarData.size();
  if (read && text > size) __builtin_trap();   // no entity made more of it than was sent
  return 0;
}
