// FilterState: the four filters that decide which tasks get a row, their tests on one
// task, the operations that change them, and their status pane captions.
//
// All four live as long as the process and start at zero: all categories,
// incomplete tasks, current tasks, no text. categoryFilter is empty (all
// categories), the one-character text U+0001 (no category) or a category
// name; it and textFilter hold at most TextChars characters.
#pragma once
#include <objbase.h>
#include "core/text.h"

const int StatusActive = 0;
const int StatusCompleted = 1;
const int StatusAll = 2;

const int DateCurrent = 0;
const int DateFuture = 1;
const int DateAll = 2;

extern WCHAR categoryFilter[TextUnits];
extern int statusFilter;
extern int dateFilter;
extern WCHAR textFilter[TextUnits];

// True when categoryFilter names a category (neither all nor none); new tasks
// then get it as their category list.
bool FilterNamesCategory();

// The tests on one task, applied by the rebuild in this order. A null text
// counts as empty.
bool CategoryMatches(LPCWSTR list);             // the task's category list
bool DateMatches(DATE startDate, DATE today);    // NoDate: no start date
bool TextMatches(LPCWSTR subject);
bool StatusMatches(bool complete);

// v -1 cycles to the next value, 0 to 2 sets it; then the list is rebuilt
// and the filter's pane rewritten.
void SetStatusFilter(signed char v);
void SetDateFilter(signed char v);

// Moves categoryFilter to the next (+1) or previous (-1) entry of the
// category table, wrapping round, rebuilds and rewrites pane 0. Does nothing
// at all when the filter is not in the table.
void StepCategoryFilter(signed char delta);

// Show all: every category, status, date and no text; panes, then rebuild.
void ResetFilters();

// Writes the caption of pane 0 to 3, or of all four for -1; other values
// write nothing.
void UpdateStatusPanes(int pane);
