// The controls under real input: taps, drags and keys made by the device's
// driver and routed by the window system (capture, focus, double taps,
// key-to-character translation and the modifier keys).
#include <commctrl.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <thread>
#include <vector>

#include "automation/driver.h"

namespace {

constexpr int kTop = 26;   // the work area starts below the taskbar

struct Command {
  int id;
  int code;
  bool operator==(const Command& o) const { return id == o.id && code == o.code; }
};
std::ostream& operator<<(std::ostream& os, const Command& c) {
  return os << "{" << c.id << ", " << c.code << "}";
}

std::vector<Command> commands;
int helpRequests = 0;

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && lParam) commands.push_back({LOWORD(wParam), HIWORD(wParam)});
  if (message == WM_HELP) ++helpRequests;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A full-screen window of the test with one control at (0, 0) of its client
// area, which starts at the top of the work area.
HWND MakeControl(tivvel::automation::Driver& d, const WCHAR* cls, DWORD style, int width, int height,
                 const WCHAR* text = u"") {
  return d.Run([&] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = u"InputTestMain";
    RegisterClassW(&wc);
    HWND main = CreateWindowExW(0, u"InputTestMain", u"Main", WS_POPUP | WS_VISIBLE, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                nullptr, nullptr);
    HWND control = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, width, height,
                                   main, reinterpret_cast<HMENU>(7), nullptr, nullptr);
    SetFocus(control);
    commands.clear();
    return control;
  });
}

std::vector<Command> TakeCommands(tivvel::automation::Driver& d, int code) {
  return d.Run([code] {
    std::vector<Command> out;
    for (const Command& c : commands)
      if (c.code == code) out.push_back(c);
    commands.clear();
    return out;
  });
}

TEST(ControlInput, ButtonClicksOnlyWhenTheStylusIsReleasedOnIt) {
  tivvel::automation::Driver d;
  HWND b = MakeControl(d, u"BUTTON", BS_PUSHBUTTON, 80, 30, u"OK");
  d.Tap(40, kTop + 15);
  EXPECT_EQ(TakeCommands(d, BN_CLICKED), (std::vector<Command>{{7, BN_CLICKED}}));
  d.Drag(40, kTop + 15, 200, kTop + 200);   // the capture keeps the stylus with it
  EXPECT_TRUE(TakeCommands(d, BN_CLICKED).empty());
  d.Drag(40, kTop + 15, 60, kTop + 20);     // moved, but released on it
  EXPECT_EQ(TakeCommands(d, BN_CLICKED).size(), 1u);
  d.Run([&] { EXPECT_EQ(GetCapture(), nullptr); });
  d.Key("Space");
  EXPECT_EQ(TakeCommands(d, BN_CLICKED).size(), 1u);
  d.Run([&] { EXPECT_EQ(SendMessageW(b, BM_GETSTATE, 0, 0) & BST_PUSHED, 0); });
}

TEST(ControlInput, ListBoxTapsDoubleTapsDragsAndKeys) {
  tivvel::automation::Driver d;
  HWND lb = MakeControl(d, u"LISTBOX", LBS_NOTIFY | WS_VSCROLL, 200, 100);
  int h = d.Run([&] {
    for (const char16_t* row : {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i", u"j"})
      SendMessageW(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
    return static_cast<int>(SendMessageW(lb, LB_GETITEMHEIGHT, 0, 0));
  });
  auto sel = [&] { return d.Run([&] { return SendMessageW(lb, LB_GETCURSEL, 0, 0); }); };
  d.Tap(20, kTop + h + h / 2);
  EXPECT_EQ(sel(), 1);
  EXPECT_EQ(TakeCommands(d, LBN_SELCHANGE).size(), 1u);
  d.DoubleTap(20, kTop + 2 * h + h / 2);
  EXPECT_EQ(sel(), 2);
  EXPECT_EQ(TakeCommands(d, LBN_DBLCLK), (std::vector<Command>{{7, LBN_DBLCLK}}));
  d.Drag(20, kTop + 2, 20, kTop + 3 * h + h / 2);
  EXPECT_EQ(sel(), 3);
  d.Key("Down");
  d.Key("Down");
  EXPECT_EQ(sel(), 5);
  d.Key("End");
  EXPECT_EQ(sel(), 9);
  EXPECT_GT(d.Run([&] { return SendMessageW(lb, LB_GETTOPINDEX, 0, 0); }), 0);   // kept in view
  d.Key("Home");
  EXPECT_EQ(sel(), 0);
  tivvel::automation::Snapshot s = d.Windows();
  const tivvel::automation::WindowInfo* info = s.Find(lb);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->items.size(), 10u);
  EXPECT_EQ(info->selected, 0);
}

TEST(ControlInput, HoldingAScrollArrowKeepsScrolling) {
  tivvel::automation::Driver d;
  HWND lb = MakeControl(d, u"LISTBOX", WS_VSCROLL, 200, 100);
  RECT client = d.Run([&] {
    for (int i = 0; i < 60; ++i) SendMessageW(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"row"));
    RECT c{};
    GetClientRect(lb, &c);
    return c;
  });
  auto top = [&] { return d.Run([&] { return SendMessageW(lb, LB_GETTOPINDEX, 0, 0); }); };
  int arrowX = client.right + 4, arrowY = kTop + client.bottom - 4;
  d.Tap(arrowX, arrowY);
  EXPECT_EQ(top(), 1);
  d.Hold(arrowX, arrowY, 1000);
  EXPECT_GT(top(), 3);
  LRESULT held = top();
  // Released: a few repeat intervals later it has not moved on.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  d.WaitIdle();
  EXPECT_EQ(top(), held);
  EXPECT_EQ(d.Run([&] { return SendMessageW(lb, LB_GETCURSEL, 0, 0); }), LB_ERR);
}

TEST(ControlInput, KeysTheListDoesNotUseGetTheDefaultHandling) {
  tivvel::automation::Driver d;
  MakeControl(d, u"LISTBOX", LBS_NOTIFY, 200, 100);
  d.Key("F1");   // help, asked of the program in front
  EXPECT_EQ(d.Run([] { return helpRequests; }), 1);
}

TEST(ControlInput, EditTypingBackspaceAndShiftSelection) {
  tivvel::automation::Driver d;
  HWND e = MakeControl(d, u"EDIT", WS_BORDER | ES_AUTOHSCROLL, 200, 24);
  auto text = [&] {
    return d.Run([&] {
      WCHAR buffer[80] = {0};
      GetWindowTextW(e, buffer, 80);
      return std::u16string(buffer);
    });
  };
  auto sel = [&] {
    return d.Run([&] {
      DWORD a = 0, b = 0;
      SendMessageW(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
      return std::pair<DWORD, DWORD>(a, b);
    });
  };
  d.Type(u"buy milk");
  EXPECT_EQ(text(), u"buy milk");
  d.Key("Backspace");   // one character, not one for the key and one for its character
  EXPECT_EQ(text(), u"buy mil");
  d.Key("ctrl+b");      // a control character inserts nothing
  EXPECT_EQ(text(), u"buy mil");
  d.Key("shift+Left");
  d.Key("shift+Left");
  EXPECT_EQ(sel(), (std::pair<DWORD, DWORD>(5, 7)));
  d.Type(u"X");
  EXPECT_EQ(text(), u"buy mX");
  d.Key("shift+Home");
  EXPECT_EQ(sel(), (std::pair<DWORD, DWORD>(0, 6)));
  d.Key("Right");       // collapses to the selection's end
  EXPECT_EQ(sel(), (std::pair<DWORD, DWORD>(6, 6)));
  d.Tap(1, kTop + 12);  // a tap at the left edge puts the caret first
  EXPECT_EQ(sel(), (std::pair<DWORD, DWORD>(0, 0)));
  d.DoubleTap(3, kTop + 12);   // a double tap selects the word there
  EXPECT_EQ(sel(), (std::pair<DWORD, DWORD>(0, 3)));
  tivvel::automation::Snapshot s = d.Windows();
  const tivvel::automation::WindowInfo* info = s.Find(e);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->text, u"buy mX");
}

}  // namespace
