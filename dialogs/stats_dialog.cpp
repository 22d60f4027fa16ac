// The counts of the last rebuild.
#include "dialogs/dialogs.h"

#include "core/category_table.h"
#include "core/task_list.h"
#include "core/ids.h"

static void ShowNumber(HWND hwnd, int id, int value) {
  // Ample for a 32-bit int: -2147483648 takes 11 units and the terminating zero.
  WCHAR text[20];
  swprintf(text, 20, TEXT("%d"), value);
  SetDlgItemTextW(hwnd, id, text);
}

INT_PTR CALLBACK StatsDialog(HWND hwnd, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      ShowNumber(hwnd, IDC_TOTALTASKS, totalTasks);
      ShowNumber(hwnd, IDC_ACTIVETASKS, activeTasks);
      ShowNumber(hwnd, IDC_LISTEDTASKS, listedCount);
      ShowNumber(hwnd, IDC_HIGHPRIORITY, highPriorityTasks);
      // The table's first two entries are the empty one and NoCategory, not real categories, so 7
      // entries show as 5.
      ShowNumber(hwnd, IDC_CATEGORYCOUNT, categoryCount - 2);
      return FALSE;
    case WM_COMMAND:
      return EndOnOkOrCancel(hwnd, wParam);
  }
  return FALSE;
}
