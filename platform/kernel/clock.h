// The device clock: the real clock, or the local date-time fixed by
// TIVVEL_CLOCK ("YYYY-MM-DDTHH:MM"), read once at first use; a fixed clock
// stands still at that minute (seconds 0). A value that cannot be read is
// reported once on stderr and the real clock is used.
#pragma once
#include <chrono>

namespace tivvel::kernel {

// The current instant of the device clock.
std::chrono::system_clock::time_point DeviceNow();

}  // namespace tivvel::kernel
