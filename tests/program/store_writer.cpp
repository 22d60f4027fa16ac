// Another program writing to the device's store, for the tests of change
// messages: "add SUBJECT IMPORTANCE" (prints the oid), "complete OID",
// "delete OID". Exit code 1 when the store refuses.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "objbase.h"
#include "pimstore.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) return 2;
  IPOutlookApp* app = nullptr;
  if (CoInitializeEx(nullptr, COINIT_MULTITHREADED) != S_OK ||
      CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp,
                       reinterpret_cast<LPVOID*>(&app)) != S_OK ||
      app->Logon(nullptr) != S_OK)
    return 1;
  HRESULT hr = E_FAIL;
  IDispatch* item = nullptr;
  if (std::strcmp(argv[1], "add") == 0 && argc == 4) {
    IFolder* folder = nullptr;
    IPOutlookItemCollection* items = nullptr;
    if (app->GetDefaultFolder(olFolderTasks, &folder) == S_OK && folder->get_Items(&items) == S_OK &&
        items->Add(&item) == S_OK) {
      auto* task = static_cast<ITask*>(item);
      std::u16string subject(argv[2], argv[2] + std::strlen(argv[2]));
      task->put_Subject(subject.c_str());
      task->put_Importance(std::atol(argv[3]));
      hr = task->Save();
      LONG oid = 0;
      task->get_Oid(&oid);
      std::printf("%ld\n", static_cast<long>(oid));
      task->Release();
    }
    if (items) items->Release();
    if (folder) folder->Release();
  } else if (app->GetItemFromOid(std::atol(argv[2]), &item) == S_OK) {
    auto* task = static_cast<ITask*>(item);
    if (std::strcmp(argv[1], "complete") == 0) {
      task->put_Complete(VARIANT_TRUE);
      hr = task->Save();
    } else if (std::strcmp(argv[1], "delete") == 0) {
      hr = task->Delete();
    }
    task->Release();
  }
  app->Logoff();
  app->Release();
  return hr == S_OK ? 0 : 1;
}
