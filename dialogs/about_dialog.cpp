// The product's name, version and terms.
#include "dialogs/dialogs.h"

#include <aygshell.h>

INT_PTR CALLBACK AboutDialog(HWND hwnd, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      SHINITDLGINFO shell;
      shell.dwMask = SHIDIM_FLAGS;
      shell.hDlg = hwnd;
      shell.dwFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN;
      SHInitDialog(&shell);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(hwnd, LOWORD(wParam));
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}
