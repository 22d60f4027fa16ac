// Tasks in todo.txt's format (one task a line, as todo.txt-cli writes them).
//
// Read: "x" starts a done task, followed by the day it was done; (A) is high,
// (B) normal, (C) and below low; a creation day is passed over; +project and
// @context words become categories and due:YYYY-MM-DD the due day, t:YYYY-MM-DD
// (the threshold) the start day, rec:d, w, m or y (rec:1d...) the recurrence;
// those words leave the subject. Blank lines are no tasks.
// Written: the same, with categories as +words (spaces as underscores) and
// a normal task without a priority; a note has no place and is left out. A
// text todo.txt would misread (beginning with x, a priority or a day) or a
// blank line gets a creation day (the day of writing) before it.
#pragma once
#include <string>
#include <vector>
#include "imported_tasks.h"

namespace tool {

// False with *error ("line 4: due:2024-02-30 is not a date") when a line
// cannot be read; nothing is imported then.
bool ParseTodoTxt(const std::string& text, ImportedTasks* imported, std::string* error);

// The tasks as todo.txt lines; *notesLeftOut counts the notes not written.
std::string ExportTodoTxt(const std::vector<pim::FullTask>& tasks, int* notesLeftOut);

}  // namespace tool
