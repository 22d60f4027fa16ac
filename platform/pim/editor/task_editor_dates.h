// Dates as the task editor shows and reads them: YYYY-MM-DD, whole days.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include "objbase.h"

namespace pim {

// "2026-03-15" for a day; empty for NO_DATE and for a value that names no day.
std::u16string FormatDay(DATE day);

// What the user typed in a date field: blank (or only spaces) is NO_DATE;
// otherwise four digits of year, a one- or two-digit month and day between
// hyphens ("2026-1-5" is 5 January), spaces around it ignored. The days run
// from 0100-01-01 to 4500-12-31: 4501-01-01 is the store's NO_DATE, so it
// and later days are refused rather than silently becoming "no date".
// nullopt for anything else, such as "2026-02-30" or "tomorrow".
std::optional<DATE> ParseDay(std::u16string_view text);

}  // namespace pim
