// The editable fields of one task, as the store keeps them.
#pragma once
#include <string>
#include "pimstore.h"

namespace pim {

struct TaskFields {
  std::u16string subject;
  LONG importance = olImportanceNormal;   // 0 low, 1 normal, 2 high
  bool complete = false;
  DATE start = NO_DATE;                   // whole days, NO_DATE for none
  DATE due = NO_DATE;
  LONG recurrence = olRecursNone;         // OlRecurrenceType
  std::u16string categories;              // "a, b": names separated by commas
  std::u16string note;
  // An RRULE value (RFC 5545) when the task recurs by more than a period
  // (INTERVAL, COUNT, UNTIL, BYDAY...); recurrence is then its frequency's
  // type (DAILY for a finer one), so the task reads as recurring. Written
  // together with recurrence.
  std::string rule;

  bool operator==(const TaskFields&) const = default;
};

}  // namespace pim
