// Taps on the status bar: each quarter of its width changes one filter.
#include "shell/application.h"

#include "core/filters.h"
#include "core/task_list_view.h"
#include "dialogs/dialogs.h"
#include "core/ids.h"

// Turns a tap into the filter change or dialog for the quarter it falls in; other messages go on
// to the control's own procedure. Quarters round down: a bar 242 wide gives 60, so x up to 60 is
// the first, up to 120 the second, up to 180 the third, and the rest the last.
LRESULT CALLBACK StatusBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN) {
    int x = LOWORD(lParam);
    RECT client;
    GetClientRect(hwnd, &client);
    int quarter = (client.right - client.left) / 4;
    if (x <= quarter)
      RunDialog(IDD_CATEGORIES, mainWindow, CategoriesDialog, 0);
    else if (x <= 2 * quarter)
      SetStatusFilter(-1);
    else if (x <= 3 * quarter)
      SetDateFilter(-1);
    else
      RunDialog(IDD_FILTER, mainWindow, FilterDialog, 0);
    return 0;
  }
  return CallWindowProcW(statusBarDefaultProc, hwnd, message, wParam, lParam);
}
