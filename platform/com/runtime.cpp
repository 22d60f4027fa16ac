// The COM runtime of the device: per-thread initialisation and the one class
// it serves in process, the task store's application object.
#include "objbase.h"
#include "pim/poom/poom.h"
#include "pimstore.h"

namespace {

struct ThreadState {
  int initialisations = 0;
  DWORD model = 0;
};
thread_local ThreadState threadState;

}  // namespace

HRESULT CoInitializeEx(LPVOID, DWORD flags) {
  if (flags != COINIT_MULTITHREADED && flags != COINIT_APARTMENTTHREADED) return E_INVALIDARG;
  if (threadState.initialisations > 0 && threadState.model != flags) return RPC_E_CHANGED_MODE;
  threadState.model = flags;
  ++threadState.initialisations;
  return S_OK;
}

void CoUninitialize(void) {
  if (threadState.initialisations > 0) --threadState.initialisations;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, LPVOID* object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (threadState.initialisations == 0) return CO_E_NOTINITIALIZED;
  if (clsid != CLSID_Application || !(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  if (outer) return CLASS_E_NOAGGREGATION;
  return pim::CreateOutlookApp(iid, object);
}
