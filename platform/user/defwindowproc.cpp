// The default handling of every message a window procedure passes on.
#include <windows.h>

#include "gdi/objects.h"
#include "user/focus.h"
#include "user/nonclient.h"
#include "user/text.h"
#include "user/window_object.h"

using namespace tivvel::user;

LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = WindowOf(hwnd);
  if (!w) return 0;
  switch (message) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      // An integer resource value in lpszName is no string pointer and must not be read as one.
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
      // FALSE here would make window creation fail.
      return TRUE;
    }
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SETTEXT:
      // A null lParam clears the text.
      w->text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"";
      if (!w->parent) {
        InvalidateRect(hwnd, nullptr, FALSE);
        NotifyTitleChanged(hwnd);   // the taskbar shows it
      }
      return TRUE;
    case WM_GETTEXT:
      return CopyBounded(w->text, reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->text.size());
    case WM_PAINT: {
      // The empty BeginPaint and EndPaint pair validates the update region; without it WM_PAINT
      // would keep coming.
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_NCPAINT:
      if (tivvel::gdi::Canvas* canvas = tivvel::gdi::CanvasOf(reinterpret_cast<HDC>(wParam))) PaintFrame(hwnd, *canvas);
      return 0;
    case WM_ERASEBKGND: {
      HBRUSH brush = w->windowClass->wc.hbrBackground;
      // Returning 0 says the background was not erased, which BeginPaint reports in fErase.
      if (!brush || !wParam) return 0;
      RECT client;
      GetClientRect(hwnd, &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
      return 1;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) {
        HWND focus = GetFocus();
        // Focus already inside this window stays where it is, so activation does not pull it off a
        // child control.
        if (!focus || !IsDescendant(hwnd, focus)) SetFocus(hwnd);
      }
      return 0;
    case WM_KEYDOWN:
      // F1 asks the program in front for help.
      if (wParam == VK_F1) {
        // Goes to the foreground window, which may differ from hwnd, and is posted, so this
        // procedure does not wait for it to be handled.
        if (HWND front = GetForegroundWindow()) PostMessageW(front, WM_HELP, 0, 0);
      }
      return 0;
    default:
      return 0;
  }
}
