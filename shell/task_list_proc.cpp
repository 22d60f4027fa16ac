// The task list's own handling: typing starts a quick insert, a held tap
// opens the context menu.
#include "shell/application.h"

#include "core/task_list_view.h"
#include "dialogs/dialogs.h"
#include "core/ids.h"

LRESULT CALLBACK TaskListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CHAR:
      RunDialog(IDD_QUICKINSERT, taskList, QuickInsertDialog, (LPARAM)wParam);
      return 0;
    case WM_LBUTTONDOWN:
      // The list box selects the row under the stylus first.
      CallWindowProcW(taskListDefaultProc, hwnd, message, wParam, lParam);
      ShowContextMenu(lParam);
      return 0;
  }
  return CallWindowProcW(taskListDefaultProc, hwnd, message, wParam, lParam);
}

bool ShowContextMenu(LPARAM point) {
  SHRGINFO gesture;
  ZeroMemory(&gesture, sizeof gesture);
  gesture.cbSize = 20;
  gesture.hwndClient = taskList;
  gesture.ptDown.x = LOWORD(point);
  gesture.ptDown.y = HIWORD(point);
  gesture.dwFlags = SHRG_RETURNCMD;
  if (SHRecognizeGesture(&gesture) != GN_CONTEXTMENU) return false;

  HMENU menu = LoadMenuW(appInstance, MAKEINTRESOURCE(IDM_CONTEXT));
  HMENU popup = GetSubMenu(menu, 0);
  if (popup) {
    POINT at = gesture.ptDown;
    ClientToScreen(taskList, &at);
    TrackPopupMenuEx(popup, 0, at.x, at.y, mainWindow, NULL);
  }
  DestroyMenu(menu);
  return true;
}
