// The handheld's shell around the program: the taskbar along the top of the
// screen. Started once per device process on the UI thread, before the
// program's entry runs.
//
// The taskbar shows the title of the window in front on this process's
// screen, its active window (the foreground window while the process is in
// front); the title is also the taskbar's own window text. When that window
// is a dialog that asked for it (SHInitDialog with SHIDIF_DONEBUTTON, or
// WS_EX_CAPTIONOKBTN), an ok button at its right posts it WM_COMMAND(IDOK).
// The button is listed through TB_BUTTONCOUNT, TB_GETBUTTON and
// TB_GETITEMRECT like a menu bar's.
#pragma once
#include <windows.h>

namespace tivvel::shell {

// Creates the taskbar; does nothing when it exists.
void StartShell();
// The taskbar window, or null before StartShell.
HWND Taskbar();
// Presses the taskbar's ok button (what `tivvel-spy ok` does): posts
// WM_COMMAND(IDOK) to the foreground dialog that asked for it. False when no
// ok button is shown.
bool PressOkButton();

}  // namespace tivvel::shell
