#include "core/task_list.h"
#include "core/task_list_view.h"
#include "store/task_actions.h"
#include "store/task_store.h"

void DeleteTask(LONG oid) {
  ITask* task = GetTaskByOid(oid);
  if (!task) return;
  BSTR subject = nullptr;
  if (task->get_Subject(&subject) != S_OK) {
    task->Release();
    return;
  }
  // The box waits in a loop of its own, where a store notification may
  // rebuild the list; the task and its oid were taken before.
  int answer = MessageBoxW(mainWindow, u"Are you sure you want to delete this item?", subject ? subject : u"",
                           MB_YESNO);
  if (answer == IDYES && DeleteStoredTask(task)) RebuildTaskList(oid, true);
  SysFreeString(subject);
  task->Release();
}

void DeleteListedTasks() {
  if (MessageBoxW(mainWindow, u"Are you sure you want to delete all the listed items?", u"Delete listed",
                  MB_YESNO) != IDYES)
    return;
  // The rows listed now, after the answer: a rebuild may have run meanwhile.
  // A refused delete is told once and ends the run; the rest stay.
  for (int index = 0; index < listedCount; ++index) {
    ITask* task = GetTaskByOid(ListedTasks[index]);
    if (!task) continue;
    bool deleted = DeleteStoredTask(task);
    task->Release();
    if (!deleted) break;
  }
  RebuildTaskList(-1, false);
}
