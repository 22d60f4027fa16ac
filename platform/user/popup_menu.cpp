// Popup menu tracking: the menu windows ("#32768"), their layout, and the
// nested loop that turns taps and keys into a chosen command.
#include "user/popup_menu.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "user/screen.h"
#include "user/dialog_text.h"
#include "user/dialog_window.h"
#include "user/menu_object.h"
#include "user/modal_loop.h"
#include "user/system_class.h"
#include "user/window.h"
#include "user/window_state.h"

namespace tivvel::user {
namespace {

struct Session;

struct LaidOutItem {
  MenuItem item;
  RECT rect{};  // client coordinates of its menu window
};

// An item with no id, text or submenu counts as a separator even without MF_SEPARATOR, so it gets
// the lower height and cannot be highlighted or chosen.
bool IsSeparator(const MenuItem& item) {
  return (item.flags & MF_SEPARATOR) || (item.id == 0 && item.text.empty() && !item.submenu);
}
bool IsSubmenu(const MenuItem& item) { return (item.flags & MF_POPUP) && item.submenu; }
bool IsEnabled(const MenuItem& item) { return !(item.flags & (MF_GRAYED | MF_DISABLED)); }

struct MenuWindowState : WindowState {
  // Points at the Session on TrackPopupMenuEx's stack. WM_DESTROY clears it, and it is null until
  // OpenMenuWindow has filled in the state.
  Session* session = nullptr;
  std::vector<LaidOutItem> items;
  // Index into items, or -1 for none.
  int highlighted = -1;
  int itemWidth = 0;
  // A menu taller than the screen shows an arrow strip at its top and its
  // bottom and the items from first on that fit whole between them.
  bool scrolls = false;
  int first = 0;
  int heldArrow = 0;   // -1 up, 1 down: the arrow the stylus holds
};

constexpr UINT_PTR kScrollTimer = 1;
// A held arrow scrolls once at once, again after 400 ms, then every 80 ms.
constexpr UINT kScrollDelayMs = 400;
constexpr UINT kScrollIntervalMs = 80;

// One TrackPopupMenuEx call: its open levels, first the menu given, then
// each open submenu.
struct Session {
  HWND owner = nullptr;
  bool notifyOwner = false;  // WM_INITMENUPOPUP before each level opens
  // The index is the depth: the front is the menu given, which holds the capture, and the back is
  // the level that takes the keys.
  std::vector<HWND> levels;
  bool closed = false;
  // Set before the menu gives up the capture itself, so that PopupMenuProc does not take
  // WM_CAPTURECHANGED for a loss to someone else.
  bool ownCaptureRelease = false;
  bool stylusDownSeen = false;  // a release of an earlier press chooses nothing
  // Stays empty when the menu is dismissed, which keeps "nothing chosen" apart from an item whose
  // id is 0.
  std::optional<UINT> chosen;
  POINT stylus{};  // screen coordinates of the stylus's last report
};

MenuWindowState* MenuOf(HWND hwnd) { return StateOf<MenuWindowState>(hwnd); }

int HeightOf(const MenuItem& item) { return IsSeparator(item) ? kMenuSeparatorHeight : kMenuItemHeight; }

// The menu's items, all as wide as the widest text (but no wider than the
// screen), and the size that shows them all inside a one-pixel border.
std::vector<LaidOutItem> LayOut(HMENU menu, SIZE& size, int& itemWidth) {
  std::vector<LaidOutItem> items;
  const int count = GetMenuItemCount(menu);
  int width = kMenuMinWidth;
  int height = 0;
  for (int i = 0; i < count; ++i) {
    auto item = MenuItemAt(menu, i);
    if (!item) continue;
    const int textWidth = IsSeparator(*item) ? 0 : TextWidth(item->text);
    // Every item reserves room for the submenu arrow, whether or not it opens one.
    width = std::max(width, 2 * kMenuTextMargin + kMenuSubmenuArrow + textWidth);
    height += HeightOf(*item);
    // The item is moved from here, so its width and height must be taken before this line.
    items.push_back(LaidOutItem{std::move(*item), {}});
  }
  itemWidth = std::min<int>(width, user::ScreenSize().cx - 2 * kMenuBorder);
  size = SIZE{itemWidth + 2 * kMenuBorder, height + 2 * kMenuBorder};
  return items;
}

RECT ArrowRect(HWND hwnd, int arrow) {
  RECT client{};
  GetClientRect(hwnd, &client);
  InflateRect(&client, -kMenuBorder, -kMenuBorder);
  if (arrow < 0) client.bottom = client.top + kMenuScrollArrowHeight;
  else client.top = client.bottom - kMenuScrollArrowHeight;
  return client;
}

// Stacks the items from first on top to bottom; an item that is scrolled
// away, or does not fit whole, gets an empty rectangle.
void PlaceItems(HWND hwnd, MenuWindowState& state) {
  RECT client{};
  GetClientRect(hwnd, &client);
  int y = kMenuBorder + (state.scrolls ? kMenuScrollArrowHeight : 0);
  const int bottom = client.bottom - kMenuBorder - (state.scrolls ? kMenuScrollArrowHeight : 0);
  bool room = true;
  for (size_t i = 0; i < state.items.size(); ++i) {
    LaidOutItem& laid = state.items[i];
    const int height = HeightOf(laid.item);
    // Once an item does not fit, room stays false. Otherwise a low separator further down could
    // still fit and would show out of order.
    room = room && y + height <= bottom;
    // Items before first do not advance y, so item first lands at the top.
    if (static_cast<int>(i) < state.first || !room) {
      laid.rect = RECT{};
      continue;
    }
    laid.rect = RECT{kMenuBorder, y, kMenuBorder + state.itemWidth, y + height};
    y += height;
  }
}

bool CanScroll(const MenuWindowState& state, int step) {
  if (!state.scrolls || state.items.empty()) return false;
  // Down is possible while the last item has an empty rectangle. This relies on PlaceItems having
  // run for the current value of first.
  return step < 0 ? state.first > 0 : IsRectEmpty(&state.items.back().rect);
}

void Scroll(HWND hwnd, MenuWindowState& state, int step) {
  if (!CanScroll(state, step)) return;
  state.first += step;
  PlaceItems(hwnd, state);
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Scrolls until item index is shown whole.
void ScrollToShow(HWND hwnd, MenuWindowState& state, int index) {
  // SetHighlight passes -1 to clear the highlight; nothing is scrolled then.
  if (index < 0 || index >= static_cast<int>(state.items.size())) return;
  while (index < state.first) Scroll(hwnd, state, -1);
  // Scroll places the items again, so the rectangle tested is up to date on each round. CanScroll
  // ends the loop once the last item shows.
  while (IsRectEmpty(&state.items[static_cast<size_t>(index)].rect) && CanScroll(state, 1))
    Scroll(hwnd, state, 1);
}

// Moves a rectangle of the given size so that it lies on the screen.
POINT KeepOnScreen(POINT topLeft, SIZE size) {
  const SIZE screen = user::ScreenSize();
  // The outer max wins, so a rectangle larger than the screen starts at 0. On a screen 240 wide, a
  // menu 100 wide asked for at x = 200 moves to min(200, 140) = 140.
  topLeft.x = std::max<LONG>(0, std::min<LONG>(topLeft.x, screen.cx - size.cx));
  topLeft.y = std::max<LONG>(0, std::min<LONG>(topLeft.y, screen.cy - size.cy));
  return topLeft;
}

// Creates a menu window; place(size) gives its top-left corner.
template <class Place>
HWND OpenMenuWindow(Session& session, HMENU menu, Place place) {
  SIZE size{};
  int itemWidth = 0;
  auto items = LayOut(menu, size, itemWidth);
  if (items.empty()) return nullptr;
  const LONG screenHeight = user::ScreenSize().cy;
  // A menu that is too tall is cut to the screen height before it is placed, and shows its arrow
  // strips instead of the items that no longer fit.
  const bool scrolls = size.cy > screenHeight;
  if (scrolls) size.cy = screenHeight;
  const POINT at = KeepOnScreen(place(size), size);
  HWND hwnd = CreateWindowExW(WS_EX_TOPMOST, kPopupMenuClassName, u"", WS_POPUP, at.x, at.y,
                              size.cx, size.cy, session.owner, nullptr, nullptr, nullptr);
  if (!hwnd) return nullptr;
  // PopupMenuProc attaches the state during WM_NCCREATE, so it can be fetched as soon as the
  // window exists.
  auto* state = MenuOf(hwnd);
  if (!state) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  state->session = &session;
  state->items = std::move(items);
  state->itemWidth = itemWidth;
  state->scrolls = scrolls;
  // Needs the items, their width and the scrolls flag set above, and the window at its final size.
  PlaceItems(hwnd, *state);
  SetNeverActivate(hwnd, true);
  SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  // Added last, so that hit testing and key handling meet only levels that are completely filled
  // in.
  session.levels.push_back(hwnd);
  return hwnd;
}

RECT ScreenRectOf(HWND hwnd, const RECT& client) {
  POINT a{client.left, client.top}, b{client.right, client.bottom};
  ClientToScreen(hwnd, &a);
  ClientToScreen(hwnd, &b);
  return RECT{a.x, a.y, b.x, b.y};
}

void SetHighlight(HWND level, int index) {
  auto* state = MenuOf(level);
  if (!state) return;
  // Comes before the equality test, so that an item already highlighted but scrolled away is
  // brought back into view. It also settles the rectangles that are invalidated below.
  ScrollToShow(level, *state, index);
  if (state->highlighted == index) return;
  auto invalidate = [&](int i) {
    if (i >= 0 && i < static_cast<int>(state->items.size()))
      InvalidateRect(level, &state->items[static_cast<size_t>(i)].rect, TRUE);
  };
  invalidate(state->highlighted);
  state->highlighted = index;
  invalidate(index);
}

// Closes every level deeper than depth (0 = keep only the first).
void CloseDeeperThan(Session& session, size_t depth) {
  // With three levels open and depth 0, two are closed and one stays.
  while (session.levels.size() > depth + 1) {
    HWND level = session.levels.back();
    // Taken off the list before it is destroyed, because WM_DESTROY edits the same list while
    // DestroyWindow runs.
    session.levels.pop_back();
    if (IsWindow(level)) DestroyWindow(level);
  }
}

void CloseAll(Session& session) {
  // Releasing the capture and destroying windows can lead back here through PopupMenuProc, and
  // TrackPopupMenuEx calls this again after its loop. The flag turns those later calls into
  // no-ops.
  if (session.closed) return;
  session.closed = true;
  session.ownCaptureRelease = true;
  if (!session.levels.empty() && GetCapture() == session.levels.front()) ReleaseCapture();
  // Deepest first; each window's WM_DESTROY takes itself off the list.
  while (!session.levels.empty()) {
    HWND level = session.levels.back();
    session.levels.pop_back();
    if (IsWindow(level)) DestroyWindow(level);
  }
}

int NextSelectable(const MenuWindowState& state, int from, int step) {
  const int count = static_cast<int>(state.items.size());
  if (count == 0) return -1;
  int i = from;
  for (int tries = 0; tries < count; ++tries) {
    // A negative from starts at the first or the last item, depending on step. Otherwise the index
    // wraps: with five items, 4 going down gives (4 + 1 + 5) % 5 = 0, and 0 going up gives 4.
    i = i < 0 ? (step > 0 ? 0 : count - 1) : (i + step + count) % count;
    // Disabled items can be highlighted; OnKey and OnStylus refuse to choose them. If there are
    // only separators, the result is -1.
    if (!IsSeparator(state.items[static_cast<size_t>(i)].item)) return i;
  }
  return -1;
}

// Opens the submenu of item index of the level at depth beside that item
// (to its right, or to its left where the screen ends).
void OpenSubmenu(Session& session, size_t depth, int index, bool highlightFirst) {
  HWND parent = session.levels[depth];
  auto* state = MenuOf(parent);
  if (!state || index < 0 || index >= static_cast<int>(state->items.size())) return;
  const LaidOutItem& laid = state->items[static_cast<size_t>(index)];
  if (!IsSubmenu(laid.item) || !IsEnabled(laid.item)) return;
  // Closes a submenu opened from another item of this level. The level itself stays, so laid
  // remains valid.
  CloseDeeperThan(session, depth);
  RECT parentRect{};
  GetWindowRect(parent, &parentRect);
  const RECT itemRect = ScreenRectOf(parent, laid.rect);
  const SIZE screen = user::ScreenSize();
  // The handle and the rectangles are copied out first, so that nothing reads laid after the
  // owner's WM_INITMENUPOPUP handler has run.
  HMENU submenu = laid.item.submenu;
  if (session.notifyOwner)
    SendMessageW(session.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(submenu),
                 MAKELPARAM(index, FALSE));
  // The submenu is laid out after the owner was notified, so changes the owner makes to it in that
  // handler are shown.
  HWND child = OpenMenuWindow(session, submenu, [&](SIZE size) {
    LONG left = parentRect.right;
    // With a parent from 100 to 180, a child 80 wide and a screen 240 wide, 180 + 80 passes the
    // edge, so the child opens at 100 - 80 = 20.
    if (left + size.cx > screen.cx) left = parentRect.left - size.cx;
    // Moving up by the border puts the child's first item level with the item that opened it.
    return POINT{left, itemRect.top - kMenuBorder};
  });
  if (child && highlightFirst) {
    auto* childState = MenuOf(child);
    SetHighlight(child, NextSelectable(*childState, -1, 1));
  }
}

void Choose(Session& session, const MenuItem& item) {
  // The id must be copied before CloseAll, because item belongs to a menu window that CloseAll
  // destroys.
  session.chosen = item.id;
  CloseAll(session);
}

// The level and item under a screen point, deepest level first.
struct Hit {
  size_t depth = 0;
  int index = -1;  // -1: on the level but on no item
  int arrow = 0;   // -1, 1: on the level's up or down scroll arrow
};
std::optional<Hit> HitTest(const Session& session, POINT screen) {
  // Submenus can overlap their parents, so the deepest level under the point wins. The decrement
  // inside the condition lets the unsigned index reach 0 and stop.
  for (size_t d = session.levels.size(); d-- > 0;) {
    HWND level = session.levels[d];
    RECT windowRect{};
    if (!GetWindowRect(level, &windowRect)) continue;
    if (screen.x < windowRect.left || screen.x >= windowRect.right || screen.y < windowRect.top ||
        screen.y >= windowRect.bottom)
      continue;
    const auto* state = MenuOf(level);
    POINT client = screen;
    ScreenToClient(level, &client);
    if (state && state->scrolls) {
      for (int arrow : {-1, 1}) {
        const RECT r = ArrowRect(level, arrow);
        if (PtInRect(&r, client)) return Hit{d, -1, arrow};
      }
    }
    for (size_t i = 0; state && i < state->items.size(); ++i) {
      const RECT& r = state->items[i].rect;
      // Items that are scrolled away have empty rectangles, which contain no point.
      if (client.x >= r.left && client.x < r.right && client.y >= r.top && client.y < r.bottom)
        return Hit{d, static_cast<int>(i)};
    }
    return Hit{d, -1};
  }
  return std::nullopt;
}

const MenuItem* ItemAt(const Session& session, const Hit& hit) {
  const auto* state = MenuOf(session.levels[hit.depth]);
  if (!state || hit.index < 0) return nullptr;
  // The pointer leads into the level's own state, so it must not be used after that level is
  // closed.
  return &state->items[static_cast<size_t>(hit.index)].item;
}

// The stylus on a scroll arrow scrolls one item, and goes on scrolling
// while it stays there.
void HoldArrow(HWND level, int arrow) {
  auto* state = MenuOf(level);
  if (!state) return;
  Scroll(level, *state, arrow);
  state->heldArrow = arrow;
  SetTimer(level, kScrollTimer, kScrollDelayMs, nullptr);
}

void ReleaseArrows(const Session& session) {
  for (HWND level : session.levels) {
    auto* state = MenuOf(level);
    if (!state || !state->heldArrow) continue;
    state->heldArrow = 0;
    KillTimer(level, kScrollTimer);
  }
}

void RepeatScroll(HWND level, MenuWindowState& state) {
  const Session* session = state.session;
  const auto hit = session ? HitTest(*session, session->stylus) : std::nullopt;
  // Judged by the stylus position of the last report, so sliding off the arrow stops the
  // repetition even without a release.
  const bool still = hit && session->levels[hit->depth] == level && hit->arrow == state.heldArrow;
  if (!still || !CanScroll(state, state.heldArrow)) {
    state.heldArrow = 0;
    KillTimer(level, kScrollTimer);
    return;
  }
  Scroll(level, state, state.heldArrow);
  // Setting the same timer id again replaces the longer first delay with the repeat interval.
  SetTimer(level, kScrollTimer, kScrollIntervalMs, nullptr);
}

void OnStylus(Session& session, UINT message, POINT screen) {
  session.stylus = screen;
  const auto hit = HitTest(session, screen);
  if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
    session.stylusDownSeen = true;
    if (!hit) {
      CloseAll(session);  // a tap outside dismisses the menu
      return;
    }
    if (hit->arrow) {
      HoldArrow(session.levels[hit->depth], hit->arrow);
      return;
    }
    const MenuItem* item = ItemAt(session, *hit);
    HWND level = session.levels[hit->depth];
    if (!item || IsSeparator(*item)) {
      // A tap on the border or a separator clears the highlight but keeps the menu open.
      SetHighlight(level, -1);
      return;
    }
    SetHighlight(level, hit->index);
    if (IsSubmenu(*item)) OpenSubmenu(session, hit->depth, hit->index, false);
    else CloseDeeperThan(session, hit->depth);
    return;
  }
  if (!session.stylusDownSeen) return;  // the press began before the menu opened
  const MenuItem* item = hit ? ItemAt(session, *hit) : nullptr;
  if (message == WM_MOUSEMOVE) {
    // Moving only changes the highlight. Submenus open and close on a press, not while the stylus
    // slides.
    if (hit && item && !IsSeparator(*item)) SetHighlight(session.levels[hit->depth], hit->index);
    return;
  }
  // WM_LBUTTONUP: a release on a command chooses it.
  ReleaseArrows(session);
  // A release on an arrow, a separator, a submenu item or a disabled item leaves the menu open.
  if (item && !IsSeparator(*item) && !IsSubmenu(*item) && IsEnabled(*item)) Choose(session, *item);
}

void OnKey(Session& session, WPARAM key) {
  // FilterMenuInput has checked that levels is not empty; otherwise the subtraction would wrap and
  // back() would be invalid.
  const size_t depth = session.levels.size() - 1;
  HWND level = session.levels.back();
  auto* state = MenuOf(level);
  if (!state) return;
  const int current = state->highlighted;
  const MenuItem* item =
      current >= 0 ? &state->items[static_cast<size_t>(current)].item : nullptr;
  switch (key) {
    case VK_UP:
      // With nothing highlighted, current is -1, so Up starts at the bottom and Down at the top.
      SetHighlight(level, NextSelectable(*state, current, -1));
      break;
    case VK_DOWN:
      SetHighlight(level, NextSelectable(*state, current, 1));
      break;
    case VK_RIGHT:
      if (item && IsSubmenu(*item)) OpenSubmenu(session, depth, current, true);
      break;
    case VK_LEFT:
      // Closes just the deepest level: at depth 2 this keeps levels 0 and 1. On the first level
      // Left does nothing, whereas Escape ends the menu.
      if (depth > 0) CloseDeeperThan(session, depth - 1);
      break;
    case VK_ESCAPE:
      if (depth > 0) CloseDeeperThan(session, depth - 1);
      else CloseAll(session);
      break;
    case VK_RETURN:
      if (!item || !IsEnabled(*item)) break;
      if (IsSubmenu(*item)) OpenSubmenu(session, depth, current, true);
      else Choose(session, *item);
      break;
    default:
      break;
  }
}

bool IsStylusMessage(UINT message) {
  return message == WM_LBUTTONDOWN || message == WM_LBUTTONUP || message == WM_MOUSEMOVE ||
         message == WM_LBUTTONDBLCLK;
}
bool IsKeyMessage(UINT message) {
  return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR ||
         message == WM_SYSKEYDOWN || message == WM_SYSKEYUP || message == WM_SYSCHAR;
}

// The loop's filter: every stylus and key message belongs to the menu while
// it is open.
bool FilterMenuInput(Session& session, MSG& msg) {
  // Once the menu has closed, messages go through normal dispatch again.
  if (session.closed || session.levels.empty()) return false;
  if (IsStylusMessage(msg.message)) {
    POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
    // The position is relative to the window that got the message, while the levels are compared
    // in screen coordinates.
    ClientToScreen(msg.hwnd, &p);
    OnStylus(session, msg.message, p);
    return true;
  }
  if (IsKeyMessage(msg.message)) {
    // The other key messages are swallowed too, so no character or key release reaches the owner's
    // window while the menu is open.
    if (msg.message == WM_KEYDOWN) OnKey(session, msg.wParam);
    return true;
  }
  return false;
}

LRESULT CALLBACK PopupMenuProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE:
      SetWindowState(hwnd, std::make_unique<MenuWindowState>());
      break;
    case WM_PAINT:
      PaintPopupMenu(hwnd);
      return 0;
    case WM_TIMER:
      if (auto* state = MenuOf(hwnd); state && wParam == kScrollTimer) {
        RepeatScroll(hwnd, *state);
        return 0;
      }
      break;
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
      // Losing the stylus to someone else ends the menu without a command.
      if (auto* state = MenuOf(hwnd); state && state->session && !state->session->closed &&
                                      !state->session->ownCaptureRelease)
        CloseAll(*state->session);
      return 0;
    case WM_DESTROY:
      if (auto* state = MenuOf(hwnd); state && state->session) {
        Session& session = *state->session;
        auto& levels = session.levels;
        // CloseAll takes windows off the list and sets closed before destroying them, so this
        // holds just when something else destroys the first level.
        if (!levels.empty() && levels.front() == hwnd && !session.closed) {
          // Destroyed from outside (its owner went): the menu ends.
          levels.erase(levels.begin());
          CloseAll(session);
        }
        // Covers a submenu window destroyed from outside. For a level that was already taken off
        // the list this removes nothing.
        levels.erase(std::remove(levels.begin(), levels.end(), hwnd), levels.end());
        state->session = nullptr;
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

std::vector<PopupMenuItemInfo> PopupMenuItems(HWND menuWindow) {
  std::vector<PopupMenuItemInfo> result;
  const auto* state = MenuOf(menuWindow);
  if (!state) return result;
  for (size_t i = 0; i < state->items.size(); ++i) {
    const LaidOutItem& laid = state->items[i];
    PopupMenuItemInfo info;
    info.id = laid.item.id;
    info.text = laid.item.text;
    // A hidden item reports an empty rectangle. Converting its zero rectangle would give a point
    // at the window's corner instead.
    info.rect = IsRectEmpty(&laid.rect) ? RECT{} : ScreenRectOf(menuWindow, laid.rect);
    info.separator = IsSeparator(laid.item);
    info.submenu = IsSubmenu(laid.item);
    info.highlighted = state->highlighted == static_cast<int>(i);
    result.push_back(std::move(info));
  }
  return result;
}

std::optional<PopupMenuArrows> PopupMenuScrollArrows(HWND menuWindow) {
  const auto* state = MenuOf(menuWindow);
  if (!state || !state->scrolls) return std::nullopt;
  return PopupMenuArrows{ArrowRect(menuWindow, -1), ArrowRect(menuWindow, 1), CanScroll(*state, -1),
                         CanScroll(*state, 1)};
}

void RegisterPopupMenuClass() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = PopupMenuProc;
  wc.lpszClassName = kPopupMenuClassName;
  RegisterSystemClass(wc);
}

}  // namespace tivvel::user

using namespace tivvel::user;

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS) {
  const bool returnCommand = flags & TPM_RETURNCMD;
  if (GetMenuItemCount(menu) <= 0) return FALSE;
  // Without TPM_RETURNCMD the choice is delivered as a message, which needs a window to receive
  // it.
  if (!returnCommand && !IsWindow(owner)) return FALSE;

  Session session;
  // The top-level window owns the menu windows and gets WM_INITMENUPOPUP, while WM_COMMAND goes to
  // the window the caller named.
  session.owner = owner ? TopLevelOf(owner) : nullptr;
  session.notifyOwner = session.owner && !(flags & TPM_NONOTIFY);
  if (session.notifyOwner)
    SendMessageW(session.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
  HWND root = OpenMenuWindow(session, menu, [&](SIZE size) {
    LONG left = x, top = y;
    // For x = 200 and a menu 80 wide, right alignment gives 120 and centring gives 160.
    if (flags & TPM_RIGHTALIGN) left = x - size.cx;
    else if (flags & TPM_CENTERALIGN) left = x - size.cx / 2;
    if (flags & TPM_BOTTOMALIGN) top = y - size.cy;
    else if (flags & TPM_VCENTERALIGN) top = y - size.cy / 2;
    return POINT{left, top};
  });
  if (!root) return FALSE;
  // With the capture, stylus messages outside the menu arrive here too, which is how OnStylus sees
  // the tap that dismisses it.
  SetCapture(root);

  RunModalLoop([&session] { return session.closed; },
               [&session](MSG& msg) { return FilterMenuInput(session, msg); });
  // The loop can also end on WM_QUIT with the menu still open. The windows must go before session,
  // which they point to, leaves scope.
  CloseAll(session);

  if (!session.chosen) return returnCommand ? 0 : TRUE;
  if (returnCommand) return static_cast<BOOL>(*session.chosen);
  // Posted rather than sent, so the owner handles the command from its message loop after the menu
  // has gone.
  PostMessageW(owner, WM_COMMAND, MAKEWPARAM(*session.chosen, 0), 0);
  return TRUE;
}
