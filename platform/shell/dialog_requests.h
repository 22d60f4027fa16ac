// What windows asked of the shell through SHInitDialog (aygshell.h): the
// SHIDIF_ flags, kept by the shell per window and forgotten once the window
// is gone. UI thread.
#pragma once
#include <windows.h>

namespace tivvel::shell {

// The SHIDIF_ flags hwnd asked for; 0 when it asked nothing.
DWORD DialogRequests(HWND hwnd);

// Whether the taskbar shows its ok button while hwnd is in front: it asked
// for the Done button, or it has WS_EX_CAPTIONOKBTN.
bool WantsOkButton(HWND hwnd);

// The screen area a full-screen dialog fills: from the taskbar's bottom to
// the bottom of the screen, or to the top of a shown menu bar it owns.
RECT FullScreenDialogArea(HWND dialog);

}  // namespace tivvel::shell
