// The task editor's fixture: a real store in a temporary folder, a logged-on
// host window on the driver's UI thread, and a task opened in the editor
// through ITask::Display from a posted message, so that the test drives the
// editor's nested loop as a user would while Display waits.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "com/com_object.h"
#include "automation/driver.h"
#include "pim/store.h"
#include "pim/editor/task_editor_form.h"
#include "pimstore.h"
#include "shell/shell.h"
#include "temp_folder.h"

namespace pim {
// Readable failures for whole tasks.
inline void PrintTo(const TaskFields& f, std::ostream* os) {
  auto narrow = [](const std::u16string& t) {
    std::string out;
    for (char16_t c : t) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
  };
  *os << "{\"" << narrow(f.subject) << "\" importance " << f.importance << (f.complete ? " complete" : "")
      << " start " << f.start << " due " << f.due << " recurrence " << f.recurrence << " categories \""
      << narrow(f.categories) << "\" note \"" << narrow(f.note) << "\"}";
}
}  // namespace pim

namespace editor_test {

using namespace pim::editor;

constexpr UINT kOpenMessage = WM_APP;
constexpr UINT kPressOkMessage = WM_APP + 1;

// UI-thread state of the host (each test case runs in a process of its own).
inline IPOutlookApp* app = nullptr;
inline std::optional<HRESULT> displayResult;   // set when Display returned
inline std::optional<bool> okPressed;

inline LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kPressOkMessage) {
    // The press may open a message box, whose loop runs inside it.
    okPressed.reset();
    okPressed = tivvel::shell::PressOkButton();
    return 0;
  }
  if (message != kOpenMessage) return DefWindowProcW(hwnd, message, wParam, lParam);
  IDispatch* item = nullptr;
  HRESULT hr = app->GetItemFromOid(static_cast<LONG>(wParam), &item);
  if (SUCCEEDED(hr)) {
    auto task = com::ComPtr<ITask>::Adopt(static_cast<ITask*>(item));
    hr = task->Display();
  }
  displayResult = hr;
  return 0;
}

inline POINT Center(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = folder_.Path() + "/pim.sqlite";
    setenv("TIVVEL_STORE", path_.c_str(), 1);
    HRESULT hr = E_FAIL;
    store_ = pim::Store::Open(path_, &hr, nullptr);
    ASSERT_TRUE(store_) << std::hex << hr;
    driver_ = std::make_unique<tivvel::automation::Driver>();
    host_ = driver_->Run([] {
      tivvel::shell::StartShell();
      CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
      WNDCLASSW wc{};
      wc.lpfnWndProc = HostProc;
      wc.lpszClassName = u"EditorTestHost";
      RegisterClassW(&wc);
      HWND host = CreateWindowExW(0, u"EditorTestHost", u"Tasks", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
      if (CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp,
                           reinterpret_cast<void**>(&app)) != S_OK ||
          app->Logon(host) != S_OK)
        return HWND{};
      SetFocus(host);
      return host;
    });
    ASSERT_NE(host_, nullptr);
  }

  void TearDown() override {
    if (driver_) {
      driver_->Run([] {
        if (app) {
          app->Logoff();
          app->Release();
          app = nullptr;
        }
      });
      driver_.reset();
    }
  }

  tivvel::automation::Driver& d() { return *driver_; }

  // Every control shown lies inside the client area at each screen size, none
  // over another; shown is how many are shown.
  void ExpectEveryControlFits(size_t shown) {
    HWND editor = Editor();
    auto& d = *driver_;
    for (SIZE screen : {SIZE{240, 320}, SIZE{320, 240}, SIZE{480, 640}}) {
      d.Run([&] { tivvel::user::SetScreenSize(screen); });
      d.WaitIdle();
      RECT client = d.Run([&] {
        RECT r{};
        GetClientRect(editor, &r);
        POINT origin{0, 0};
        ClientToScreen(editor, &origin);
        OffsetRect(&r, origin.x, origin.y);
        return r;
      });
      EXPECT_EQ(client.right - client.left, screen.cx - 2) << screen.cx;   // the full width, inside the border
      std::vector<RECT> placed;
      for (const auto& w : d.Windows().windows) {
        if (w.parent != editor || !w.visible) continue;
        SCOPED_TRACE(testing::Message() << screen.cx << "x" << screen.cy << " control " << w.id);
        EXPECT_GT(w.rect.right, w.rect.left);
        EXPECT_GE(w.rect.left, client.left);
        EXPECT_GE(w.rect.top, client.top);
        EXPECT_LE(w.rect.right, client.right);
        EXPECT_LE(w.rect.bottom, client.bottom);
        for (const RECT& other : placed) {
          RECT overlap{};
          EXPECT_FALSE(IntersectRect(&overlap, &w.rect, &other));
        }
        placed.push_back(w.rect);
      }
      EXPECT_EQ(placed.size(), shown);
    }
  }

  LONG AddTask(const pim::TaskFields& fields) {
    LONG oid = 0;
    EXPECT_EQ(store_->CreateTask(fields, &oid), S_OK);
    return oid;
  }
  pim::TaskRecord Stored(LONG oid) {
    pim::TaskRecord task;
    EXPECT_EQ(store_->GetTask(oid, &task), S_OK);
    return task;
  }

  // Opens the task in the editor and waits until the editor is up.
  void Open(LONG oid) {
    driver_->Run([&] {
      displayResult.reset();
      PostMessageW(host_, kOpenMessage, static_cast<WPARAM>(oid), 0);
    });
    ASSERT_TRUE(driver_->WaitFor([] { return FindWindowW(u"#32770", u"Task") != nullptr || displayResult; }));
    ASSERT_NE(Editor(), nullptr) << "Display returned " << std::hex << displayResult.value_or(0);
  }
  HWND Editor() { return driver_->Run([] { return FindWindowW(u"#32770", u"Task"); }); }
  // Waits until Display has returned; its result.
  std::optional<HRESULT> Closed() {
    driver_->WaitFor([] { return displayResult.has_value(); });
    return driver_->Run([] { return displayResult; });
  }
  // Presses the taskbar's ok from a posted message, as a tap on it does, so
  // that a box it opens waits in the UI thread's loop and not in this call.
  bool PressOk() {
    driver_->Run([&] { PostMessageW(host_, kPressOkMessage, 0, 0); });
    driver_->WaitIdle();
    // Still inside the press: it reached the dialog, which opened a box.
    return driver_->Run([] { return okPressed.value_or(true); });
  }

  HWND Control(WORD id) {
    HWND editor = Editor();
    return driver_->Run([=] { return GetDlgItem(editor, id); });
  }
  RECT Rect(HWND hwnd) {
    return driver_->Run([=] {
      RECT r{};
      GetWindowRect(hwnd, &r);
      return r;
    });
  }
  void TapOn(WORD id) { driver_->Tap(Center(Rect(Control(id)))); }
  std::u16string Text(HWND hwnd) {
    return driver_->Run([=] {
      std::u16string text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, u'\0');
      text.resize(static_cast<size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
      return text;
    });
  }
  std::u16string Text(WORD id) { return Text(Control(id)); }
  bool Checked(WORD id) {
    HWND button = Control(id);
    return driver_->Run([=] { return SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; });
  }
  HWND Focus() { return driver_->Run([] { return GetFocus(); }); }
  WORD FocusId() {
    return driver_->Run([] { return static_cast<WORD>(GetDlgCtrlID(GetFocus())); });
  }
  // Replaces the text of a one-line field the way a user does: tap it, select
  // everything with the keys, type.
  void Retype(WORD id, std::u16string_view text) {
    TapOn(id);
    d().Key("End");
    d().Key("shift+Home");
    if (text.empty()) d().Key("Delete");
    else d().Type(text);
  }

  // The message box shown, if any (a dialog with an OK button): its owner
  // and the text it shows.
  struct Box {
    HWND owner = nullptr;
    std::u16string caption, text;
  };
  std::optional<Box> MessageBoxShown() {
    tivvel::automation::Snapshot s = d().Windows();
    for (const auto& w : s.windows) {
      if (w.className != u"#32770" || !w.visible) continue;
      Box box{w.owner, w.text, {}};
      bool ok = false;
      for (const auto& c : s.windows) {
        if (c.parent != w.hwnd) continue;
        if (c.className == u"STATIC") box.text += c.text;
        ok = ok || (c.className == u"BUTTON" && c.text == u"OK");
      }
      if (ok) return box;
    }
    return std::nullopt;
  }

  TempFolder folder_;
  std::string path_;
  std::shared_ptr<pim::Store> store_;
  std::unique_ptr<tivvel::automation::Driver> driver_;
  HWND host_ = nullptr;
};

// A task with every field set.
inline pim::TaskFields FullTask() {
  pim::TaskFields f;
  f.subject = u"Pay the rent";
  f.importance = olImportanceHigh;
  f.complete = false;
  f.start = 46082;   // 2026-03-01
  f.due = 46096;     // 2026-03-15
  f.recurrence = olRecursMonthly;
  f.categories = u"Home, Money";
  f.note = u"Standing order\r\nfrom the savings account";
  return f;
}

}  // namespace editor_test
