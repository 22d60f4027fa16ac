// The STATIC class: a text (SS_LEFT, SS_CENTER, SS_RIGHT, wrapping over
// lines) that takes no input: taps on it are left to whatever lies below.
#include "controls/control_procs.h"
#include "user/window_state.h"

namespace tivvel::controls {
namespace {

struct StaticState : user::WindowState {
  HFONT font = nullptr;
};

}  // namespace

LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    user::SetWindowState(hwnd, std::make_unique<StaticState>());
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  auto* s = user::StateOf<StaticState>(hwnd);
  switch (message) {
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_SETTEXT: {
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
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return s ? reinterpret_cast<LRESULT>(s->font) : 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace tivvel::controls
