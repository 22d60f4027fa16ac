// The category chooser: one tap on a row sets the category filter, or moves
// a task to that category.
#include "dialogs/dialogs.h"

#include "core/category_table.h"
#include "core/filters.h"
#include "core/task_list.h"
#include "core/task_list_view.h"
#include "core/ids.h"
#include "store/task_actions.h"

static const WCHAR AllCategoriesRow[] = TEXT("- All categories -");
static const WCHAR NoCategoryRow[] = TEXT("- No category -");

static LONG moveOid;   // 0 in filter mode
static HWND categoriesWindow;
static HWND categoryList;
static WNDPROC categoryListDefaultProc;

// Adds a row per table entry and preselects the current filter's row.
static void FillCategoryList(bool moveMode) {
  for (int i = 0; i < categoryCount; i++) {
    LPCWSTR entry = CategoryTable[i];
    if (entry[0] == 0) {
      if (!moveMode) SendMessageW(categoryList, LB_ADDSTRING, 0, (LPARAM)AllCategoriesRow);
    } else if (entry[0] == NoCategory) {
      SendMessageW(categoryList, LB_ADDSTRING, 0, (LPARAM)NoCategoryRow);
    } else {
      SendMessageW(categoryList, LB_ADDSTRING, 0, (LPARAM)entry);
    }
  }
  LPCWSTR shown = categoryFilter;
  if (categoryFilter[0] == 0) shown = AllCategoriesRow;
  else if (categoryFilter[0] == NoCategory) shown = NoCategoryRow;
  LRESULT found = SendMessageW(categoryList, LB_FINDSTRINGEXACT, 0, (LPARAM)shown);
  SendMessageW(categoryList, LB_SETCURSEL, found, 0);
}

// A tap on a row applies it at once. A tap on the scroll bar (right of the
// rows) only scrolls, and the rows in view are those from the top index on.
static LRESULT CALLBACK CategoryListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN) {
    LRESULT rows = SendMessageW(hwnd, LB_GETCOUNT, 0, 0);
    LRESULT rowHeight = SendMessageW(hwnd, LB_GETITEMHEIGHT, 0, 0);
    LRESULT top = SendMessageW(hwnd, LB_GETTOPINDEX, 0, 0);
    RECT rowsArea;
    GetClientRect(hwnd, &rowsArea);
    CallWindowProcW(categoryListDefaultProc, hwnd, message, wParam, lParam);
    int x = (short)LOWORD(lParam);
    int y = HIWORD(lParam);
    if (x < rowsArea.right && (rows - top) * rowHeight >= y)
      SendMessageW(categoriesWindow, WM_COMMAND, IDOK, 0);
    return 0;
  }
  return CallWindowProcW(categoryListDefaultProc, hwnd, message, wParam, lParam);
}

static void ApplyCategoryRow(HWND hwnd) {
  int row = (int)SendMessageW(categoryList, LB_GETCURSEL, 0, 0);
  bool keepRow = false;
  if (moveOid != 0) {
    // No row chosen: the task keeps its categories.
    if (row == LB_ERR) {
      EndDialog(hwnd, IDCANCEL);
      return;
    }
    WCHAR categories[TextUnits];
    categories[0] = 0;
    if (row != 0) SendMessageW(categoryList, LB_GETTEXT, row, (LPARAM)categories);
    // Refused by the store: the chooser stays open, to retry or cancel.
    if (!SetTaskCategories(moveOid, categories)) return;
    keepRow = lstrcmpW(categories, categoryFilter) != 0;
  } else if (row == 0) {
    categoryFilter[0] = 0;
  } else if (row == 1) {
    categoryFilter[0] = NoCategory;
    categoryFilter[1] = 0;
  } else {
    SendMessageW(categoryList, LB_GETTEXT, row, (LPARAM)categoryFilter);
  }
  RebuildTaskList(moveOid, keepRow);
  UpdateStatusPanes(0);
  EndDialog(hwnd, IDOK);
}

INT_PTR CALLBACK CategoriesDialog(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      InitFullScreenDialog(hwnd);
      RECT main;
      GetWindowRect(mainWindow, &main);
      categoriesWindow = hwnd;
      categoryList = GetWindow(hwnd, GW_CHILD);
      int width = (main.right - main.left) + 2;
      int height = (main.bottom - main.top) + 1;
      MoveWindow(hwnd, -1, main.top, width, height, FALSE);
      // The list fills what lies below the dialog's title, so that its last
      // rows and the end of its scroll bar are on the screen.
      RECT inside;
      GetClientRect(hwnd, &inside);
      MoveWindow(categoryList, 0, 0, inside.right, inside.bottom, FALSE);
      LRESULT rowHeight = SendMessageW(categoryList, LB_GETITEMHEIGHT, 0, 0);
      SendMessageW(categoryList, LB_SETITEMHEIGHT, 0, rowHeight + 2);
      moveOid = (LONG)lParam;
      FillCategoryList(moveOid != 0);
      categoryListDefaultProc = (WNDPROC)SetWindowLongW(categoryList, GWL_WNDPROC, (LONG_PTR)CategoryListProc);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        ApplyCategoryRow(hwnd);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(hwnd, IDCANCEL);
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}
