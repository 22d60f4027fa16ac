#include <windbase.h>

#include "core/task_list.h"
#include "core/task_list_view.h"
#include "store/task_store.h"

bool IsTasksDatabase(LONG oid) {
  CEOIDINFO info;
  if (!CeOidGetInfo(static_cast<CEOID>(oid), &info)) return false;
  if (info.wObjType != OBJTYPE_DATABASE) return false;
  return lstrcmpW(info.infDatabase.szDbaseName, u"Tasks Database") == 0;
}

static bool IsStoreNotification(UINT message) {
  return message == DB_CEOID_CREATED || message == DB_CEOID_RECORD_DELETED || message == DB_CEOID_CHANGED;
}

// Takes the next message only when it is the main window's next store
// notification: nothing else may run between two changes of one run (no
// sent message either), so that what it sees is what it would have seen
// after one rebuild per change.
static bool TakeNextStoreNotification(MSG* next) {
  if (!PeekMessageW(next, NULL, 0, 0, PM_NOREMOVE | PM_QS_POSTMESSAGE)) return false;
  if (next->hwnd != mainWindow || !IsStoreNotification(next->message)) return false;
  return PeekMessageW(next, mainWindow, next->message, next->message, PM_REMOVE | PM_QS_POSTMESSAGE);
}

// A burst of changes (an import, a sync, several writers at once) arrives as
// a run of notifications, all committed before the first is handled, so one
// rebuild for the run reads the rows that one rebuild per change would end
// in. The selection ends the same too: the last task created or changed
// chooses the row (a later deletion keeps that row, already in range); with
// deletions only, the remembered row stays, clamped to the rows (clamping it
// again for each further deletion changes nothing).
void HandleStoreNotification(UINT message, WPARAM wParam, LPARAM lParam) {
  MSG next = {mainWindow, message, wParam, lParam, 0, {0, 0}};
  bool rebuild = false, keepRow = true;
  LONG selectOid = -1;
  LONG judgedDatabase = 0;   // a run mostly names one database: judge it once
  bool judgedTasks = false;
  do {
    LONG database = static_cast<LONG>(next.lParam);
    if (!judgedDatabase || database != judgedDatabase) {
      judgedDatabase = database;
      judgedTasks = IsTasksDatabase(database);
    }
    if (!judgedTasks) continue;
    rebuild = true;
    if (next.message == DB_CEOID_CREATED || next.message == DB_CEOID_CHANGED) {
      selectOid = static_cast<LONG>(next.wParam);
      keepRow = false;
    }
  } while (TakeNextStoreNotification(&next));
  if (!rebuild) return;
  RebuildTaskList(selectOid, keepRow);
  // Paint messages wait for an empty queue, which a burst may not leave for
  // long: show the new rows now.
  UpdateWindow(taskList);
}
