// The product's name, version and terms.
#include "dialogs/dialogs.h"

INT_PTR CALLBACK AboutDialog(HWND hwnd, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      InitFullScreenDialog(hwnd);
      return TRUE;
    case WM_COMMAND:
      return EndOnOkOrCancel(hwnd, wParam);
  }
  return FALSE;
}
