#include "user/dialog_scroll.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "user/screen.h"
#include "gdi/look.h"
#include "user/dialog_state.h"
#include "user/window_object.h"

namespace tivvel::user {
namespace {

constexpr int kBarWidth = gdi::look::kScrollBarWidth;

bool IsBar(const DialogState& s, HWND h) { return h == s.verticalBar || h == s.horizontalBar; }

// The controls' extent at scroll position 0, in client coordinates, with as
// much margin on the right and bottom as the controls leave on the left and
// top.
SIZE ContentSize(HWND dialog, const DialogState& s) {
  LONG right = 0, bottom = 0, left = std::numeric_limits<LONG>::max(), top = std::numeric_limits<LONG>::max();
  const Window* w = WindowOf(dialog);
  for (HWND c : w->children) {
    const Window* child = WindowOf(c);
    if (!child || IsBar(s, c) || !(child->style & WS_VISIBLE)) continue;
    RECT r = child->rect;
    OffsetRect(&r, s.scroll.x, s.scroll.y);
    right = std::max(right, r.right);
    bottom = std::max(bottom, r.bottom);
    left = std::min(left, std::max(LONG{0}, r.left));
    top = std::min(top, std::max(LONG{0}, r.top));
  }
  if (left == std::numeric_limits<LONG>::max()) return SIZE{0, 0};
  return SIZE{right + left, bottom + top};
}

// Moves the controls (not the bars) so that the content's point `to` is at
// the client area's top-left.
void ScrollTo(HWND dialog, DialogState& s, POINT to) {
  const LONG dx = s.scroll.x - to.x, dy = s.scroll.y - to.y;
  if (dx == 0 && dy == 0) return;
  s.scroll = to;
  std::vector<HWND> children = WindowOf(dialog)->children;
  for (HWND c : children) {
    const Window* child = WindowOf(c);
    if (!child || IsBar(s, c)) continue;
    SetWindowPos(c, nullptr, child->rect.left + dx, child->rect.top + dy, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  InvalidateRect(dialog, nullptr, TRUE);
}

void SetBarInfo(HWND bar, int content, int page, int pos) {
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, content - 1, static_cast<UINT>(page), pos, 0};
  SendMessageW(bar, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&info));
}

// Shows the bar at rect (client coordinates) above the controls, making it
// first; with an empty rect, removes it.
void PlaceBar(HWND dialog, HWND& bar, const RECT& rect, DWORD style) {
  if (IsRectEmpty(&rect)) {
    if (bar) DestroyWindow(bar);
    bar = nullptr;
    return;
  }
  if (!bar)
    bar = CreateWindowExW(0, u"SCROLLBAR", u"", WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, dialog, nullptr,
                          nullptr, nullptr);
  if (bar)
    SetWindowPos(bar, HWND_TOP, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOACTIVATE);
}

// The part of the client area the controls show in: less the bars.
SIZE View(HWND dialog, const DialogState& s) {
  RECT client{};
  GetClientRect(dialog, &client);
  return SIZE{client.right - (s.verticalBar ? kBarWidth : 0), client.bottom - (s.horizontalBar ? kBarWidth : 0)};
}

// Shows the bars the content needs in the client area as it is now, and
// keeps the scroll position within the content.
void UpdateBars(HWND dialog, DialogState& s) {
  RECT client{};
  GetClientRect(dialog, &client);
  const SIZE content = ContentSize(dialog, s);
  // Controls that reach into the frame by its width on both sides, as the
  // full-screen dialogs' do, are not worth a bar.
  const LONG slack = 2 * ClientAreaInWindow(*WindowOf(dialog)).left;
  // A bar takes room from the other direction, which may then need its own.
  bool vertical = content.cy > client.bottom + slack;
  bool horizontal = content.cx > client.right + slack - (vertical ? kBarWidth : 0);
  vertical = content.cy > client.bottom + slack - (horizontal ? kBarWidth : 0);
  const LONG viewW = std::max(LONG{0}, client.right - (vertical ? kBarWidth : 0));
  const LONG viewH = std::max(LONG{0}, client.bottom - (horizontal ? kBarWidth : 0));
  PlaceBar(dialog, s.verticalBar, vertical ? RECT{viewW, 0, client.right, viewH} : RECT{}, SBS_VERT);
  PlaceBar(dialog, s.horizontalBar, horizontal ? RECT{0, viewH, viewW, client.bottom} : RECT{}, SBS_HORZ);
  ScrollTo(dialog, s,
           POINT{horizontal ? std::clamp(s.scroll.x, LONG{0}, std::max(LONG{0}, content.cx - viewW)) : 0,
                 vertical ? std::clamp(s.scroll.y, LONG{0}, std::max(LONG{0}, content.cy - viewH)) : 0});
  if (s.verticalBar) SetBarInfo(s.verticalBar, content.cy, viewH, s.scroll.y);
  if (s.horizontalBar) SetBarInfo(s.horizontalBar, content.cx, viewW, s.scroll.x);
}

}  // namespace

void FitDialogToScreen(HWND dialog, DialogState& s, bool recentre) {
  const Window* w = WindowOf(dialog);
  if (!w) return;
  // The window may reach beyond the work area's sides and bottom by its
  // border, no further, and never above it: its caption stays in view.
  const RECT inner = ClientAreaInWindow(*w);   // the client area within the window
  RECT area = user::WorkArea();
  area.left -= inner.left;
  area.right += inner.left;
  area.bottom += inner.left;
  const LONG areaW = area.right - area.left, areaH = area.bottom - area.top;
  const RECT window = w->rect;
  const LONG frameW = (window.right - window.left) - (inner.right - inner.left);
  const LONG frameH = (window.bottom - window.top) - (inner.bottom - inner.top);
  const bool cutAcross = window.right - window.left > areaW, cutDown = window.bottom - window.top > areaH;
  LONG width = std::min(window.right - window.left, areaW);
  LONG height = std::min(window.bottom - window.top, areaH);
  // A dialog cut to the screen in one direction gets room for that
  // direction's bar from the other, where the screen has it, rather than a
  // second bar.
  const SIZE content = ContentSize(dialog, s);
  if (cutAcross && content.cx > width - frameW) height = std::min(areaH, std::max(height, content.cy + frameH + kBarWidth));
  if (cutDown && content.cy > height - frameH) width = std::min(areaW, std::max(width, content.cx + frameW + kBarWidth));
  LONG left = window.left, top = window.top;
  if (recentre && s.centred) {
    left = area.left + (areaW - width) / 2;
    top = area.top + (areaH - height) / 2;
  }
  left = std::clamp(left, area.left, area.right - width);
  top = std::clamp(top, area.top, area.bottom - height);
  if (left != window.left || top != window.top || width != window.right - window.left ||
      height != window.bottom - window.top)
    MoveWindow(dialog, left, top, width, height, TRUE);
  // It opens at the top, as a page does; the dialog keys bring the focus into view.
  UpdateBars(dialog, s);
}

void ScrollDialog(HWND dialog, DialogState& s, bool vertical, WORD code, int thumbPos) {
  HWND bar = vertical ? s.verticalBar : s.horizontalBar;
  if (!bar) return;
  const SIZE view = View(dialog, s);
  const LONG page = vertical ? view.cy : view.cx;
  const LONG line = vertical ? s.baseUnits.cy : s.baseUnits.cx * 2;
  const LONG now = vertical ? s.scroll.y : s.scroll.x;
  LONG to = now;
  switch (code) {
    case SB_LINEUP: to = now - line; break;
    case SB_LINEDOWN: to = now + line; break;
    case SB_PAGEUP: to = now - std::max(line, page - line); break;
    case SB_PAGEDOWN: to = now + std::max(line, page - line); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: to = thumbPos; break;
    case SB_TOP: to = 0; break;
    case SB_BOTTOM: to = std::numeric_limits<LONG>::max() / 2; break;
    default: return;
  }
  const SIZE content = ContentSize(dialog, s);
  to = std::clamp(to, LONG{0}, std::max(LONG{0}, (vertical ? content.cy : content.cx) - page));
  ScrollTo(dialog, s, vertical ? POINT{s.scroll.x, to} : POINT{to, s.scroll.y});
  SetBarInfo(bar, vertical ? content.cy : content.cx, page, to);
}

void ScrollIntoView(HWND dialog, HWND control) {
  DialogState* s = StateOf<DialogState>(dialog);
  if (!s || (!s->verticalBar && !s->horizontalBar)) return;
  // The control itself, or the child of the dialog that holds it.
  HWND child = control;
  while (child && GetParent(child) != dialog) child = GetParent(child);
  const Window* w = WindowOf(child);
  if (!w) return;
  const SIZE view = View(dialog, *s);
  POINT to = s->scroll;
  auto bring = [](LONG& pos, LONG start, LONG end, LONG size) {
    if (end > size) pos += std::min(end - size, start);
    else if (start < 0) pos += start;
  };
  if (s->horizontalBar) bring(to.x, w->rect.left, w->rect.right, view.cx);
  if (s->verticalBar) bring(to.y, w->rect.top, w->rect.bottom, view.cy);
  if (to.x == s->scroll.x && to.y == s->scroll.y) return;
  ScrollTo(dialog, *s, to);
  const SIZE content = ContentSize(dialog, *s);
  if (s->verticalBar) SetBarInfo(s->verticalBar, content.cy, view.cy, s->scroll.y);
  if (s->horizontalBar) SetBarInfo(s->horizontalBar, content.cx, view.cx, s->scroll.x);
}

}  // namespace tivvel::user
