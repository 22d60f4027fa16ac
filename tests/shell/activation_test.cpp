// SHHandleWMActivate and the input panel: a window that lost the activation
// gets its focus window and its input panel back when it is active again.
#include <aygshell.h>
#include <gtest/gtest.h>

#include <map>

#include "automation/driver.h"
#include "shell/input_panel.h"
#include "user/message_log.h"

using namespace tivvel;
using namespace tivvel::test;

namespace {

std::map<HWND, SHACTIVATEINFO> activateInfo;
BOOL settingChangeResult = FALSE;

// Like the program's main window: activation and setting changes go to the shell.
LRESULT CALLBACK ProgramWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MessageLog().push_back(LoggedMessage{hwnd, message, wParam, lParam});
  switch (message) {
    case WM_CREATE:
      activateInfo[hwnd] = SHACTIVATEINFO{};
      activateInfo[hwnd].cbSize = 12;
      return 0;
    case WM_ACTIVATE:
      SHHandleWMActivate(hwnd, wParam, lParam, &activateInfo[hwnd], 0);
      return 0;
    case WM_SETTINGCHANGE:
      settingChangeResult = SHHandleWMSettingChange(hwnd, wParam, lParam, &activateInfo[hwnd]);
      return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND MakeProgramWindow() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = ProgramWindowProc;
  wc.lpszClassName = u"ProgramWindow";
  RegisterClassW(&wc);
  return CreateWindowExW(0, u"ProgramWindow", u"Tivvel", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                         CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
}

std::u16string CharsReceived(HWND hwnd) {
  std::u16string s;
  for (auto& m : Received(hwnd, WM_CHAR)) s += static_cast<char16_t>(m.wParam);
  return s;
}

}  // namespace

TEST(Activation, TheFocusComesBackAfterAnotherWindowWasActive) {
  automation::Driver d;
  HWND main = nullptr, list = nullptr, dialog = nullptr;
  d.Run([&] {
    main = MakeProgramWindow();
    MakeChild(main, 3, RECT{0, 0, 240, 20});
    list = MakeChild(main, 4, RECT{0, 20, 240, 220});
    SetFocus(list);
    // As a modal dialog does: its owner is disabled while it runs.
    EnableWindow(main, FALSE);
    dialog = MakeTopLevel(u"Dialog", WS_VISIBLE | WS_POPUP, main);
    SetFocus(MakeChild(dialog, 1, RECT{0, 0, 100, 20}));
    EXPECT_EQ(activateInfo[main].hwndLastFocus, list);
    EXPECT_FALSE(activateInfo[main].fActive);
    EnableWindow(main, TRUE);
    DestroyWindow(dialog);
    EXPECT_EQ(GetActiveWindow(), main);
    EXPECT_EQ(GetFocus(), list);
    EXPECT_TRUE(activateInfo[main].fActive);
    ClearLog();
  });
  // Typed characters reach the list again, not the window itself.
  d.Type(u"ab");
  d.Run([&] {
    EXPECT_EQ(CharsReceived(list), u"ab");
    EXPECT_TRUE(Received(main, WM_CHAR).empty());
  });
}

TEST(Activation, TheInputPanelFollowsTheWindowThatWantedIt) {
  automation::Driver d;
  d.Run([&] {
    HWND main = MakeProgramWindow();
    EXPECT_FALSE(shell::InputPanelUp());
    EXPECT_TRUE(SHSipPreference(main, SIP_UP));
    EXPECT_TRUE(shell::InputPanelUp());
    HWND dialog = MakeTopLevel(u"Dialog", WS_VISIBLE | WS_POPUP, main);
    EXPECT_TRUE(SHSipPreference(dialog, SIP_DOWN));
    EXPECT_FALSE(shell::InputPanelUp());
    DestroyWindow(dialog);
    EXPECT_TRUE(shell::InputPanelUp());   // main had it up when it was left

    // Setting changes keep the panel as it is.
    SendMessageW(main, WM_SETTINGCHANGE, SETTINGCHANGE_RESET, 0);
    EXPECT_TRUE(settingChangeResult);
    EXPECT_TRUE(shell::InputPanelUp());
    SendMessageW(main, WM_SETTINGCHANGE, 0x1234, 0);
    EXPECT_TRUE(settingChangeResult);
    EXPECT_TRUE(shell::InputPanelUp());

    EXPECT_TRUE(SHSipPreference(main, SIP_UNCHANGED));
    EXPECT_TRUE(shell::InputPanelUp());
    EXPECT_TRUE(SHSipPreference(main, SIP_FORCEDOWN));
    EXPECT_FALSE(shell::InputPanelUp());
    EXPECT_FALSE(SHSipPreference(main, 99));
    EXPECT_FALSE(SHHandleWMActivate(main, WA_ACTIVE, 0, nullptr, 0));
  });
}
