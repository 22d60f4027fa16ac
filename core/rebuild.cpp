/*
 * Reads the Tasks folder through the store and refills the list box, the counts and the category
 * table in one pass. RebuildTaskList sorts the items and resets the shared results, then
 * ListImportance fetches one importance group at a time and ListTask handles each task in it. The
 * filters decide only which tasks get a row; counts and categories are taken before they are
 * applied. The category table is sorted and the selection set after the last task has been read.
 */
#include <pimstore.h>

#include "core/category_table.h"
#include "core/dates.h"
#include "core/filters.h"
#include "core/program.h"
#include "core/task_list.h"
#include "core/task_list_view.h"

LONG ListedTasks[MaxListedTasks];
int listedCount;
int totalTasks;
int activeTasks;
int highPriorityTasks;
int selectedRow;

// Reads one task of importance `importance`: counts it, collects its
// categories and, when it passes the filters, appends its row. A property
// that cannot be read keeps its "none" value.
static void ListTask(ITask* task, LONG importance, DATE today, LONG selectOid, int* foundRow) {
  BSTR subject = nullptr;
  BSTR categories = nullptr;
  DATE startDate = NoDate;
  VARIANT_BOOL complete = VARIANT_FALSE;
  task->get_Subject(&subject);
  task->get_Categories(&categories);
  task->get_StartDate(&startDate);
  task->get_Complete(&complete);

  if (!complete) {
    ++activeTasks;
    if (importance == olImportanceHigh) ++highPriorityTasks;
  }
  // Runs before the filter tests, so the table also offers the categories of tasks that are hidden
  // now.
  CollectCategories(categories);

  // The row limit is tested here and does not end the loop: past 1000 rows, tasks are still
  // counted and their categories collected.
  if (CategoryMatches(categories) && DateMatches(startDate, today) && TextMatches(subject) &&
      StatusMatches(complete != VARIANT_FALSE) && listedCount < MaxListedTasks) {
    LONG oid = 0;
    // Starts as the group's importance, which stays if the property cannot be read.
    LONG rowImportance = importance;
    DATE dueDate = NoDate;
    VARIANT_BOOL recurring = VARIANT_FALSE;
    task->get_Oid(&oid);
    task->get_Importance(&rowImportance);
    task->get_DueDate(&dueDate);
    task->get_IsRecurring(&recurring);
    // The longest text just fits: a 3-unit prefix, four markers of 4 units and 65 of the subject
    // make 84, which is RowChars.
    WCHAR text[RowChars + 1];
    BuildRowText(text, rowImportance, dueDate, startDate, recurring != VARIANT_FALSE, complete != VARIANT_FALSE,
                 subject, today);
    int row = AppendTaskRow(text);
    SetTaskRowOid(row, oid);
    if (oid == selectOid) *foundRow = row;
    // The rows were cleared and are appended in step with this array, so entry k belongs to row k.
    ListedTasks[listedCount] = oid;
    ++listedCount;
  }
  SysFreeString(subject);
  SysFreeString(categories);
}

// Lists every task of one importance, in the subject order of items.
static void ListImportance(IPOutlookItemCollection* items, LONG importance, DATE today, LONG selectOid,
                           int* foundRow) {
  WCHAR query[] = u"[Importance] = 0";
  // Overwrites the final 0 with the importance digit, so 2 gives "[Importance] = 2"; this works
  // for one digit only.
  query[lstrlenW(query) - 1] = static_cast<WCHAR>(u'0' + importance);
  IPOutlookItemCollection* group = nullptr;
  if (items->Restrict(query, &group) != S_OK || !group) return;
  int count = 0;
  group->get_Count(&count);
  // The store's collections count from 1.
  for (int i = 1; i <= count; ++i) {
    IDispatch* item = nullptr;
    if (group->Item(i, &item) != S_OK || !item) continue;
    ITask* task = static_cast<ITask*>(item);
    ListTask(task, importance, today, selectOid, foundRow);
    task->Release();
  }
  group->Release();
}

void RebuildTaskList(LONG selectOid, bool keepRow) {
  DATE today = ComputeToday();

  // A folder or collection that cannot be had lists as empty.
  IFolder* folder = nullptr;
  IPOutlookItemCollection* items = nullptr;
  if (taskStore && taskStore->GetDefaultFolder(olFolderTasks, &folder) == S_OK && folder)
    folder->get_Items(&items);
  totalTasks = 0;
  if (items) items->get_Count(&totalTasks);
  activeTasks = 0;
  highPriorityTasks = 0;
  // Sorted before the groups are taken from items, since nothing sorts the groups themselves.
  if (items) items->Sort(u"[Subject]", VARIANT_FALSE);

  ClearTaskRows();
  listedCount = 0;
  // Keeps the two fixed entries; the next name collected finds the count changed and makes the
  // index again.
  categoryCount = 2;
  int foundRow = 0;
  if (items) {
    for (LONG importance = olImportanceHigh; importance >= olImportanceLow; --importance)
      ListImportance(items, importance, today, selectOid, &foundRow);
    items->Release();
  }
  if (folder) folder->Release();
  SortCategoryTable();

  // foundRow is still 0 when no row carried selectOid. With 5 rows, a kept row 5 becomes 4; with
  // no rows the result is -1, which clears the selection.
  int row = keepRow ? selectedRow : foundRow;
  if (row > listedCount - 1) row = listedCount - 1;
  SelectTaskRow(row);
  selectedRow = row;
}
