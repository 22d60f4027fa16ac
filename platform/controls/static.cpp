// The STATIC class: a text (SS_LEFT, SS_CENTER, SS_RIGHT, wrapping over
// lines) that takes no input: taps on it are left to whatever lies below.
#include "controls/control.h"
#include "controls/control_procs.h"
#include "controls/paint.h"
#include "controls/text_metrics.h"
#include "gdi/look.h"
#include "user/window_state.h"

namespace tivvel::controls {
namespace {

struct StaticState : user::WindowState {
  HFONT font = nullptr;
};

// The text on white, wrapped over lines, aligned as the style says.
void Paint(HWND hwnd, HFONT font) {
  PaintScope paint(hwnd);
  TextMetrics metrics(font);
  // Leaving early still runs EndPaint through the scope, without which the window would stay
  // marked for painting.
  if (!paint.canvas() || !metrics.font()) return;
  RECT r{};
  GetClientRect(hwnd, &r);
  paint.canvas()->FillRect(r, gdi::look::kWindow);
  // One unit more for the terminator that GetWindowTextW writes; the resize to the count it
  // returns drops that again.
  std::u16string text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, u'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  DWORD style = StyleOf(hwnd);
  if (!(style & SS_NOPREFIX)) text = WithoutMnemonics(text);
  unsigned format = gdi::kTextWordWrap;
  // SS_LEFT is 0 and adds no flag.
  switch (style & 0x3) {
    case SS_CENTER: format |= gdi::kTextCenter; break;
    case SS_RIGHT: format |= gdi::kTextRight; break;
  }
  gdi::DrawTextInRect(*paint.canvas(), *metrics.font(), text, r, format,
                      TextColor(hwnd, gdi::look::kWindowText));
}

}  // namespace

LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    user::SetWindowState(hwnd, std::make_unique<StaticState>());
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  // Null for messages before WM_NCCREATE, so each use below checks it.
  auto* s = user::StateOf<StaticState>(hwnd);
  switch (message) {
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_SETTEXT: {
      // The default handling stores the text, so it runs before the repaint that reads it back
      // with GetWindowTextW.
      LRESULT result = DefWindowProcW(hwnd, message, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return result;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
      return 0;
    case WM_SETFONT:
      if (s) s->font = reinterpret_cast<HFONT>(wParam);
      // The low word of WM_SETFONT's lParam is the caller's wish for a redraw.
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return s ? reinterpret_cast<LRESULT>(s->font) : 0;
    case WM_ENABLE:
      // Text colour depends on the enabled state, which TextColor reads while painting.
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_PAINT:
      Paint(hwnd, s ? s->font : nullptr);
      return 0;
    case WM_ERASEBKGND:
      // Nonzero reports the background as done; Paint fills it white itself.
      return 1;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace tivvel::controls
