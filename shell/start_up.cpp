// The program's entry: one instance per device, the main window, the loop.
#include "shell/application.h"

#include "core/category_table.h"
#include "core/task_list_view.h"
#include "core/ids.h"

// Lets one instance run at a time and drives it. StartMainWindow either hands over to a window
// already running, which ends this start at once, or makes the main window, and the loop then
// feeds it messages until WM_QUIT. The category table is seeded first, since creating the window
// already fills the task list.
int WinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR, int nCmdShow) {
  SeedCategoryTable();
  if (!StartMainWindow(hInstance, nCmdShow)) return 0;
  HACCEL keys = LoadAcceleratorsW(hInstance, MAKEINTRESOURCE(IDA_KEYS));
  MSG msg;
  while (GetMessageW(&msg, NULL, 0, 0)) {
    // The table applies to every message of the thread; its commands go to
    // the main window.
    if (TranslateAcceleratorW(mainWindow, keys, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return (int)msg.wParam;
}

int StartMainWindow(HINSTANCE hInstance, int nCmdShow) {
  appInstance = hInstance;
  WCHAR className[75];
  WCHAR title[75];
  LoadStringW(hInstance, IDS_CLASS, className, 75);
  LoadStringW(hInstance, IDS_TITLE, title, 75);

  HWND running = FindWindowW(className, title);
  if (running) {
    // Started again while in front: step to the next category.
    if (running == GetForegroundWindow()) SendMessageW(running, WM_COMMAND, IDM_NEXTCATEGORY, 0);
    // The low bit set in the handle asks Windows CE to bring forward the windows this one owns
    // too, such as an open dialog.
    SetForegroundWindow((HWND)((ULONG_PTR)running | 1));
    return 0;
  }

  RegisterMainWindowClass(hInstance, className);
  HWND hwnd = CreateWindowExW(0, className, title, WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, NULL, NULL, hInstance, NULL);
  if (!hwnd) return 0;

  // WM_CREATE has already run inside CreateWindowExW, so menuBar is set. The window gives up the
  // bar's height at its bottom: 268 high with a bar of 26 becomes 242. The controls stay where
  // they are, as their first layout allowed for this.
  if (menuBar) {
    RECT window;
    RECT bar;
    GetWindowRect(hwnd, &window);
    GetWindowRect(menuBar, &bar);
    window.bottom -= bar.bottom - bar.top;
    MoveWindow(hwnd, window.left, window.top, window.right - window.left, window.bottom - window.top, FALSE);
  }
  ShowWindow(hwnd, nCmdShow);
  UpdateWindow(hwnd);
  return 1;
}

void RegisterMainWindowClass(HINSTANCE hInstance, LPCWSTR className) {
  // Not zeroed, so each field must be set below.
  WNDCLASSW wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = MainWindowProc;
  wc.cbClsExtra = 0;
  wc.cbWndExtra = 0;
  wc.hInstance = hInstance;
  wc.hIcon = LoadIconW(hInstance, MAKEINTRESOURCE(IDI_TIVVEL));
  wc.hCursor = NULL;
  wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
  wc.lpszMenuName = NULL;
  wc.lpszClassName = className;
  // A failure here shows up as a null window from CreateWindowExW.
  RegisterClassW(&wc);
}
