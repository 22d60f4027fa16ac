#include "ipc/timeouts.h"

#include "kernel/settings.h"

namespace tivvel::ipc {

// Read on every use: a test sets one before the wait it shortens.
std::chrono::milliseconds FrameTimeout() {
  return kernel::MillisecondsSetting("TIVVEL_FRAME_TIMEOUT_MS", std::chrono::seconds(5));
}
std::chrono::milliseconds IdleTimeout() {
  return kernel::MillisecondsSetting("TIVVEL_IDLE_TIMEOUT_MS", std::chrono::seconds(10));
}
std::chrono::milliseconds CallTimeout() {
  return kernel::MillisecondsSetting("TIVVEL_CALL_TIMEOUT_MS", std::chrono::seconds(10));
}

}  // namespace tivvel::ipc
