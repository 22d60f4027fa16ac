#include "core/dates.h"

#include <windows.h>

DATE ComputeToday() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  now.wHour = 0;
  now.wMinute = 0;
  now.wSecond = 0;
  now.wMilliseconds = 0;
  DATE today = 0;
  SystemTimeToVariantTime(&now, &today);
  return today;
}

// today is a midnight, so a date on today's day lies in [today, today + 1).
bool LiesAfterToday(DATE date, DATE today) { return date >= today + 1.0; }

bool LiesBeforeToday(DATE date, DATE today) { return date < today; }
