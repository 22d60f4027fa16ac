// IPOutlookApp: logs on to the device's store and watches it for the window.
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>
#include "com/com_object.h"
#include "pim/poom/poom.h"
#include "pim/watcher.h"
#include "pimstore.h"

namespace pim {

namespace {

class OutlookApp final : public com::ComObject<IPOutlookApp, IID_IPOutlookApp> {
 public:
  HRESULT STDMETHODCALLTYPE Logon(HWND window) override {
    Logoff();
    HRESULT hr = E_FAIL;
    auto session = std::make_shared<Session>();
    std::string why;
    if (window) {
      // A window's first rebuild reads every task in subject order: that
      // load is made while the file is judged, and the rebuild takes it.
      // A large store, or one another program keeps locked, takes a while:
      // the wait cursor shows meanwhile, as for any long wait of the device.
      HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
      session->store = Store::Open(DefaultStorePath(), &hr, &why, [&session](Store& store) {
        Snapshot rows;
        uint64_t generation = 0;
        RowOrder ordered;
        if (SUCCEEDED(session->rows.Load(store, &rows, &generation))) session->rows.SubjectOrder(generation, &ordered);
      });
      SetCursor(previous);
    } else {
      session->store = Store::Open(DefaultStorePath(), &hr, &why);
    }
    if (!session->store) {
      // The caller learns only that Logon failed; the user reads why here.
      std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, why.c_str());
      return hr;
    }
    session->window = window;
    if (window) {
      // The window hears of every other connection's changes; its own it
      // has already acted on (a report of them would undo the selection the
      // program chose after its change).
      std::shared_ptr<Store> own = session->store;
      own->TrackOwnChanges();
      watcher_ = ChangeWatcher::Start(*own, [window, own](const Change& change) {
        if (own->IsOwnChange(change.sequence)) return;
        PostMessageW(window, change.message, static_cast<WPARAM>(static_cast<DWORD>(change.record)),
                     static_cast<LPARAM>(change.database));
      });
      if (!watcher_) return E_FAIL;
    }
    session_ = std::move(session);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Logoff() override {
    watcher_.reset();
    session_.reset();
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetDefaultFolder(int folder, IFolder** result) override {
    if (!result) return E_POINTER;
    *result = nullptr;
    if (!session_) return E_UNEXPECTED;
    if (folder != olFolderTasks) return E_INVALIDARG;
    *result = NewTasksFolder(session_);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetItemFromOid(LONG oid, IDispatch** item) override {
    if (!item) return E_POINTER;
    *item = nullptr;
    if (!session_) return E_UNEXPECTED;
    TaskRecord record;
    HRESULT hr = session_->store->GetTask(oid, &record);
    if (FAILED(hr)) return hr;
    *item = NewTask(session_, MakeRow(record));
    return S_OK;
  }

  ~OutlookApp() override { Logoff(); }

 private:
  std::shared_ptr<Session> session_;
  std::unique_ptr<ChangeWatcher> watcher_;
};

}  // namespace

HRESULT CreateOutlookApp(REFIID iid, void** object) {
  auto* app = new OutlookApp();
  HRESULT hr = app->QueryInterface(iid, object);
  app->Release();
  return hr;
}

}  // namespace pim
