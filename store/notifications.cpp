#include <windbase.h>

#include "core/task_list.h"
#include "store/task_store.h"

bool IsTasksDatabase(LONG oid) {
  CEOIDINFO info;
  if (!CeOidGetInfo(static_cast<CEOID>(oid), &info)) return false;
  if (info.wObjType != OBJTYPE_DATABASE) return false;
  return lstrcmpW(info.infDatabase.szDbaseName, u"Tasks Database") == 0;
}

void HandleStoreNotification(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsTasksDatabase(static_cast<LONG>(lParam))) return;
  LONG record = static_cast<LONG>(wParam);
  // After a deletion the remembered row stays selected; a created or changed
  // task becomes the selection when it is listed.
  if (message == DB_CEOID_RECORD_DELETED)
    RebuildTaskList(record, true);
  else if (message == DB_CEOID_CREATED || message == DB_CEOID_CHANGED)
    RebuildTaskList(record, false);
}
