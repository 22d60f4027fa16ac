// Tasks from Taskwarrior's "task export" (a JSON array of task objects).
//
// description is the subject; status pending or waiting is open, completed
// complete (on the local day of "end"), deleted is skipped; priority H, M, L
// is high, normal, low; project and tags are the categories; due is the due
// day and scheduled (else wait) the start day, each the local day of its UTC
// moment; annotations make the note, one "YYYY-MM-DD text" line each. A
// recurring task's template is skipped and its pending occurrence (the
// earliest, when there are several) carries the recurrence, where it is
// daily, weekly, monthly or yearly. The uuid is the task's UID.
#pragma once
#include <string>
#include "imported_tasks.h"

namespace tool {

// False with *error ("task 3: due is not a date") when text is not such an
// export; nothing is imported then.
bool ParseTaskwarrior(const std::string& text, ImportedTasks* imported, std::string* error);

}  // namespace tool
