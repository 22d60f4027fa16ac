// Timing settings of the device, read from the environment. Tests set them
// short so that no test waits out a delay sized for a person. A value that is
// not a whole number of milliseconds from 1 to 600000 is reported on stderr
// and the default is used; callers read a setting once and keep it.
#pragma once
#include <chrono>

namespace tivvel::kernel {

std::chrono::milliseconds MillisecondsSetting(const char* name, std::chrono::milliseconds fallback);

}  // namespace tivvel::kernel
