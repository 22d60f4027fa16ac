// The dates of a recurring task's next occurrence.
#pragma once
#include "pimstore.h"

namespace pim {

// Moves start and due (whole days, NO_DATE for none) one period on. The due
// date leads (the start keeps its distance to it); a month or year step that
// lands past the month's end stops at its last day. Neither date set: nothing
// moves.
void AdvanceToNextOccurrence(LONG recurrence, DATE* start, DATE* due);

}  // namespace pim
