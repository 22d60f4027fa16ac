// A parent window that records the WM_COMMAND notifications of its
// controls, and helpers that deliver stylus messages to a control the way
// the window system does (client coordinates, the button flag while down).
#pragma once
#include <commctrl.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

// Gives a test a visible popup parent whose window procedure turns control notifications into
// Notes in one static log. A test makes controls under that parent with Create, drives them with
// messages sent straight to the control, then drains the log with TakeNotes. SetUp has to run
// before Create, since it makes the parent window. Messages are sent, not posted, so their effects
// can be checked as soon as a helper returns.
struct Note {
  int id;
  int code;
  bool operator==(const Note& o) const { return id == o.id && code == o.code; }
};

inline std::ostream& operator<<(std::ostream& os, const Note& n) {
  return os << "{id " << n.id << ", code " << n.code << "}";
}

class ControlTest : public ::testing::Test {
 protected:
  static constexpr int kId = 10;

  // The result of RegisterClassW goes unchecked because an earlier test in the same process may
  // have registered the class. The log is static and outlives a test, so it is emptied here last.
  void SetUp() override {
    WNDCLASSW wc{};
    wc.lpfnWndProc = ParentProc;
    wc.lpszClassName = u"ControlTestParent";
    RegisterClassW(&wc);
    parent_ = CreateWindowExW(0, u"ControlTestParent", u"parent", WS_POPUP | WS_VISIBLE, 0, 0, 240,
                              300, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent_, nullptr);
    Log().clear();
  }
  // Destroying the parent destroys its child controls too, so tests need not do it themselves.
  void TearDown() override { DestroyWindow(parent_); }

  HWND Create(const WCHAR* cls, DWORD style, int width, int height, int id = kId,
              const WCHAR* text = u"") {
    HWND hwnd = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, width, height,
                                parent_, reinterpret_cast<HMENU>(static_cast<intptr_t>(id)),
                                nullptr, nullptr);
    EXPECT_NE(hwnd, nullptr);
    return hwnd;
  }

  // The notifications received since the last call, from any control.
  static std::vector<Note> TakeNotes() {
    std::vector<Note> notes;
    notes.swap(Log());
    return notes;
  }

  static void Down(HWND hwnd, int x, int y) {
    SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  }
  static void DoubleDown(HWND hwnd, int x, int y) {
    SendMessageW(hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x, y));
  }
  static void Move(HWND hwnd, int x, int y) {
    SendMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
  }
  static void Up(HWND hwnd, int x, int y) {
    SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }
  static void Tap(HWND hwnd, int x, int y) {
    Down(hwnd, x, y);
    Up(hwnd, x, y);
  }
  // Sends no WM_CHAR, as nothing translates the key here; characters go through Type.
  static void Key(HWND hwnd, int vk) {
    SendMessageW(hwnd, WM_KEYDOWN, vk, 0);
    SendMessageW(hwnd, WM_KEYUP, vk, 0);
  }
  static void Type(HWND hwnd, std::u16string_view text) {
    for (char16_t c : text) SendMessageW(hwnd, WM_CHAR, c, 0);
  }

  static std::u16string TextOf(HWND hwnd) {
    int n = static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
    // One unit more than the length, for the terminator WM_GETTEXT writes; the resize below drops
    // it.
    std::u16string text(static_cast<size_t>(n) + 1, u'\0');
    SendMessageW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(n));
    return text;
  }

  HWND parent_ = nullptr;

 private:
  static std::vector<Note>& Log() {
    static std::vector<Note> log;
    return log;
  }
  static LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // lParam holds the control's handle and is zero for menu commands, which are left out.
    if (message == WM_COMMAND && lParam)
      Log().push_back({LOWORD(wParam), HIWORD(wParam)});
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
};
