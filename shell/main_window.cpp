// The main window: its three children, their layout, its life cycle.
#include "shell/application.h"

#include <commctrl.h>
#include <windbase.h>

#include "core/filters.h"
#include "core/task_list.h"
#include "core/task_list_view.h"
#include "core/ids.h"
#include "store/task_store.h"

// Builds the main window's contents on WM_CREATE, keeps them placed, and passes commands and store
// changes to their handlers. The order of creation is fixed: the status bar's place depends on the
// menu bar's height, and the list's height on the status bar's. Both layout functions create their
// control on the first call and only place it on later ones, which a settings reset brings.
// WM_DESTROY disconnects the store and ends the message loop.
HWND menuBar;
SHACTIVATEINFO activateInfo;
WNDPROC taskListDefaultProc;
WNDPROC statusBarDefaultProc;

static const int MenuBarButtons = 9;
static LPCWSTR menuBarTooltips[MenuBarButtons];

static void CreateMainWindowContents(HWND hwnd) {
  // Set first, because this runs inside CreateWindowExW, before StartMainWindow has the handle,
  // and code called from here on may use mainWindow.
  mainWindow = hwnd;
  menuBar = CreateMenuBar(hwnd);
  ZeroMemory(&activateInfo, sizeof activateInfo);
  activateInfo.cbSize = 12;
  LayoutStatusBar(hwnd, IDC_STATUSBAR, appInstance, 4);
  LayoutTaskList(hwnd);
  ConnectTaskStore(hwnd);
  RebuildTaskList(-1, false);
  UpdateStatusPanes(-1);
  SetFocus(taskList);   // keys typed after start go to the list
}

LRESULT CALLBACK MainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      CreateMainWindowContents(hwnd);
      return 0;
    case WM_DESTROY:
      DisconnectTaskStore();
      DestroyWindow(menuBar);
      PostQuitMessage(0);
      return 0;
    case WM_ACTIVATE:
      SHHandleWMActivate(hwnd, wParam, lParam, &activateInfo, 0);
      return 0;
    case WM_SETTINGCHANGE:
      if (wParam == SETTINGCHANGE_RESET) {
        LayoutStatusBar(hwnd, IDC_STATUSBAR, appInstance, 4);
        LayoutTaskList(hwnd);
      }
      SHHandleWMSettingChange(hwnd, wParam, lParam, &activateInfo);
      return 0;
    case WM_COMMAND:
      return HandleCommand(hwnd, wParam, lParam);
    case WM_HELP:
      ShowHelp();
      return 0;
    // HandleStoreNotification may take further messages of these three kinds straight from the
    // queue, so not every notification passes through here. IsStoreNotification must list the same
    // three.
    case DB_CEOID_CREATED:
    case DB_CEOID_RECORD_DELETED:
    case DB_CEOID_CHANGED:
      HandleStoreNotification(message, wParam, lParam);
      return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND CreateMenuBar(HWND parent) {
  menuBarTooltips[0] = TEXT("");
  menuBarTooltips[1] = TEXT("New (ins, ctrl-n)");
  menuBarTooltips[2] = TEXT("Open (enter, double click)");
  menuBarTooltips[3] = TEXT("Delete (del)");
  menuBarTooltips[4] = TEXT("Completed (space)");
  menuBarTooltips[5] = TEXT("Raise priority (+)");
  menuBarTooltips[6] = TEXT("Lower priority (-)");
  menuBarTooltips[7] = TEXT("Move (change category) (ctrl-m)");
  menuBarTooltips[8] = TEXT("Rename (F2)");

  SHMENUBARINFO info;
  ZeroMemory(&info, sizeof info);
  info.cbSize = 36;
  info.hwndParent = parent;
  info.dwFlags = 0;
  info.nToolBarId = IDR_MENUBAR;
  info.hInstRes = appInstance;
  info.nBmpId = IDB_BUTTONS;
  info.cBmpImages = 9;
  info.clrBk = 0;
  if (!SHCreateMenuBar(&info)) return NULL;
  SendMessageW(info.hwndMB, TB_SETTOOLTIPS, MenuBarButtons, (LPARAM)menuBarTooltips);
  return info.hwndMB;
}

void LayoutStatusBar(HWND parent, int controlId, HINSTANCE instance, int paneCount) {
  RECT client;
  RECT bar = {0, 0, 0, 0};   // no menu bar: counted as 0 high
  GetClientRect(parent, &client);
  GetClientRect(menuBar, &bar);
  int offset;
  if (!statusBar) {
    // CCS_NOPARENTALIGN keeps the control from moving itself to the parent's edge, so the position
    // set below holds.
    statusBar = CreateWindowExW(0, STATUSCLASSNAMEW, TEXT(""), WS_CHILD | CCS_NOPARENTALIGN, 0, 0, 0, 0, parent,
                                (HMENU)(INT_PTR)controlId, instance, NULL);
    statusBarDefaultProc = (WNDPROC)SetWindowLongW(statusBar, GWL_WNDPROC, (LONG_PTR)StatusBarProc);
    // The first call comes before StartMainWindow shortens the window by the menu bar's height, so
    // that height is taken off here. With a client area 268 high and a bar of 26, the top is 268 -
    // 47 = 221; once the area is 242, a later call gives 242 - 19 = 223.
    offset = (bar.bottom - bar.top) + 21;
  } else {
    offset = 19;
  }
  const int MaxPanes = 16;
  INT edges[MaxPanes];
  // edges has room for 16 panes, and a count of 0 would break the division. The control then
  // exists but is neither divided nor placed.
  if (paneCount < 1 || paneCount > MaxPanes) return;
  int width = (client.right - client.left + 2) / paneCount;
  // SB_SETPARTS takes right edges. A client area 240 wide with 4 panes gives width 242 / 4 = 60
  // and edges 62, 122, 182 and 242, the last being the bar's full width.
  for (int i = 0; i < paneCount; i++) edges[i] = width + 2 + i * width;
  SendMessageW(statusBar, SB_SETPARTS, paneCount, (LPARAM)edges);
  SetWindowPos(statusBar, HWND_BOTTOM, client.left - 1, client.bottom - offset, client.right - client.left + 2, 20,
               SWP_SHOWWINDOW);
}

void LayoutTaskList(HWND parent) {
  RECT window;
  RECT status;
  GetWindowRect(parent, &window);
  // LayoutStatusBar must have run before, or status is never filled.
  GetWindowRect(statusBar, &status);
  int correction;
  if (!taskList) {
    taskList = CreateWindowExW(0, TEXT("LISTBOX"), TEXT(""),
                               WS_CHILD | WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY, 0, 0, 0, 0,
                               parent, (HMENU)IDC_TASKLIST, appInstance, NULL);
    taskListDefaultProc = (WNDPROC)SetWindowLongW(taskList, GWL_WNDPROC, (LONG_PTR)TaskListProc);
    LRESULT height = SendMessageW(taskList, LB_GETITEMHEIGHT, 0, 0);
    // Done only at creation, so that repeated layouts do not make the rows ever taller.
    SendMessageW(taskList, LB_SETITEMHEIGHT, 0, height + 2);
    // The window still has its full height on the first call. A window 268 high with a status bar
    // of 20 gives 268 - 20 - 22 = 226; shortened by a menu bar of 26, the other branch gives 242 -
    // 20 + 4 = 226 as well.
    correction = 22;
  } else {
    correction = -4;
  }
  SetWindowPos(taskList, HWND_TOP, -1, 0, (window.right - window.left) + 2,
               (window.bottom - window.top) - (status.bottom - status.top) - correction, SWP_SHOWWINDOW);
}
