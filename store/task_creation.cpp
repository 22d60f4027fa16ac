#include "core/filters.h"
#include "core/task_list.h"
#include "store/task_actions.h"
#include "store/task_store.h"

bool IsBlankSubject(LPCWSTR text) {
  if (!text || !text[0]) return true;
  return lstrcmpW(text, u"No subject") == 0 || lstrcmpW(text, u"Nessun oggetto") == 0;
}

// A new, unsaved task in the Tasks folder, in the filter's category when it
// names one; null when the store gives none. The folder and items come back
// for the caller to release.
static ITask* AddTaskToFolder(IFolder** folder, IPOutlookItemCollection** items) {
  if (!GetTaskItems(folder, items)) return nullptr;
  IDispatch* item = nullptr;
  if ((*items)->Add(&item) != S_OK || !item) {
    (*items)->Release();
    (*folder)->Release();
    return nullptr;
  }
  ITask* task = static_cast<ITask*>(item);
  if (FilterNamesCategory()) task->put_Categories(categoryFilter);
  return task;
}

void NewTask() {
  IFolder* folder = nullptr;
  IPOutlookItemCollection* items = nullptr;
  ITask* task = AddTaskToFolder(&folder, &items);
  if (!task) return;
  // Nothing typed yet: a refused first save ends here, before the editor.
  if (!SaveTask(task)) {
    task->Release();
    items->Release();
    folder->Release();
    return;
  }
  LONG oid = 0;
  task->get_Oid(&oid);
  DisplayTask(task);
  BSTR subject = nullptr;
  // A subject that cannot be read is no reason to throw the user's task away.
  bool dropped = task->get_Subject(&subject) == S_OK && IsBlankSubject(subject);
  if (dropped) DeleteStoredTask(task);
  RebuildTaskList(oid, dropped);
  SysFreeString(subject);
  task->Release();
  items->Release();
  folder->Release();
}

bool QuickAddTask(LPCWSTR subject) {
  if (IsBlankSubject(subject)) return true;
  IFolder* folder = nullptr;
  IPOutlookItemCollection* items = nullptr;
  ITask* task = AddTaskToFolder(&folder, &items);
  if (!task) return true;
  task->put_Subject(subject);
  bool saved = SaveTask(task);
  LONG oid = 0;
  task->get_Oid(&oid);
  task->Release();
  folder->Release();
  items->Release();
  if (saved) RebuildTaskList(oid, false);
  return saved;
}
