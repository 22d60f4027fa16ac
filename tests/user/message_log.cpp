/*
 * Keeps one process-wide record of the messages that windows of a shared test class receive, and
 * creates such windows. The window procedure appends each message and leaves the handling to
 * DefWindowProcW, while the query functions filter the record into new vectors. The record has no
 * lock, so reads and appends must not overlap on different threads.
 */
#include "user/message_log.h"

#include <algorithm>

namespace tivvel::test {
namespace {

LRESULT CALLBACK LogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Recorded before the default handling, so a message that DefWindowProcW sends from inside this
  // call is logged after the one that caused it.
  MessageLog().push_back(LoggedMessage{hwnd, message, wParam, lParam});
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

LPCWSTR LogWindowClass() {
  static bool registered = false;
  if (!registered) {
    WNDCLASSW wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = LogProc;
    wc.lpszClassName = u"LogWindow";
    RegisterClassW(&wc);
    registered = true;
  }
  return u"LogWindow";
}

std::vector<LoggedMessage>& MessageLog() {
  static std::vector<LoggedMessage> log;
  return log;
}

void ClearLog() { MessageLog().clear(); }

std::vector<LoggedMessage> Received(HWND hwnd, UINT message) {
  std::vector<LoggedMessage> out;
  for (auto& m : MessageLog())
    if (m.hwnd == hwnd && m.message == message) out.push_back(m);
  return out;
}

std::vector<LoggedMessage> Sequence(std::initializer_list<UINT> kinds) {
  std::vector<LoggedMessage> out;
  for (auto& m : MessageLog())
    if (std::find(kinds.begin(), kinds.end(), m.message) != kinds.end()) out.push_back(m);
  return out;
}

HWND MakeTopLevel(LPCWSTR title, DWORD style, HWND owner) {
  return CreateWindowExW(0, LogWindowClass(), title, style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                         CW_USEDEFAULT, owner, nullptr, nullptr, nullptr);
}

HWND MakeChild(HWND parent, int id, RECT r, DWORD style) {
  // For a WS_CHILD window the menu argument carries the control id, which GetDlgItem looks up. The
  // rectangle's edges become a size: {10, 200, 60, 220} gives 50 x 20.
  return CreateWindowExW(0, LogWindowClass(), u"", WS_CHILD | style, r.left, r.top, r.right - r.left,
                         r.bottom - r.top, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr,
                         nullptr);
}

}  // namespace tivvel::test
