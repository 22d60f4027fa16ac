// The local day (TZ applies) of a moment, as a whole-day DATE.
#pragma once
#include <optional>
#include "pimstore.h"

namespace pim {

// The day, here, of a moment; nullopt outside the store's days.
std::optional<DATE> LocalDayOf(long long unixSeconds);
// The same for a UTC date and time given by its fields.
std::optional<DATE> LocalDayOfUtc(int year, int month, int day, int hour, int minute, int second);

}  // namespace pim
