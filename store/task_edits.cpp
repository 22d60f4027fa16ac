/*
 * Edits one stored task at a time: fetch it by oid, put one property or open the editor, and
 * release the reference before any rebuild. After a put, SaveTask's answer decides whether the
 * list is rebuilt and what the bool functions return.
 */
#include "core/task_list.h"
#include "store/task_actions.h"
#include "store/task_store.h"

void OpenTask(LONG oid) {
  ITask* task = GetTaskByOid(oid);
  if (!task) return;
  DisplayTask(task);
  task->Release();
  RebuildTaskList(oid, false);
}

void ToggleTaskComplete(LONG oid) {
  ITask* task = GetTaskByOid(oid);
  if (!task) return;
  VARIANT_BOOL complete = VARIANT_FALSE;
  // A task whose state cannot be read is left alone.
  if (task->get_Complete(&complete) != S_OK) {
    task->Release();
    return;
  }
  task->put_Complete(complete ? VARIANT_FALSE : VARIANT_TRUE);
  bool saved = SaveTask(task);
  task->Release();
  if (saved) RebuildTaskList(oid, true);
}

void ChangeTaskPriority(LONG oid, LONG delta) {
  ITask* task = GetTaskByOid(oid);
  if (!task) return;
  LONG importance = 0;
  if (task->get_Importance(&importance) != S_OK) {
    task->Release();
    return;
  }
  // At 2, a delta of +1 gives 3 and is cut back to 2; the unchanged value is still saved and the
  // list rebuilt.
  importance += delta;
  if (importance < 0) importance = 0;
  if (importance > 2) importance = 2;
  task->put_Importance(importance);
  bool saved = SaveTask(task);
  task->Release();
  if (saved) RebuildTaskList(oid, false);
}

bool SetTaskCategories(LONG oid, LPCWSTR categories) {
  ITask* task = GetTaskByOid(oid);
  // A task that is gone counts as nothing refused, so the caller's dialog may close.
  if (!task) return true;
  task->put_Categories(categories);
  bool saved = SaveTask(task);
  task->Release();
  return saved;
}

bool RenameTask(LONG oid, LPCWSTR subject) {
  ITask* task = GetTaskByOid(oid);
  if (!task) return true;
  task->put_Subject(subject);
  bool saved = SaveTask(task);
  task->Release();
  if (saved) RebuildTaskList(oid, false);
  return saved;
}
