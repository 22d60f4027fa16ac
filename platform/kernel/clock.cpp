// GetLocalTime and GetSystemTime read the device clock; GetTickCount and
// Sleep are real time, so that timers run whatever the clock says.
#include "kernel/clock.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <thread>

namespace {

// The same minute in two forms: local is handed out unchanged, instant serves callers that need
// UTC or a time point.
struct FixedClock {
  SYSTEMTIME local;             // exactly as given
  std::chrono::system_clock::time_point instant;
};

// The encoding counts from Sunday as 0, as wDayOfWeek does: 2024-02-29, a Thursday, gives 4. The
// date must be valid, which ParseClock checks first.
WORD DayOfWeek(int year, unsigned month, unsigned day) {
  using namespace std::chrono;
  return static_cast<WORD>(weekday(sys_days(year_month_day(std::chrono::year(year), std::chrono::month(month),
                                                           std::chrono::day(day))))
                               .c_encoding());
}

std::optional<FixedClock> ParseClock(const char* text) {
  int year, month, day, hour, minute, end = 0;
  // %n stores how many characters were read. "2024-02-29T08:05" gives 16; "2024-2-9T8:5" also
  // fills five fields but ends at 12 and is refused, as is trailing text.
  if (std::sscanf(text, "%4d-%2d-%2dT%2d:%2d%n", &year, &month, &day, &hour, &minute, &end) != 5 ||
      text[end] != 0 || end != 16)
    return std::nullopt;
  using namespace std::chrono;
  year_month_day date{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)};
  // ok() knows month lengths and leap years: 2024-02-29 passes, 2023-02-29 does not.
  if (year < 1601 || !date.ok() || hour > 23 || minute > 59) return std::nullopt;
  FixedClock clock{};
  clock.local = {WORD(year), WORD(month), DayOfWeek(year, month, day), WORD(day), WORD(hour), WORD(minute), 0, 0};
  std::tm fields{};
  // std::tm counts years from 1900 and months from 0, so February 2024 is 124 and 1.
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  // A negative value lets mktime work out whether daylight saving applies on that date.
  fields.tm_isdst = -1;
  clock.instant = system_clock::from_time_t(std::mktime(&fields));
  return clock;
}

const std::optional<FixedClock>& Fixed() {
  // The initialiser runs once, even if several threads arrive together, so later changes to the
  // variable have no effect.
  static const std::optional<FixedClock> fixed = [] {
    const char* setting = std::getenv("TIVVEL_CLOCK");
    if (!setting || !*setting) return std::optional<FixedClock>();
    auto clock = ParseClock(setting);
    if (!clock)
      std::fprintf(stderr, "TIVVEL_CLOCK=\"%s\" is not a date-time YYYY-MM-DDTHH:MM; using the real clock\n",
                   setting);
    return clock;
  }();
  return fixed;
}

void ToSystemTime(std::chrono::system_clock::time_point instant, bool local, LPSYSTEMTIME out) {
  using namespace std::chrono;
  // Rounds down, not toward zero, so the milliseconds stay 0 to 999 before 1970 too: -0.25 s
  // becomes second -1 plus 750 ms.
  auto whole = floor<seconds>(instant);
  std::time_t t = system_clock::to_time_t(system_clock::time_point(whole));
  std::tm fields{};
  if (local) localtime_r(&t, &fields);
  else gmtime_r(&t, &fields);
  auto millis = duration_cast<milliseconds>(instant - whole).count();
  *out = {WORD(fields.tm_year + 1900), WORD(fields.tm_mon + 1), WORD(fields.tm_wday), WORD(fields.tm_mday),
          WORD(fields.tm_hour),        WORD(fields.tm_min),     WORD(fields.tm_sec),  WORD(millis)};
}

}  // namespace

std::chrono::system_clock::time_point tivvel::kernel::DeviceNow() {
  const auto& fixed = Fixed();
  return fixed ? fixed->instant : std::chrono::system_clock::now();
}

void GetLocalTime(LPSYSTEMTIME time) {
  if (!time) return;
  // The fixed fields are copied as given, without a trip through the time zone rules.
  if (const auto& fixed = Fixed()) *time = fixed->local;
  else ToSystemTime(std::chrono::system_clock::now(), true, time);
}

void GetSystemTime(LPSYSTEMTIME time) {
  // A fixed clock is converted from its instant: 08:05 in a zone two hours ahead of UTC reads
  // 06:05 here.
  if (time) ToSystemTime(tivvel::kernel::DeviceNow(), false, time);
}

DWORD GetTickCount(void) {
  using namespace std::chrono;
  // The cast keeps the low 32 bits, so the count wraps to 0 about every 49.7 days; unsigned
  // subtraction of two ticks still gives the right interval across one wrap.
  return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void Sleep(DWORD ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
