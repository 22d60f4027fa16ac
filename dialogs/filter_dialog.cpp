// Sets or clears the text that listed subjects must contain.
#include "dialogs/dialogs.h"

#include <aygshell.h>

#include "core/filters.h"
#include "core/task_list.h"
#include "core/task_list_view.h"
#include "core/ids.h"

INT_PTR CALLBACK FilterDialog(HWND hwnd, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      HWND edit = PrepareTextBox(hwnd, IDC_FILTERTEXT);
      SetDlgItemTextW(hwnd, IDC_FILTERTEXT, textFilter);
      SendMessageW(edit, EM_SETSEL, 0, -1);   // typing replaces the old filter
      SHSipPreference(mainWindow, SIP_UP);
      // FALSE keeps the focus that PrepareTextBox gave the edit box; TRUE would let the dialog
      // manager choose the control.
      return FALSE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          // Read straight into the shared filter, cut to TextUnits units including the terminating
          // zero. An empty box gives an empty filter, just as IDC_CLEAR does.
          GetDlgItemTextW(hwnd, IDC_FILTERTEXT, textFilter, TextUnits);
          RebuildTaskList(0, false);
          UpdateStatusPanes(3);
          EndDialog(hwnd, IDOK);
          return TRUE;
        case IDC_CLEAR:
          textFilter[0] = 0;
          RebuildTaskList(0, false);
          UpdateStatusPanes(3);
          EndDialog(hwnd, IDC_CLEAR);
          return TRUE;
        // The box holds only a copy, so cancelling leaves textFilter and the list as they were.
        case IDCANCEL:
          EndDialog(hwnd, IDCANCEL);
          return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}
