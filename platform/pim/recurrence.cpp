#include "pim/recurrence.h"

namespace pim {

namespace {

int DaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

DATE AddMonths(DATE day, int months) {
  SYSTEMTIME t{};
  if (!VariantTimeToSystemTime(day, &t)) return day;
  int index = t.wYear * 12 + (t.wMonth - 1) + months;
  t.wYear = static_cast<WORD>(index / 12);
  t.wMonth = static_cast<WORD>(index % 12 + 1);
  if (t.wDay > DaysInMonth(t.wYear, t.wMonth)) t.wDay = static_cast<WORD>(DaysInMonth(t.wYear, t.wMonth));
  DATE result = day;
  SystemTimeToVariantTime(&t, &result);
  return result;
}

DATE Step(LONG recurrence, DATE day) {
  switch (recurrence) {
    case olRecursDaily: return day + 1;
    case olRecursWeekly: return day + 7;
    case olRecursMonthly: return AddMonths(day, 1);
    case olRecursYearly: return AddMonths(day, 12);
    default: return day;
  }
}

}  // namespace

void AdvanceToNextOccurrence(LONG recurrence, DATE* start, DATE* due) {
  DATE* lead = *due != NO_DATE ? due : start;
  if (*lead == NO_DATE) return;
  DATE next = Step(recurrence, *lead);
  DATE shift = next - *lead;
  *lead = next;
  DATE* other = lead == due ? start : due;
  if (*other != NO_DATE) *other += shift;
}

}  // namespace pim
