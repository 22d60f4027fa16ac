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

  bool operator==(const TaskFields&) const = default;
};

}  // namespace pim
