// The taskbar: the foreground window's title along the top of the screen,
// and an ok button for a dialog that asked for one. Its own window text is
// the title it shows, and it lists the ok button (command IDOK) through the
// toolbar messages, so the test driver reads both as a user sees them.
#include <aygshell.h>
#include <commctrl.h>

#include "controls/paint.h"
#include "user/screen.h"
#include "gdi/font.h"
#include "gdi/look.h"
#include "gdi/text.h"
#include "shell/classes.h"
#include "shell/dialog_requests.h"
#include "shell/shell.h"
#include "user/focus.h"
#include "user/system_class.h"
#include "user/window.h"
#include "user/window_state.h"

namespace tivvel::shell {
namespace {

namespace look = gdi::look;
constexpr int kTitleMargin = 6;
constexpr int kOkWidth = 30;

HWND theTaskbar = nullptr;

struct TaskbarState : user::WindowState {
  bool tracking = false;   // the stylus went down on ok and is still down
  bool pressed = false;    // ... and is over it now
};

TaskbarState* StateOf(HWND hwnd) { return user::StateOf<TaskbarState>(hwnd); }

// The window whose title the taskbar shows and whose ok it presses: the
// front window of this process's screen (which is the foreground window
// while this process is in front). Asking the device for a foreground window
// of another process would cross processes on every paint.
HWND Front() { return GetActiveWindow(); }

bool OkShown() {
  HWND front = Front();
  return front && WantsOkButton(front);
}

RECT OkRect(HWND taskbar) {
  RECT client;
  GetClientRect(taskbar, &client);
  return RECT{client.right - kOkWidth, 0, client.right, client.bottom};
}

// Called when the window in front, or its title, changed.
void ShowFrontTitle() {
  HWND taskbar = Taskbar();
  if (!taskbar) return;
  std::u16string title = user::TextOf(Front());
  if (title != user::TextOf(taskbar)) SetWindowTextW(taskbar, title.c_str());
  InvalidateRect(taskbar, nullptr, FALSE);
}

LRESULT ToolbarMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const bool valid = wParam == 0 && OkShown();
  switch (message) {
    case TB_BUTTONCOUNT:
      return OkShown() ? 1 : 0;
    case TB_GETBUTTON: {
      auto* out = reinterpret_cast<TBBUTTON*>(lParam);
      if (!valid || !out) return FALSE;
      TaskbarState* s = StateOf(hwnd);
      *out = TBBUTTON{};
      out->iBitmap = I_IMAGENONE;
      out->idCommand = IDOK;
      out->fsState = TBSTATE_ENABLED | (s && s->pressed ? TBSTATE_PRESSED : 0);
      out->iString = -1;
      return TRUE;
    }
    case TB_GETITEMRECT: {
      auto* out = reinterpret_cast<RECT*>(lParam);
      if (!valid || !out) return FALSE;
      *out = OkRect(hwnd);
      return TRUE;
    }
    case TB_GETTOOLTIPTEXT: {
      auto* buffer = reinterpret_cast<LPWSTR>(lParam);
      if (!buffer) return 0;
      buffer[0] = 0;
      if (!valid) return 0;
      buffer[0] = u'o';
      buffer[1] = u'k';
      buffer[2] = 0;
      return 2;
    }
  }
  return 0;
}

void Paint(HWND hwnd) {
  controls::PaintScope paint(hwnd);
  gdi::Canvas* canvas = paint.canvas();
  if (!canvas) return;
  RECT client;
  GetClientRect(hwnd, &client);
  canvas->FillRect(client, look::kTaskbar);
  const gdi::Font* font = gdi::GetFont(gdi::Weight::Bold, look::kTaskbarTitlePixels);
  if (!font) return;
  RECT titleArea{kTitleMargin, 0, client.right - kTitleMargin, client.bottom};
  if (OkShown()) {
    RECT ok = OkRect(hwnd);
    titleArea.right = ok.left - kTitleMargin;
    TaskbarState* s = StateOf(hwnd);
    RECT face{ok.left + 2, 4, ok.right - 3, client.bottom - 4};
    if (s && s->pressed) canvas->FillRect(face, look::kTaskbarText);
    canvas->FrameRect(face, look::kTaskbarText);
    gdi::DrawTextInRect(*canvas, *font, u"ok", face, gdi::kTextCenter | gdi::kTextVCenter,
                        s && s->pressed ? look::kTaskbar : look::kTaskbarText);
  }
  gdi::DrawTextInRect(*canvas, *font, user::TextOf(hwnd), titleArea, gdi::kTextVCenter | gdi::kTextEndEllipsis,
                      look::kTaskbarText);
}

void FitToScreen(HWND hwnd) {
  SIZE screen = user::ScreenSize();
  SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, screen.cx, look::kTaskbarHeight, SWP_NOACTIVATE);
}

bool InOk(HWND hwnd, LPARAM lParam) {
  RECT ok = OkRect(hwnd);
  return PtInRect(&ok, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
}

void SetPressed(HWND hwnd, TaskbarState& s, bool pressed) {
  if (s.pressed == pressed) return;
  s.pressed = pressed;
  InvalidateRect(hwnd, nullptr, FALSE);
}

LRESULT CALLBACK TaskbarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE:
      user::SetNeverActivate(hwnd, true);
      user::SetWindowState(hwnd, std::make_unique<TaskbarState>());
      break;
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_ERASEBKGND:
      return 1;   // the title bar paints all of itself
    case WM_SETTINGCHANGE:
      if (wParam == SETTINGCHANGE_RESET) FitToScreen(hwnd);
      return 0;
    case WM_LBUTTONDOWN:
      if (TaskbarState* s = StateOf(hwnd); s && OkShown() && InOk(hwnd, lParam)) {
        s->tracking = true;
        SetCapture(hwnd);
        SetPressed(hwnd, *s, true);
      }
      return 0;
    case WM_MOUSEMOVE:
      if (TaskbarState* s = StateOf(hwnd); s && s->tracking) SetPressed(hwnd, *s, InOk(hwnd, lParam));
      return 0;
    case WM_LBUTTONUP:
      if (TaskbarState* s = StateOf(hwnd); s && s->tracking) {
        bool over = InOk(hwnd, lParam);
        ReleaseCapture();
        if (over) PressOkButton();
      }
      return 0;
    case WM_CAPTURECHANGED:
      if (TaskbarState* s = StateOf(hwnd)) {
        s->tracking = false;
        SetPressed(hwnd, *s, false);
      }
      return 0;
    case TB_BUTTONCOUNT:
    case TB_GETBUTTON:
    case TB_GETITEMRECT:
    case TB_GETTOOLTIPTEXT:
      return ToolbarMessage(hwnd, message, wParam, lParam);
    case WM_DESTROY:
      if (theTaskbar == hwnd) theTaskbar = nullptr;
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

void RegisterTaskbarClass() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = TaskbarProc;
  wc.lpszClassName = kTaskbarClassName;
  user::RegisterSystemClass(wc);
}

void StartShell() {
  if (Taskbar()) return;
  static bool observing = false;
  if (!observing) {
    observing = true;
    // A new window in front, or a new title on it, shows in the taskbar.
    user::AddActivationObserver(ShowFrontTitle);
  }
  SIZE screen = user::ScreenSize();
  theTaskbar = CreateWindowExW(WS_EX_TOPMOST, kTaskbarClassName, u"", WS_POPUP | WS_VISIBLE, 0, 0, screen.cx,
                               look::kTaskbarHeight, nullptr, nullptr, nullptr, nullptr);
  ShowFrontTitle();
}

HWND Taskbar() { return IsWindow(theTaskbar) ? theTaskbar : nullptr; }

bool PressOkButton() {
  HWND front = Front();
  if (!Taskbar() || !front || !WantsOkButton(front)) return false;
  // Posted, so that a modal loop that the command ends sees a message and
  // returns, even when the press came from outside the message loop.
  PostMessageW(front, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
  return true;
}

}  // namespace tivvel::shell
