/*
 * Stateless helpers over window messages and styles, plus text cutting in which CopyTextBounded
 * asks BoundaryAtOrBefore where a copy may end.
 */
#include "controls/control.h"

namespace tivvel::controls {

void NotifyParent(HWND hwnd, WORD code) {
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  // Sent, not posted: the parent's handler has finished when this returns.
  SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code),
               reinterpret_cast<LPARAM>(hwnd));
}

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }

bool SetStyleBits(HWND hwnd, DWORD bits, bool on) {
  DWORD style = StyleOf(hwnd);
  DWORD wanted = on ? (style | bits) : (style & ~bits);
  if (wanted == style) return false;
  SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG_PTR>(wanted));
  return true;
}

std::u16string_view TextArg(LPARAM lParam) {
  auto* text = reinterpret_cast<const WCHAR*>(lParam);
  return text ? std::u16string_view(text) : std::u16string_view();
}

int CopyTextBounded(std::u16string_view text, LPWSTR buffer, size_t count) {
  if (!buffer || count == 0) return 0;
  // One unit is kept for the terminator. With count 3 and a letter followed by a surrogate pair,
  // position 2 splits the pair, so only the letter is copied.
  size_t n = BoundaryAtOrBefore(text, count - 1);
  text.copy(buffer, n);
  buffer[n] = 0;
  return static_cast<int>(n);
}

size_t BoundaryAtOrBefore(std::u16string_view text, size_t pos) {
  if (pos >= text.size()) return text.size();
  if (pos > 0 && IsLowSurrogate(text[pos]) && IsHighSurrogate(text[pos - 1])) return pos - 1;
  return pos;
}

}  // namespace tivvel::controls
