/*
 * Records the flags passed to SHInitDialog and acts on them. That call stores them, then resizes
 * the dialog, lowers the input panel and repaints the taskbar as the flags ask. The other
 * functions answer later questions from the same list, reached through Requests, which prunes it
 * at every access.
 */
#include "shell/dialog_requests.h"

#include <aygshell.h>

#include <algorithm>
#include <vector>

#include "user/screen.h"
#include "shell/classes.h"
#include "shell/input_panel.h"
#include "shell/shell.h"
#include "user/text.h"
#include "user/window.h"

namespace tivvel::shell {
namespace {

struct Request {
  HWND hwnd;
  DWORD flags;
};

// Handles are never reused, so an entry of a destroyed window can only be
// stale, never wrong; it is dropped on the next look.
std::vector<Request>& Requests() {
  static std::vector<Request> requests;
  std::erase_if(requests, [](const Request& r) { return !IsWindow(r.hwnd); });
  return requests;
}

// Keeps one entry per window: a second call replaces the earlier flags rather than adding to them.
void Remember(HWND hwnd, DWORD flags) {
  auto& requests = Requests();
  auto it = std::find_if(requests.begin(), requests.end(), [&](const Request& r) { return r.hwnd == hwnd; });
  if (it == requests.end()) requests.push_back(Request{hwnd, flags});
  else it->flags = flags;
}

}  // namespace

DWORD DialogRequests(HWND hwnd) {
  for (const Request& r : Requests())
    if (r.hwnd == hwnd) return r.flags;
  return 0;
}

bool WantsOkButton(HWND hwnd) {
  if (!user::IsLiveWindow(hwnd)) return false;
  return (user::ExStyleOf(hwnd) & WS_EX_CAPTIONOKBTN) || (DialogRequests(hwnd) & SHIDIF_DONEBUTTON);
}

// Starts from the work area and lowers its bottom edge to the highest visible menu bar owned by
// dialog. With a work area ending at 320 and a bar whose top is 294, the result ends at 294.
RECT FullScreenDialogArea(HWND dialog) {
  RECT area = user::WorkArea();
  for (HWND h : user::TopLevelWindows()) {
    if (!user::IsLiveWindow(h) || user::OwnerOf(h) != dialog || !IsWindowVisible(h)) continue;
    if (!user::EqualsNoCase(user::ClassNameOf(h), kMenuBarClassName)) continue;
    area.bottom = std::min(area.bottom, user::ScreenRectOf(h).top);
  }
  return area;
}

}  // namespace tivvel::shell

using namespace tivvel::shell;

BOOL SHInitDialog(SHINITDLGINFO* info) {
  if (!info || !IsWindow(info->hDlg)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Without SHIDIM_FLAGS, dwFlags is not read; the call succeeds and flags stored earlier remain.
  if (!(info->dwMask & SHIDIM_FLAGS)) return TRUE;
  HWND dialog = info->hDlg;
  DWORD flags = info->dwFlags;
  // Stored before the window moves, so code run by the move already sees the new flags.
  Remember(dialog, flags);
  if (flags & (SHIDIF_SIZEDLG | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_FULLSCREENNOMENUBAR)) {
    // Measured now, so only a menu bar that is already visible shortens the area.
    RECT area = FullScreenDialogArea(dialog);
    MoveWindow(dialog, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
  }
  if (flags & SHIDIF_SIPDOWN) SetInputPanelUp(false);
  // The ok button depends on the flags just stored, so the taskbar must be drawn again.
  if (HWND taskbar = Taskbar()) InvalidateRect(taskbar, nullptr, FALSE);
  return TRUE;
}
