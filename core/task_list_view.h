// TaskListView: what the task list core writes through, the task list box
// and the status bar of the main window.
//
// The main window's creation stores the three handles before anything here
// is called. Rows are never sorted by the list box, so row k holds entry k of
// ListedTasks.
#pragma once
#include <windows.h>

extern HWND mainWindow;   // owner of the confirmations; the window logged on to the store
extern HWND taskList;     // LISTBOX, control id 4; each row's item data is its task's oid
extern HWND statusBar;    // msctls_statusbar32, control id 105; panes 0-3 show the filters

void ClearTaskRows();
int AppendTaskRow(LPCWSTR text);           // index of the new row, always the last
void SetTaskRowOid(int row, LONG oid);
void SelectTaskRow(int row);               // -1: no row selected
int GetSelectedTaskRow();                  // -1 when no row is selected
LONG GetTaskRowOid(int row);               // -1 for an index that names no row
BOOL GetTaskRowRect(int row, RECT* rect);  // in the list's client coordinates
void SetStatusPaneText(int pane, LPCWSTR text);

// The oid of the selected row, -1 when no row is selected.
LONG SelectedOid();
