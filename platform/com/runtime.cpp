// The COM runtime of the device: per-thread initialisation and the classes
// it serves in process (com/class_table.h).
#include <mutex>
#include <utility>
#include <vector>

#include "com/class_table.h"
#include "objbase.h"

namespace {

// The calling thread's own COM state: how many CoInitializeEx calls are still open, and the model
// they agreed on. The model counts only while the count is above zero.
struct ThreadState {
  int initialisations = 0;
  DWORD model = 0;
};
thread_local ThreadState threadState;

struct ClassTable {
  std::mutex mutex;
  std::vector<std::pair<CLSID, com::ClassFactory>> classes;
};

// The table is built on first use, so a module may register from a static initialiser whatever the
// order of initialisation.
ClassTable& TheClassTable() {
  static ClassTable table;
  return table;
}

}  // namespace

namespace com {

void RegisterInprocClass(REFCLSID clsid, ClassFactory factory) {
  ClassTable& t = TheClassTable();
  std::lock_guard lock(t.mutex);
  for (auto& entry : t.classes)
    if (entry.first == clsid) {
      entry.second = factory;
      return;
    }
  t.classes.emplace_back(clsid, factory);
}

ClassFactory FindInprocClass(REFCLSID clsid) {
  ClassTable& t = TheClassTable();
  std::lock_guard lock(t.mutex);
  for (const auto& entry : t.classes)
    if (entry.first == clsid) return entry.second;
  return nullptr;
}

}  // namespace com

HRESULT CoInitializeEx(LPVOID, DWORD flags) {
  if (flags != COINIT_MULTITHREADED && flags != COINIT_APARTMENTTHREADED) return E_INVALIDARG;
  // Nested calls must repeat the thread's model; once the count is back at zero, either model may
  // be chosen anew.
  if (threadState.initialisations > 0 && threadState.model != flags) return RPC_E_CHANGED_MODE;
  threadState.model = flags;
  ++threadState.initialisations;
  return S_OK;
}

void CoUninitialize(void) {
  // A surplus call leaves the count at zero.
  if (threadState.initialisations > 0) --threadState.initialisations;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, LPVOID* object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (threadState.initialisations == 0) return CO_E_NOTINITIALIZED;
  // The table's lock is released before the factory runs, so a factory may itself look up or
  // register classes without deadlock.
  com::ClassFactory factory = com::FindInprocClass(clsid);
  if (!factory || !(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  if (outer) return CLASS_E_NOAGGREGATION;
  return factory(iid, object);
}
