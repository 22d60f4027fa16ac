// The SCROLLBAR class: a bar of its own (SBS_VERT, else horizontal) that
// tells its parent what the stylus asks for and moves only when told.
// A tap on an arrow sends SB_LINEUP / SB_LINEDOWN, on the track SB_PAGEUP /
// SB_PAGEDOWN; a thumb drag sends SB_THUMBTRACK with each position and
// SB_THUMBPOSITION on release; every press ends with SB_ENDSCROLL. The
// parent answers with SBM_SETSCROLLINFO.
#include <algorithm>
#include <memory>

#include "controls/control.h"
#include "controls/control_procs.h"
#include "controls/paint.h"
#include "controls/scroll_bar.h"
#include "user/window_state.h"

namespace tivvel::controls {
namespace {

// min and max are both positions, so 0..99 holds 100 units. pos is what the parent has set;
// trackPos is where a drag has got to, and a drag leaves pos alone.
struct ScrollBarState : user::WindowState {
  int min = 0, max = 0, page = 0, pos = 0;
  int trackPos = 0;
  bool dragging = false;
  int grab = 0;   // from the thumb's leading edge to the stylus
};

bool IsVertical(HWND hwnd) { return StyleOf(hwnd) & SBS_VERT; }

// ScrollBar counts from 0, so min is taken off here and Drag adds it back.
ScrollBar BarOf(HWND hwnd, const ScrollBarState& s, int pos) {
  RECT client{};
  GetClientRect(hwnd, &client);
  return ScrollBar{client, s.max - s.min + 1, s.page, pos - s.min, !IsVertical(hwnd)};
}

// The last position puts the end of the page on max: 0..99 with page 10 stops at 90. A page of 0
// counts as 1, so max itself can be reached, and the outer max keeps the upper bound from falling
// below min, which std::clamp needs.
int Clamp(const ScrollBarState& s, int pos) {
  return std::clamp(pos, s.min, std::max(s.min, s.max - std::max(s.page, 1) + 1));
}

void Notify(HWND hwnd, WORD code, int pos = 0) {
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  // Only the low 16 bits of pos fit here; SIF_TRACKPOS gives the full value. The call returns
  // after the parent has handled it, so SBM_SETSCROLLINFO may already have changed the state.
  SendMessageW(parent, IsVertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)),
               reinterpret_cast<LPARAM>(hwnd));
}

int Along(HWND hwnd, POINT p) { return IsVertical(hwnd) ? p.y : p.x; }

void StylusDown(HWND hwnd, ScrollBarState& s, POINT p) {
  const ScrollBar bar = BarOf(hwnd, s, s.pos);
  const ScrollPart part = bar.HitTest(p);
  if (part == ScrollPart::None) return;
  if (part == ScrollPart::Thumb) {
    RECT thumb = bar.Thumb();
    s.dragging = true;
    s.trackPos = s.pos;
    // Kept through the drag so that the thumb does not jump its edge to the stylus; the capture
    // brings moves from outside the bar too.
    s.grab = Along(hwnd, p) - (IsVertical(hwnd) ? thumb.top : thumb.left);
    SetCapture(hwnd);
    return;
  }
  switch (part) {
    case ScrollPart::LineUp: Notify(hwnd, SB_LINEUP); break;
    case ScrollPart::LineDown: Notify(hwnd, SB_LINEDOWN); break;
    case ScrollPart::PageUp: Notify(hwnd, SB_PAGEUP); break;
    default: Notify(hwnd, SB_PAGEDOWN); break;
  }
  Notify(hwnd, SB_ENDSCROLL);
}

void Drag(HWND hwnd, ScrollBarState& s, POINT p) {
  if (!s.dragging) return;
  // The thumb's length does not depend on pos, so a parent that moves pos during the drag does not
  // upset this.
  const int pos = Clamp(s, s.min + BarOf(hwnd, s, s.pos).PosForThumbTop(Along(hwnd, p) - s.grab));
  if (pos == s.trackPos) return;
  s.trackPos = pos;
  Notify(hwnd, SB_THUMBTRACK, pos);
}

void EndDrag(HWND hwnd, ScrollBarState& s) {
  if (!s.dragging) return;
  // Cleared first: ReleaseCapture brings WM_CAPTURECHANGED, which calls this again and must not
  // send the end twice.
  s.dragging = false;
  Notify(hwnd, SB_THUMBPOSITION, s.trackPos);
  Notify(hwnd, SB_ENDSCROLL);
}

LRESULT SetInfo(HWND hwnd, ScrollBarState& s, const SCROLLINFO* info, bool redraw) {
  if (!info) return s.pos;
  if (info->fMask & SIF_RANGE) {
    s.min = info->nMin;
    s.max = std::max(info->nMin, info->nMax);
  }
  if (info->fMask & SIF_PAGE) s.page = static_cast<int>(std::min<UINT>(info->nPage, s.max - s.min + 1));
  if (info->fMask & SIF_POS) s.pos = info->nPos;
  // Comes last because range and page set the limits: at pos 90 with page 10, a new range of 0..49
  // moves pos to 40.
  s.pos = Clamp(s, s.pos);
  if (redraw) InvalidateRect(hwnd, nullptr, FALSE);
  return s.pos;
}

BOOL GetInfo(const ScrollBarState& s, SCROLLINFO* info) {
  if (!info) return FALSE;
  if (info->fMask & SIF_RANGE) {
    info->nMin = s.min;
    info->nMax = s.max;
  }
  if (info->fMask & SIF_PAGE) info->nPage = static_cast<UINT>(s.page);
  if (info->fMask & SIF_POS) info->nPos = s.pos;
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = s.dragging ? s.trackPos : s.pos;
  return TRUE;
}

}  // namespace

LRESULT CALLBACK ScrollBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    user::SetWindowState(hwnd, std::make_unique<ScrollBarState>());
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  auto* s = user::StateOf<ScrollBarState>(hwnd);
  // Messages that come before WM_NCCREATE find no state yet.
  if (!s) return DefWindowProcW(hwnd, message, wParam, lParam);
  const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_PAINT: {
      PaintScope paint(hwnd);
      if (paint.canvas()) BarOf(hwnd, *s, s->dragging ? s->trackPos : s->pos).Draw(*paint.canvas());
      return 0;
    }
    case WM_ERASEBKGND:
      // Draw fills the whole bar, so no erasing is needed first.
      return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      StylusDown(hwnd, *s, p);
      return 0;
    case WM_MOUSEMOVE:
      Drag(hwnd, *s, p);
      return 0;
    case WM_LBUTTONUP:
      EndDrag(hwnd, *s);
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;
    case WM_CAPTURECHANGED:
      EndDrag(hwnd, *s);
      return 0;
    case WM_SIZE:
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case SBM_SETSCROLLINFO:
      return SetInfo(hwnd, *s, reinterpret_cast<const SCROLLINFO*>(lParam), wParam != 0);
    case SBM_GETSCROLLINFO:
      return GetInfo(*s, reinterpret_cast<SCROLLINFO*>(lParam));
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace tivvel::controls
