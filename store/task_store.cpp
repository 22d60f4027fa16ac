/*
 * Opens and closes the store connection and fetches tasks and the Tasks folder through it. A
 * failed step of connecting ends the process, so the functions that follow use taskStore without a
 * null test.
 */
#include "store/task_store.h"

// A store that cannot be reached leaves nothing to show: say so and end.
[[noreturn]] static void FailConnection(LPCWSTR text) {
  MessageBoxW(nullptr, text, u"Warning", MB_OK);
  ExitProcess(0);
}

void ConnectTaskStore(HWND window) {
  // Only S_OK passes, so this must be the first COM initialization on its thread: a repeated one
  // answers S_FALSE.
  if (CoInitializeEx(nullptr, COINIT_MULTITHREADED) != S_OK) FailConnection(u"CoInitializeEx failed.");
  if (CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp,
                       reinterpret_cast<LPVOID*>(&taskStore)) != S_OK)
    FailConnection(u"CoCreateInstance failed.");
  if (taskStore->Logon(window) != S_OK) {
    MessageBoxW(nullptr, u"Logon failed.", u"Warning", MB_OK);
    taskStore->Release();
    taskStore = nullptr;
    ExitProcess(0);
  }
}

void DisconnectTaskStore() {
  taskStore->Logoff();
  taskStore->Release();
  taskStore = nullptr;
}

ITask* GetTaskByOid(LONG oid) {
  IDispatch* item = nullptr;
  if (taskStore->GetItemFromOid(oid, &item) != S_OK) return nullptr;
  // The cast converts without asking the object, so oid must be a task's. The reference goes to
  // the caller.
  return static_cast<ITask*>(item);
}

bool GetTaskItems(IFolder** folder, IPOutlookItemCollection** items) {
  *folder = nullptr;
  *items = nullptr;
  if (taskStore->GetDefaultFolder(olFolderTasks, folder) != S_OK || !*folder) return false;
  if ((*folder)->get_Items(items) != S_OK || !*items) {
    (*folder)->Release();
    *folder = nullptr;
    *items = nullptr;
    return false;
  }
  return true;
}
