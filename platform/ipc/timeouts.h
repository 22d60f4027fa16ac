// The waits of the device's wire. Each is a setting, in milliseconds in the
// environment (see kernel/settings.h), so that tests can make them short.
#pragma once
#include <chrono>

namespace tivvel::ipc {

// TIVVEL_FRAME_TIMEOUT_MS (5000): how long a client may take to send one whole
// request, counted from when the endpoint starts waiting for it.
std::chrono::milliseconds FrameTimeout();
// TIVVEL_IDLE_TIMEOUT_MS (10000): how long a command waits for the device to
// become idle.
std::chrono::milliseconds IdleTimeout();
// TIVVEL_CALL_TIMEOUT_MS (10000): how long a device process waits for another
// one's reply before it treats that process as gone.
std::chrono::milliseconds CallTimeout();

}  // namespace tivvel::ipc
