/*
 * Turns a moment into the calendar day it falls on in the local time zone. The UTC form makes
 * seconds of its fields with timegm, which ignores TZ, and passes them on to the other.
 */
#include "pim/local_day.h"
#include <ctime>

namespace pim {

std::optional<DATE> LocalDayOf(long long unixSeconds) {
  std::time_t moment = static_cast<std::time_t>(unixSeconds);
  std::tm local{};
  if (!localtime_r(&moment, &local)) return std::nullopt;
  SYSTEMTIME t{};
  if (local.tm_year + 1900 < 100 || local.tm_year + 1900 > 9999) return std::nullopt;
  t.wYear = static_cast<WORD>(local.tm_year + 1900);
  t.wMonth = static_cast<WORD>(local.tm_mon + 1);
  t.wDay = static_cast<WORD>(local.tm_mday);
  DATE day;
  // A day that equals NO_DATE would read as having no date, so it counts as outside the range.
  if (!SystemTimeToVariantTime(&t, &day) || day == NO_DATE) return std::nullopt;
  return day;
}

std::optional<DATE> LocalDayOfUtc(int year, int month, int day, int hour, int minute, int second) {
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return std::nullopt;
  std::tm utc{};
  utc.tm_year = year - 1900;
  utc.tm_mon = month - 1;
  utc.tm_mday = day;
  utc.tm_hour = hour;
  utc.tm_min = minute;
  utc.tm_sec = second;
  return LocalDayOf(timegm(&utc));
}

}  // namespace pim
