// The dates of a recurring task's next occurrence, by its period or by its
// whole RRULE.
#pragma once
#include <string>
#include <string_view>
#include "pimstore.h"

namespace pim {

// Moves start and due (whole days, NO_DATE for none) to the task's next
// occurrence; false when it has none left, and then nothing moves.
// - Without a rule, one period on: the due date leads (the start keeps its
//   distance to it); a month or year step that lands past the month's end
//   stops at its last day. Neither date set: nothing moves.
// - By rule (an RRULE value, through libical's recurrence iterator), the
//   first occurrence after the one at hand, the series beginning on the
//   start day (the due day when there is none) and the other date keeping its
//   distance. A rule with COUNT comes back counting one fewer, the done
//   occurrence no longer among them; a rule whose COUNT or UNTIL is used up
//   has no next occurrence.
bool AdvanceToNextOccurrence(LONG recurrence, std::string* rule, DATE* start, DATE* due);

// Whether rule is an RRULE value libical reads; *recurrence the type of its
// frequency (olRecursDaily for HOURLY and finer).
bool RuleRecurrence(std::string_view rule, LONG* recurrence);

}  // namespace pim
