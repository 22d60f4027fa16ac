/*
 * Stores a new filter value, then has the list rebuilt and the matching caption rewritten. The
 * value has to be stored first, because the rebuild and the captions read the filter variables and
 * are not handed the value.
 */
#include "core/category_table.h"
#include "core/filters.h"
#include "core/task_list.h"

// The next value of a filter that cycles through 0, 1, 2.
static int NextFilterValue(int current, signed char v) {
  // With -1, 2 becomes 3 and wraps to 0; an explicit value above 2 ends as 0 too.
  int value = v == -1 ? current + 1 : v;
  return value > 2 ? 0 : value;
}

void SetStatusFilter(signed char v) {
  statusFilter = NextFilterValue(statusFilter, v);
  RebuildTaskList(-1, false);
  UpdateStatusPanes(1);
}

void SetDateFilter(signed char v) {
  dateFilter = NextFilterValue(dateFilter, v);
  RebuildTaskList(-1, false);
  UpdateStatusPanes(2);
}

void StepCategoryFilter(signed char delta) {
  // An empty filter equals entry 0, so a step of -1 from there gives -1 and wraps to the last used
  // entry.
  int index = 0;
  while (index < categoryCount && lstrcmpW(CategoryTable[index], categoryFilter) != 0) ++index;
  // A filter whose category has gone from the table has no neighbours.
  if (index == categoryCount) return;
  index += delta;
  if (index < 0) index = categoryCount - 1;
  if (index > categoryCount - 1) index = 0;
  // Copied before the rebuild, which refills and sorts the table again, so that index may then
  // stand for another name.
  lstrcpyW(categoryFilter, CategoryTable[index]);
  RebuildTaskList(-1, false);
  UpdateStatusPanes(0);
}

void ResetFilters() {
  categoryFilter[0] = 0;
  textFilter[0] = 0;
  // These are not the starting values: the program starts with StatusActive and DateCurrent.
  statusFilter = StatusAll;
  dateFilter = DateAll;
  UpdateStatusPanes(-1);
  RebuildTaskList(-1, false);
}
