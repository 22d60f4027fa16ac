// Adds a task by typing its subject; opened by the first character typed
// into the task list, which it already holds.
#include "dialogs/dialogs.h"

#include <aygshell.h>

#include "core/task_list_view.h"
#include "core/text.h"
#include "core/ids.h"
#include "store/task_actions.h"

INT_PTR CALLBACK QuickInsertDialog(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      HWND edit = PrepareTextBox(hwnd, IDC_QUICKTEXT);
      WCHAR typed[2];
      typed[0] = (WCHAR)LOWORD(lParam);
      typed[1] = 0;
      SetDlgItemTextW(hwnd, IDC_QUICKTEXT, typed);
      SendMessageW(edit, EM_SETSEL, 1, 1);   // typing goes on after the character
      SHSipPreference(mainWindow, SIP_UP);
      return FALSE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        WCHAR subject[TextUnits];
        GetDlgItemTextW(hwnd, IDC_QUICKTEXT, subject, TextUnits);
        // Refused by the store: the box stays open with the text, to retry.
        if (QuickAddTask(subject)) EndDialog(hwnd, IDOK);
        return TRUE;
      }
      return EndOnOkOrCancel(hwnd, wParam);
  }
  return FALSE;
}
