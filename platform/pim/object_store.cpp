// CeOidGetInfo over the device's store, through a connection of its own kept
// for the process (reopened when TIVVEL_STORE names another file).
#include <cstring>
#include <mutex>
#include "pim/store.h"

BOOL CeOidGetInfo(CEOID oid, CEOIDINFO* info) {
  static std::mutex lock;
  static std::shared_ptr<pim::Store> store;
  if (!info) return FALSE;
  pim::ObjectInfo object;
  {
    std::lock_guard guard(lock);
    std::string path = pim::DefaultStorePath();
    if (!store || store->path() != path) store = pim::Store::Open(path, nullptr, nullptr);
    if (!store || FAILED(store->GetObjectInfo(static_cast<LONG>(oid), &object))) return FALSE;
  }
  std::memset(info, 0, sizeof *info);
  info->wObjType = object.type;
  if (object.type == OBJTYPE_DATABASE) {
    size_t length = std::min(object.name.size(), size_t{CEDB_MAXDBASENAMELEN - 1});
    std::memcpy(info->infDatabase.szDbaseName, object.name.data(), length * sizeof(WCHAR));
    info->infDatabase.wNumRecords = static_cast<WORD>(std::min(object.records, 0xFFFF));
  } else {
    info->infRecord.oidParent = static_cast<CEOID>(object.parent);
  }
  return TRUE;
}
