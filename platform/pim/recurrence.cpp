#include "pim/recurrence.h"
#include <libical/ical.h>
#include <cstdio>
#include <cstdlib>
#include <memory>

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

// Moves the lead date to next, the other by as much.
void MoveTo(DATE next, DATE* lead, DATE* other) {
  DATE shift = next - *lead;
  *lead = next;
  if (*other != NO_DATE) *other += shift;
}

// How far the iterator looks for the next occurrence: a rule that matches no
// day (BYMONTHDAY=31 in February) must not keep it going.
constexpr int kMostSteps = 100000;

// A DATE value as libical reads one: the iterator runs a day made field by
// field from icaltime_null_date wrongly (the same day over and over).
icaltimetype IcalDay(DATE day) {
  SYSTEMTIME t{};
  VariantTimeToSystemTime(day, &t);
  char text[16];
  std::snprintf(text, sizeof text, "%04u%02u%02u", t.wYear, t.wMonth, t.wDay);
  return icaltime_from_string(text);
}

bool DayOf(const icaltimetype& time, DATE* day) {
  SYSTEMTIME t{};
  t.wYear = static_cast<WORD>(time.year);
  t.wMonth = static_cast<WORD>(time.month);
  t.wDay = static_cast<WORD>(time.day);
  return time.year >= 100 && time.year <= 9999 && SystemTimeToVariantTime(&t, day);
}

struct IteratorFree {
  void operator()(icalrecur_iterator* i) const { icalrecur_iterator_free(i); }
};

// The first day after the series' day `from` that rule gives, the series
// beginning on `from`; false when there is none.
bool NextByRule(const icalrecurrencetype& rule, DATE from, DATE* next) {
  icaltimetype first = IcalDay(from);
  std::unique_ptr<icalrecur_iterator, IteratorFree> it(icalrecur_iterator_new(rule, first));
  if (!it) return false;
  for (int step = 0; step < kMostSteps; ++step) {
    icaltimetype occurrence = icalrecur_iterator_next(it.get());
    if (icaltime_is_null_time(occurrence)) return false;
    if (icaltime_compare_date_only(occurrence, first) > 0) return DayOf(occurrence, next);
  }
  return false;
}

bool ParseRule(std::string_view text, icalrecurrencetype* rule) {
  if (text.empty()) return false;
  *rule = icalrecurrencetype_from_string(std::string(text).c_str());
  icalerror_clear_errno();
  return rule->freq != ICAL_NO_RECURRENCE;
}

bool AdvanceByRule(std::string* text, DATE* start, DATE* due) {
  icalrecurrencetype rule;
  if (!ParseRule(*text, &rule)) return false;
  DATE* lead = *start != NO_DATE ? start : due;
  DATE next;
  if (*lead != NO_DATE) {
    if (!NextByRule(rule, *lead, &next)) return false;
    MoveTo(next, lead, lead == start ? due : start);
  } else if (rule.count == 1) {
    return false;   // no day to go by: only COUNT can end it
  }
  if (rule.count > 0) {
    --rule.count;
    char* written = icalrecurrencetype_as_string_r(&rule);
    if (!written) return false;
    *text = written;
    std::free(written);
  }
  return true;
}

}  // namespace

bool AdvanceToNextOccurrence(LONG recurrence, std::string* rule, DATE* start, DATE* due) {
  if (!rule->empty()) return AdvanceByRule(rule, start, due);
  DATE* lead = *due != NO_DATE ? due : start;
  if (*lead == NO_DATE) return true;
  MoveTo(Step(recurrence, *lead), lead, lead == due ? start : due);
  return true;
}

bool RuleRecurrence(std::string_view text, LONG* recurrence) {
  icalrecurrencetype rule;
  if (!ParseRule(text, &rule)) return false;
  switch (rule.freq) {
    case ICAL_WEEKLY_RECURRENCE: *recurrence = olRecursWeekly; return true;
    case ICAL_MONTHLY_RECURRENCE: *recurrence = olRecursMonthly; return true;
    case ICAL_YEARLY_RECURRENCE: *recurrence = olRecursYearly; return true;
    default: *recurrence = olRecursDaily; return true;
  }
}

}  // namespace pim
