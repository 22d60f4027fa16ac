// Another program writing to the device's store, for the tests of change
// messages. Takes one or more operations, each committed on its own:
// "add SUBJECT IMPORTANCE" (prints the oid), "rename OID SUBJECT",
// "complete OID", "delete OID". Exit code 1 when the store refuses one
// (those before it stay done).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "objbase.h"
#include "pimstore.h"

namespace {

// Copies byte by byte with no decoding, so the subject is expected to be plain ASCII.
std::u16string Text(const char* text) { return std::u16string(text, text + std::strlen(text)); }

HRESULT Add(IPOutlookApp* app, const char* subject, const char* importance) {
  HRESULT hr = E_FAIL;
  IFolder* folder = nullptr;
  IPOutlookItemCollection* items = nullptr;
  IDispatch* item = nullptr;
  // The chain stops at the first call that fails. hr is then still E_FAIL, and the pointers not
  // reached are still null, so the releases below skip them.
  if (app->GetDefaultFolder(olFolderTasks, &folder) == S_OK && folder->get_Items(&items) == S_OK &&
      items->Add(&item) == S_OK) {
    auto* task = static_cast<ITask*>(item);
    task->put_Subject(Text(subject).c_str());
    task->put_Importance(std::atol(importance));
    // The result of Save alone decides what the caller sees; the two put calls before it only fill
    // in the item.
    hr = task->Save();
    LONG oid = 0;
    task->get_Oid(&oid);
    std::printf("%ld\n", static_cast<long>(oid));
    task->Release();
  }
  if (items) items->Release();
  if (folder) folder->Release();
  return hr;
}

HRESULT Change(IPOutlookApp* app, const char* operation, const char* oid, const char* subject) {
  IDispatch* item = nullptr;
  // atol turns text that is not a number into 0, so a mistyped oid is simply looked up as item 0.
  if (app->GetItemFromOid(std::atol(oid), &item) != S_OK) return E_FAIL;
  auto* task = static_cast<ITask*>(item);
  // Stays E_FAIL when the operation matches none of the words below, so an unknown operation ends
  // the run as a failure.
  HRESULT hr = E_FAIL;
  if (std::strcmp(operation, "complete") == 0) {
    task->put_Complete(VARIANT_TRUE);
    hr = task->Save();
  } else if (std::strcmp(operation, "rename") == 0) {
    task->put_Subject(Text(subject).c_str());
    hr = task->Save();
  } else if (std::strcmp(operation, "delete") == 0) {
    hr = task->Delete();
  }
  task->Release();
  return hr;
}

}  // namespace

int main(int argc, char** argv) {
  // The shortest command is one operation with one argument, which makes argc 3. Exit code 2 keeps
  // wrong usage apart from the 1 of a refused operation.
  if (argc < 3) return 2;
  IPOutlookApp* app = nullptr;
  if (CoInitializeEx(nullptr, COINIT_MULTITHREADED) != S_OK ||
      CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp,
                       reinterpret_cast<LPVOID*>(&app)) != S_OK ||
      app->Logon(nullptr) != S_OK)
    return 1;
  HRESULT hr = S_OK;
  // Only S_OK lets the loop go on, so the first failure skips the remaining operations.
  for (int i = 1; i < argc && hr == S_OK;) {
    const char* operation = argv[i];
    bool twoArguments = std::strcmp(operation, "add") == 0 || std::strcmp(operation, "rename") == 0;
    int arguments = twoArguments ? 2 : 1;
    // Checks that the arguments exist before argv is read. For "add Milk" argc is 3, i is 1 and
    // two arguments are needed: 1 + 2 >= 3, so it is refused.
    if (i + arguments >= argc) {
      hr = E_INVALIDARG;
      break;
    }
    if (std::strcmp(operation, "add") == 0)
      hr = Add(app, argv[i + 1], argv[i + 2]);
    else
      hr = Change(app, operation, argv[i + 1], twoArguments ? argv[i + 2] : "");
    // Steps over the operation and its arguments. With "add Milk 1 delete 5" i goes 1, 4, 6, and 6
    // is argc, which ends the loop.
    i += 1 + arguments;
  }
  app->Logoff();
  app->Release();
  return hr == S_OK ? 0 : 1;
}
