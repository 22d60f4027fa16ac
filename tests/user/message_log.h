// A window class for tests that records the messages its windows receive.
#pragma once
#include <string>
#include <vector>
#include <windows.h>

namespace tivvel::test {

struct LoggedMessage {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Registers the class "LogWindow" once (UI thread) and returns its name.
LPCWSTR LogWindowClass();
// Messages received by every LogWindow, in order; Clear() empties the log.
std::vector<LoggedMessage>& MessageLog();
void ClearLog();
// The messages of one kind received by hwnd.
std::vector<LoggedMessage> Received(HWND hwnd, UINT message);
// The messages of the given kinds received by any window, in order.
std::vector<LoggedMessage> Sequence(std::initializer_list<UINT> kinds);

HWND MakeTopLevel(LPCWSTR title, DWORD style = WS_VISIBLE, HWND owner = nullptr);
HWND MakeChild(HWND parent, int id, RECT rect, DWORD style = WS_VISIBLE);

}  // namespace tivvel::test
