// OLE automation dates: days since 30 December 1899; the fraction is the time
// of day, counted away from day 0 (so -1.25 is 29 December 1899, 06:00).
// Valid for the years 100 to 9999, as on the device; milliseconds are not
// carried, as on the device.
#include <cmath>
#include "objbase.h"

namespace {

constexpr long kMinDay = -657434;    // 1 January 100
constexpr long kMaxDay = 2958465;    // 31 December 9999
constexpr double kSecondsPerDay = 86400.0;

bool IsLeap(long year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(long year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

// Days since 1 March of year 0 in the proleptic Gregorian calendar, shifted so
// that 30 December 1899 is day 0.
long DayNumber(long year, int month, int day) {
  year -= month <= 2;
  long era = (year >= 0 ? year : year - 399) / 400;
  long yearOfEra = year - era * 400;
  long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 693899;
}

void CivilFromDay(long dayNumber, long* year, int* month, int* day) {
  long z = dayNumber + 693899;
  long era = (z >= 0 ? z : z - 146096) / 146097;
  long dayOfEra = z - era * 146097;
  long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  long mp = (5 * dayOfYear + 2) / 153;
  *day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  *month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *year = yearOfEra + era * 400 + (*month <= 2);
}

}  // namespace

int SystemTimeToVariantTime(LPSYSTEMTIME time, DATE* date) {
  if (!time || !date) return 0;
  const SYSTEMTIME& t = *time;
  if (t.wYear < 100 || t.wYear > 9999 || t.wMonth < 1 || t.wMonth > 12) return 0;
  if (t.wDay < 1 || t.wDay > DaysInMonth(t.wYear, t.wMonth)) return 0;
  if (t.wHour > 23 || t.wMinute > 59 || t.wSecond > 59 || t.wMilliseconds > 999) return 0;
  long dayNumber = DayNumber(t.wYear, t.wMonth, t.wDay);
  double fraction = (t.wHour * 3600.0 + t.wMinute * 60.0 + t.wSecond) / kSecondsPerDay;
  *date = dayNumber >= 0 ? dayNumber + fraction : dayNumber - fraction;
  return 1;
}

int VariantTimeToSystemTime(DATE date, LPSYSTEMTIME time) {
  if (!time || !std::isfinite(date)) return 0;
  double whole = std::trunc(date);
  if (whole < kMinDay || whole > kMaxDay) return 0;
  long dayNumber = static_cast<long>(whole);
  long seconds = std::lround(std::fabs(date - whole) * kSecondsPerDay);
  if (seconds >= 86400) {
    // Rounded up to the next midnight, which lies one day later in real time.
    seconds = 0;
    ++dayNumber;
    if (dayNumber > kMaxDay) return 0;
  }
  long year;
  int month, day;
  CivilFromDay(dayNumber, &year, &month, &day);
  time->wYear = static_cast<WORD>(year);
  time->wMonth = static_cast<WORD>(month);
  time->wDay = static_cast<WORD>(day);
  time->wDayOfWeek = static_cast<WORD>(((dayNumber % 7) + 7 + 6) % 7);   // day 0 was a Saturday
  time->wHour = static_cast<WORD>(seconds / 3600);
  time->wMinute = static_cast<WORD>(seconds / 60 % 60);
  time->wSecond = static_cast<WORD>(seconds % 60);
  time->wMilliseconds = 0;
  return 1;
}
