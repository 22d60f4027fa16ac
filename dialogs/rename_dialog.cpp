// Changes the subject of the task that was selected when it opened.
#include "dialogs/dialogs.h"

#include <aygshell.h>

#include "core/task_list_view.h"
#include "core/text.h"
#include "core/ids.h"
#include "store/task_actions.h"
#include "store/task_store.h"

static LONG renameOid;

INT_PTR CALLBACK RenameDialog(HWND hwnd, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      HWND edit = PrepareTextBox(hwnd, IDC_RENAMETEXT);
      // The task is taken now: a rebuild while the dialog is open does not
      // change which task is renamed. No task leaves the box empty.
      renameOid = SelectedOid();
      BSTR subject = NULL;
      ITask* task = GetTaskByOid(renameOid);
      if (task) {
        task->get_Subject(&subject);
        task->Release();
      }
      SetDlgItemTextW(hwnd, IDC_RENAMETEXT, subject ? subject : TEXT(""));
      SysFreeString(subject);
      SendMessageW(edit, EM_SETSEL, 0, -1);
      SHSipPreference(mainWindow, SIP_UP);
      return FALSE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        WCHAR subject[TextUnits];
        GetDlgItemTextW(hwnd, IDC_RENAMETEXT, subject, TextUnits);
        // Refused by the store: the box stays open with the text, to retry.
        if (RenameTask(renameOid, subject)) EndDialog(hwnd, IDOK);
        return TRUE;
      }
      return EndOnOkOrCancel(hwnd, wParam);
  }
  return FALSE;
}
