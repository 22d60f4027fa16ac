// The rebuild that turns the Tasks folder into list rows, counts, the
// category table and a selection, and what it leaves for others to read.
//
// RebuildTaskList is the one way to refresh the list. Its results stay as
// they are until the next call, except selectedRow, which also follows the
// user's selection. It does not write the status panes.
#pragma once
#include <objbase.h>
#include <windows.h>

const int MaxListedTasks = 1000;
const int RowChars = 84;   // the longest row text

extern LONG ListedTasks[MaxListedTasks];   // entry k: the oid of row k, below listedCount
extern int listedCount;
extern int totalTasks;          // items in the Tasks folder, as the store counts them
extern int activeTasks;         // incomplete tasks of importance 0-2, listed or not
extern int highPriorityTasks;   // incomplete tasks of importance 2, listed or not
extern int selectedRow;         // -1 when no row is selected
// totalTasks, activeTasks and highPriorityTasks are the TaskCounts of the Stats dialog.

// Refills the rows under the current filters, high, normal, low importance
// and by subject within each, at most MaxListedTasks of them. Then selects
// the row index in selectedRow when keepRow is true, else the row carrying
// selectOid (row 0 when none does; callers pass -1 or 0 for no task); the
// index is lowered to the last row, so an empty list selects nothing.
void RebuildTaskList(LONG selectOid, bool keepRow);

// The row text of one task, into text (RowChars + 1 units): importance
// prefix, the overdue, future, recurring and completed markers, and the
// first 65 characters of the subject.
void BuildRowText(LPWSTR text, LONG importance, DATE dueDate, DATE startDate, bool recurring, bool complete,
                  LPCWSTR subject, DATE today);
