// Changes to stored tasks as the user meets them: the wait cursor while the
// store works, and a box saying why when it refuses.
#include "core/task_list_view.h"
#include "core/text.h"
#include "store/task_store.h"

bool ReportStoreFailure(HRESULT result) {
  if (SUCCEEDED(result)) return false;
  WCHAR reason[2 * TextUnits];
  if (!FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL, (DWORD)result, 0, reason,
                      2 * TextUnits, NULL))
    swprintf(reason, 2 * TextUnits, TEXT("Error 0x%08X."), (unsigned)result);
  WCHAR text[3 * TextUnits];
  swprintf(text, 3 * TextUnits, TEXT("The change was not saved. %s"), reason);
  // Over the dialog the change came from, if one is open.
  HWND owner = GetActiveWindow();
  MessageBoxW(owner ? owner : mainWindow, text, TEXT("Warning"), MB_OK | MB_ICONEXCLAMATION);
  return true;
}

// The store may wait for another program's hold on it: the wait cursor shows
// the user that the program is busy meanwhile.
static bool ChangeStoredTask(ITask* task, bool remove) {
  HCURSOR previous = SetCursor(LoadCursorW(NULL, IDC_WAIT));
  HRESULT result = remove ? task->Delete() : task->Save();
  SetCursor(previous);
  return !ReportStoreFailure(result);
}

bool SaveTask(ITask* task) { return ChangeStoredTask(task, false); }

bool DeleteStoredTask(ITask* task) { return ChangeStoredTask(task, true); }

void DisplayTask(ITask* task) {
  // The edits stay with the task: the editor opens on them again.
  while (ReportStoreFailure(task->Display())) {
  }
}
