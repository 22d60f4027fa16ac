// The dialog tests' fixture: a top-level host window on the driver's UI
// thread. Open() has the host run a modal call (a dialog, a message box, a
// popup menu) from a posted message, so the test goes on driving input while
// the nested loop waits; the call's result is kept for Result().
//
// Everything below runs on the UI thread only (through driver.Run).
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "automation/driver.h"
#include "dialogs/dialog_ids.h"
#include "user/screen.h"

namespace dialogs_test {

constexpr UINT kOpenMessage = WM_APP;
constexpr UINT kPingMessage = WM_APP + 1;

inline LPCDLGTEMPLATEW DialogResource(int id) {
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), RT_DIALOG);
  return static_cast<LPCDLGTEMPLATEW>(LockResource(LoadResource(nullptr, found)));
}

// Host state (each test case runs in a process of its own).
inline std::function<INT_PTR()> pendingCall;
inline std::optional<INT_PTR> callResult;
inline std::vector<WORD> hostCommands;   // WM_COMMAND ids that reached the host
inline int hostPings = 0;
inline bool menuOpenAtCommand = false;  // a "#32768" window existed when a command arrived
inline HMENU menuOnPress = nullptr;     // shown by the host under a stylus press, while it is down
inline int charOpensDialog = 0;         // a template the host opens for a typed character
inline std::u16string quickText;        // the quick dialog's text at OK

// A dialog of template IDD_RENAME that opens with the typed character in
// its edit box and the caret after it, as the program's quick insert does;
// OK and Cancel keep the box's text for the test.
inline INT_PTR CALLBACK QuickDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    HWND edit = GetDlgItem(dialog, IDC_RENAME_EDIT);
    SetFocus(edit);
    const WCHAR first[2] = {static_cast<WCHAR>(lParam), 0};
    SetWindowTextW(edit, first);
    SendMessageW(edit, EM_SETSEL, 1, 1);
    return FALSE;
  }
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    WCHAR text[75];
    GetDlgItemTextW(dialog, IDC_RENAME_EDIT, text, 75);
    quickText = text;
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

inline LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kOpenMessage: {
      auto call = std::move(pendingCall);
      callResult = call();
      return 0;
    }
    case kPingMessage:
      ++hostPings;
      return 0;
    case WM_CHAR:
      if (charOpensDialog)
        callResult = DialogBoxIndirectParamW(nullptr, DialogResource(charOpensDialog), hwnd,
                                             QuickDialog, static_cast<LPARAM>(wParam));
      return 0;
    case WM_LBUTTONDOWN:
      if (menuOnPress) {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(hwnd, &p);
        callResult = TrackPopupMenuEx(menuOnPress, 0, p.x, p.y, hwnd, nullptr);
      }
      return 0;
    case WM_COMMAND:
      hostCommands.push_back(LOWORD(wParam));
      menuOpenAtCommand = FindWindowW(u"#32768", nullptr) != nullptr;
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

// The dialog procedure of the tests: records WM_INITDIALOG's parameter,
// optionally puts the focus on a control and answers initResult; a button
// click ends the dialog with the button's id.
struct TestDialogConfig {
  BOOL initResult = TRUE;
  int focusId = 0;
};
inline TestDialogConfig dialogConfig;
inline std::optional<LPARAM> initParam;
inline std::vector<WORD> dialogCommands;

inline INT_PTR CALLBACK TestDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    initParam = lParam;
    if (dialogConfig.focusId) SetFocus(GetDlgItem(dialog, dialogConfig.focusId));
    return dialogConfig.initResult;
  }
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    dialogCommands.push_back(LOWORD(wParam));
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

inline POINT Center(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

inline RECT ScreenClientRect(HWND hwnd) {
  RECT r{};
  GetClientRect(hwnd, &r);
  POINT a{0, 0};
  ClientToScreen(hwnd, &a);
  return RECT{a.x, a.y, a.x + r.right, a.y + r.bottom};
}

class DialogFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    host = driver.Run([] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = HostProc;
      wc.lpszClassName = u"DialogsTestHost";
      RegisterClassW(&wc);
      HWND h = CreateWindowExW(0, u"DialogsTestHost", u"Host", WS_VISIBLE, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                               nullptr, nullptr);
      SetFocus(h);
      return h;
    });
    ASSERT_NE(host, nullptr);
  }

  // Has the host make the call; returns once the device is idle again (the
  // call's nested loop waiting, or the call done).
  void Open(std::function<INT_PTR()> call) {
    driver.Run([&] {
      pendingCall = std::move(call);
      callResult.reset();
      PostMessageW(host, kOpenMessage, 0, 0);
    });
    driver.WaitIdle();
  }

  // Opens a dialog template of the test's resources with the test's procedure.
  void OpenDialog(int templateId, LPARAM param = 0, HWND owner = nullptr) {
    HWND ownerWindow = owner ? owner : host;
    Open([=] {
      return DialogBoxIndirectParamW(nullptr, DialogResource(templateId), ownerWindow, TestDialog,
                                     param);
    });
  }

  std::optional<INT_PTR> Result() { return driver.Run([] { return callResult; }); }

  HWND Find(LPCWSTR className) {
    return driver.Run([=] { return FindWindowW(className, nullptr); });
  }
  HWND Item(HWND dialog, int id) {
    return driver.Run([=] { return GetDlgItem(dialog, id); });
  }
  RECT Rect(HWND hwnd) {
    return driver.Run([=] {
      RECT r{};
      GetWindowRect(hwnd, &r);
      return r;
    });
  }
  void TapOn(HWND hwnd) { driver.Tap(Center(Rect(hwnd))); }
  HWND Focus() { return driver.Run([] { return GetFocus(); }); }

  tivvel::automation::Driver driver;
  HWND host = nullptr;
};

}  // namespace dialogs_test
