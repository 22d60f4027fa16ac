#include "ipc/timeouts.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace tivvel::device::automation {
namespace {

constexpr long long kMaxMs = 3600000;

// Read on every use: a test sets it before the wait it shortens.
std::chrono::milliseconds Setting(const char* name, std::chrono::milliseconds fallback) {
  const char* text = std::getenv(name);
  if (!text) return fallback;
  std::string_view value(text);
  long long ms = 0;
  auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), ms);
  if (value.empty() || ec != std::errc() || end != value.data() + value.size() || ms < 1 || ms > kMaxMs)
    return fallback;
  return std::chrono::milliseconds(ms);
}

}  // namespace

std::chrono::milliseconds FrameTimeout() { return Setting("TIVVEL_FRAME_TIMEOUT_MS", std::chrono::seconds(5)); }
std::chrono::milliseconds IdleTimeout() { return Setting("TIVVEL_IDLE_TIMEOUT_MS", std::chrono::seconds(10)); }
std::chrono::milliseconds CallTimeout() { return Setting("TIVVEL_CALL_TIMEOUT_MS", std::chrono::seconds(10)); }

}  // namespace tivvel::device::automation
