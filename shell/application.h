// The application shell: start-up, the main window with its menu bar, task
// list and status bar, and the routing of commands, keys and taps.
#pragma once
#include <aygshell.h>
#include <windows.h>

#include "core/program.h"

extern HWND menuBar;                   // 0 when making the menu bar failed
extern SHACTIVATEINFO activateInfo;    // maintained by the shell's activation handling
extern WNDPROC taskListDefaultProc;    // the list box's own procedure
extern WNDPROC statusBarDefaultProc;   // the status bar's own procedure

int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nCmdShow);

// 1 when the main window was created and shown; 0 when another instance runs
// (it has been brought forward) or the window could not be made.
int StartMainWindow(HINSTANCE hInstance, int nCmdShow);
void RegisterMainWindowClass(HINSTANCE hInstance, LPCWSTR className);

LRESULT CALLBACK MainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
HWND CreateMenuBar(HWND parent);
// Create the control on their first call and place it on every call.
void LayoutStatusBar(HWND parent, int controlId, HINSTANCE instance, int paneCount);
void LayoutTaskList(HWND parent);

// The main window's WM_COMMAND and WM_HELP handling.
LRESULT HandleCommand(HWND hwnd, WPARAM wParam, LPARAM lParam);
void ShowHelp();

LRESULT CALLBACK TaskListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK StatusBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// point: x in the low 16 bits, y in the high 16 bits, in the task list's
// client coordinates. True when a tap-and-hold was recognised.
bool ShowContextMenu(LPARAM point);
