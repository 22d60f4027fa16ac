/*
 * Wraps the list box and status bar messages in typed calls, all sent synchronously to the handles
 * kept here.
 */
#include "core/task_list_view.h"

#include <commctrl.h>

HWND mainWindow;
HWND taskList;
HWND statusBar;

// Drops each row's item data along with its text.
void ClearTaskRows() { SendMessageW(taskList, LB_RESETCONTENT, 0, 0); }

int AppendTaskRow(LPCWSTR text) {
  return static_cast<int>(SendMessageW(taskList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
}

void SetTaskRowOid(int row, LONG oid) { SendMessageW(taskList, LB_SETITEMDATA, row, oid); }

// LB_SETCURSEL with -1 removes the selection, which is how an empty list ends up.
void SelectTaskRow(int row) { SendMessageW(taskList, LB_SETCURSEL, row, 0); }

int GetSelectedTaskRow() { return static_cast<int>(SendMessageW(taskList, LB_GETCURSEL, 0, 0)); }

LONG GetTaskRowOid(int row) { return static_cast<LONG>(SendMessageW(taskList, LB_GETITEMDATA, row, 0)); }

BOOL GetTaskRowRect(int row, RECT* rect) {
  return SendMessageW(taskList, LB_GETITEMRECT, row, reinterpret_cast<LPARAM>(rect)) != LB_ERR;
}

void SetStatusPaneText(int pane, LPCWSTR text) {
  SendMessageW(statusBar, SB_SETTEXTW, pane, reinterpret_cast<LPARAM>(text));
}

// With no selection the row is LB_ERR (-1); asking for that row's data fails with -1 again, so no
// separate test is needed.
LONG SelectedOid() { return GetTaskRowOid(GetSelectedTaskRow()); }
