// The menu bar (SHCreateMenuBar): a top-level window along the bottom of the
// screen, owned by the program's window. Text buttons with a submenu open it
// on the stylus's press; the other buttons show pressed while the stylus is
// down on them and post their command to the program's window when it comes
// up on them. On a screen too narrow for every button, an overflow button at
// the right end opens a menu of the buttons that do not fit.
#include <aygshell.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/paint.h"
#include "user/screen.h"
#include "gdi/dialog_font.h"
#include "gdi/look.h"
#include "gdi/objects.h"
#include "gdi/text.h"
#include "shell/classes.h"
#include "shell/menu_bar_resource.h"
#include "user/menu_object.h"
#include "user/system_class.h"
#include "user/text.h"
#include "user/window.h"
#include "user/window_state.h"

namespace tivvel::shell {
namespace {

namespace look = gdi::look;
constexpr int kImageSize = 16;
constexpr int kPadding = 4;         // either side of a button's picture or text
constexpr int kSeparatorWidth = 6;
constexpr int kTooltipUnits = 80;   // TB_GETTOOLTIPTEXT's buffer
constexpr int kOverflowWidth = 18;
constexpr WCHAR kOverflowMark[] = u"\u00BB";

struct MenuOwner {
  HMENU menu = nullptr;
  MenuOwner() = default;
  MenuOwner(const MenuOwner&) = delete;
  MenuOwner& operator=(const MenuOwner&) = delete;
  ~MenuOwner() {
    if (menu) DestroyMenu(menu);
  }
};

struct BitmapOwner {
  HBITMAP bitmap = nullptr;
  BitmapOwner() = default;
  BitmapOwner(const BitmapOwner&) = delete;
  BitmapOwner& operator=(const BitmapOwner&) = delete;
  ~BitmapOwner() {
    if (bitmap) DeleteObject(bitmap);
  }
};

struct Button {
  MenuBarButtonEntry entry;
  std::u16string text;
  std::u16string tooltip;
  RECT rect{};   // client coordinates; empty when hidden
};

struct MenuBarState : user::WindowState {
  HWND parent = nullptr;
  // Shared so that an open dropdown keeps its menu even if the bar goes.
  std::shared_ptr<MenuOwner> menu;
  std::unique_ptr<BitmapOwner> strip;
  std::vector<Button> buttons;
  int tracking = -1;   // the button the stylus went down on
  bool pressed = false;
  int open = -1;       // the button whose dropdown is open
  RECT overflow{};     // the overflow button; empty while every button fits
  bool overflowOpen = false;
};

MenuBarState* StateOf(HWND hwnd) { return user::StateOf<MenuBarState>(hwnd); }

bool IsDropdown(const Button& b) {
  return (b.entry.style & TBSTYLE_DROPDOWN) && b.entry.submenu != kNoSubmenu;
}

bool IsHidden(const Button& b) { return b.entry.state & TBSTATE_HIDDEN; }
bool IsEnabled(const Button& b) { return b.entry.state & TBSTATE_ENABLED; }
bool IsSeparator(const Button& b) { return b.entry.style & TBSTYLE_SEP; }

const gdi::Font* TextFont() { return gdi::DialogFont(); }

int WidthOf(const Button& b) {
  if (IsSeparator(b)) return kSeparatorWidth;
  int width = 2 * kPadding;
  if (b.entry.image >= 0) width += kImageSize;
  if (!b.text.empty()) {
    const gdi::Font* font = TextFont();
    width += (font ? gdi::TextWidth(*font, b.text) : 0) + (b.entry.image >= 0 ? kPadding : 2 * kPadding);
  }
  return width;
}

// Buttons side by side from the left, in resource order, the bar's height.
// When they are wider than the bar, the overflow button takes its right end
// and the buttons from the first that no longer fits on are left out (an
// empty rectangle), to be reached through the overflow menu.
void LayOut(MenuBarState& s, int width, int height) {
  int total = 0;
  for (const Button& b : s.buttons)
    if (!IsHidden(b)) total += WidthOf(b);
  const bool overflows = total > width;
  const int room = overflows ? width - kOverflowWidth : width;
  int x = 0;
  bool fits = true;
  for (Button& b : s.buttons) {
    b.rect = RECT{};
    if (IsHidden(b)) continue;
    int buttonWidth = WidthOf(b);
    fits = fits && x + buttonWidth <= room;
    if (!fits) continue;
    b.rect = RECT{x, 0, x + buttonWidth, height};
    x += buttonWidth;
  }
  s.overflow = overflows ? RECT{width - kOverflowWidth, 0, width, height} : RECT{};
}

bool IsOverflowed(const Button& b) { return !IsHidden(b) && IsRectEmpty(&b.rect); }

int ButtonAt(const MenuBarState& s, LPARAM lParam) {
  POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  for (size_t i = 0; i < s.buttons.size(); ++i) {
    const Button& b = s.buttons[i];
    if (!IsHidden(b) && !IsSeparator(b) && PtInRect(&b.rect, p)) return static_cast<int>(i);
  }
  return -1;
}

// enabled: the button and its bar take taps (a bar is disabled while its
// window waits for a modal dialog).
void DrawButton(gdi::Canvas& canvas, const MenuBarState& s, const Button& b, bool down, bool enabled) {
  if (IsHidden(b) || IsSeparator(b) || IsOverflowed(b)) return;
  RECT r = b.rect;
  if (down) {
    canvas.FillRect(r, look::kEdgeLight);
    canvas.DrawEdge(r, gdi::Edge::SunkenThin);
  }
  int offset = down ? 1 : 0;
  int x = r.left + kPadding + offset;
  const gdi::Image* strip = s.strip ? gdi::BitmapOf(s.strip->bitmap) : nullptr;
  if (b.entry.image >= 0) {
    if (strip) {
      int top = (r.bottom - r.top - kImageSize) / 2 + offset;
      RECT source{b.entry.image * kImageSize, 0, (b.entry.image + 1) * kImageSize, kImageSize};
      canvas.DrawImage(*strip, source, POINT{x, top});
      // A disabled button's picture shows through a fine grey screen.
      if (!enabled) {
        for (int dy = 0; dy < kImageSize; ++dy)
          for (int dx = dy % 2; dx < kImageSize; dx += 2)
            canvas.FillRect(RECT{x + dx, top + dy, x + dx + 1, top + dy + 1}, look::kMenuBar);
      }
    }
    x += kImageSize + kPadding;
  } else if (!b.text.empty()) {
    x += kPadding;
  }
  if (const gdi::Font* font = TextFont(); font && !b.text.empty()) {
    RECT textRect{x, r.top + offset, r.right, r.bottom + offset};
    gdi::DrawTextInRect(canvas, *font, b.text, textRect, gdi::kTextVCenter,
                        enabled ? look::kMenuText : look::kGrayText);
  }
}

void DrawOverflowButton(gdi::Canvas& canvas, const MenuBarState& s, bool enabled) {
  if (IsRectEmpty(&s.overflow)) return;
  RECT r = s.overflow;
  if (s.overflowOpen) {
    canvas.FillRect(r, look::kEdgeLight);
    canvas.DrawEdge(r, gdi::Edge::SunkenThin);
    OffsetRect(&r, 1, 1);
  }
  if (const gdi::Font* font = TextFont())
    gdi::DrawTextInRect(canvas, *font, kOverflowMark, r, gdi::kTextCenter | gdi::kTextVCenter,
                        enabled ? look::kMenuText : look::kGrayText);
}

void Paint(HWND hwnd) {
  controls::PaintScope paint(hwnd);
  gdi::Canvas* canvas = paint.canvas();
  MenuBarState* s = StateOf(hwnd);
  if (!canvas || !s) return;
  RECT client;
  GetClientRect(hwnd, &client);
  canvas->FillRect(client, look::kMenuBar);
  canvas->HLine(client.left, client.right, 0, look::kEdgeShadow);
  const bool barEnabled = IsWindowEnabled(hwnd);
  for (size_t i = 0; i < s->buttons.size(); ++i) {
    int index = static_cast<int>(i);
    bool down = index == s->open || (index == s->tracking && s->pressed);
    DrawButton(*canvas, *s, s->buttons[i], down, barEnabled && IsEnabled(s->buttons[i]));
  }
  DrawOverflowButton(*canvas, *s, barEnabled);
}

void FitToScreen(HWND hwnd) {
  SIZE screen = user::ScreenSize();
  SetWindowPos(hwnd, nullptr, 0, screen.cy - look::kMenuBarHeight, screen.cx, look::kMenuBarHeight,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

// The dropdown opens above its button and sends its choice to the program's
// window; the button's own command is never sent.
void OpenDropdown(HWND hwnd, int index) {
  MenuBarState* s = StateOf(hwnd);
  std::shared_ptr<MenuOwner> menu = s->menu;
  const Button& b = s->buttons[index];
  HMENU submenu = menu ? GetSubMenu(menu->menu, b.entry.submenu) : nullptr;
  if (!submenu) return;
  POINT at{b.rect.left, 0};
  ClientToScreen(hwnd, &at);
  HWND parent = s->parent;
  s->open = index;
  InvalidateRect(hwnd, nullptr, FALSE);
  TrackPopupMenuEx(submenu, TPM_LEFTALIGN | TPM_BOTTOMALIGN, at.x, at.y, parent, nullptr);
  if (MenuBarState* after = StateOf(hwnd)) {
    after->open = -1;
    InvalidateRect(hwnd, nullptr, FALSE);
  }
}

// A copy of a menu with its submenus, for a menu of the bar's own to hold
// (a menu has one parent).
HMENU CopyOfMenu(HMENU menu) {
  HMENU copy = CreatePopupMenu();
  for (int i = 0; copy && i < GetMenuItemCount(menu); ++i) {
    auto item = user::MenuItemAt(menu, i);
    if (!item) continue;
    if (item->submenu) {
      if (HMENU sub = CopyOfMenu(item->submenu);
          sub && !AppendMenuW(copy, item->flags, reinterpret_cast<UINT_PTR>(sub), item->text.c_str()))
        DestroyMenu(sub);
    } else {
      AppendMenuW(copy, item->flags, item->id, item->text.c_str());
    }
  }
  return copy;
}

// The buttons that do not fit, in bar order, each under its tooltip (or
// its text): a button's item sends its command, a dropdown's opens its menu.
HMENU OverflowMenu(const MenuBarState& s) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return nullptr;
  for (const Button& b : s.buttons) {
    if (!IsOverflowed(b)) continue;
    if (IsSeparator(b)) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    const std::u16string& label = b.tooltip.empty() ? b.text : b.tooltip;
    const UINT state = IsEnabled(b) ? 0 : MF_GRAYED;
    HMENU submenu = IsDropdown(b) && s.menu ? GetSubMenu(s.menu->menu, b.entry.submenu) : nullptr;
    HMENU copy = submenu ? CopyOfMenu(submenu) : nullptr;
    if (!copy || !AppendMenuW(menu, MF_POPUP | state, reinterpret_cast<UINT_PTR>(copy), label.c_str())) {
      if (copy) DestroyMenu(copy);
      AppendMenuW(menu, MF_STRING | state, b.entry.command, label.c_str());
    }
  }
  return menu;
}

// The overflow menu opens above the bar's right end and sends its choice to
// the program's window, as the button would.
void OpenOverflow(HWND hwnd) {
  MenuBarState* s = StateOf(hwnd);
  MenuOwner menu;
  menu.menu = OverflowMenu(*s);
  if (!menu.menu) return;
  POINT at{s->overflow.right, 0};
  ClientToScreen(hwnd, &at);
  HWND parent = s->parent;
  s->overflowOpen = true;
  InvalidateRect(hwnd, nullptr, FALSE);
  TrackPopupMenuEx(menu.menu, TPM_RIGHTALIGN | TPM_BOTTOMALIGN | TPM_NONOTIFY, at.x, at.y, parent, nullptr);
  if (MenuBarState* after = StateOf(hwnd)) {
    after->overflowOpen = false;
    InvalidateRect(hwnd, nullptr, FALSE);
  }
}

void StylusDown(HWND hwnd, MenuBarState& s, LPARAM lParam) {
  POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  if (PtInRect(&s.overflow, p)) {
    OpenOverflow(hwnd);
    return;
  }
  int index = ButtonAt(s, lParam);
  if (index < 0 || !IsEnabled(s.buttons[index])) return;
  if (IsDropdown(s.buttons[index])) {
    OpenDropdown(hwnd, index);
    return;
  }
  s.tracking = index;
  s.pressed = true;
  SetCapture(hwnd);
  InvalidateRect(hwnd, nullptr, FALSE);
}

void StylusUp(MenuBarState& s, LPARAM lParam) {
  if (s.tracking < 0) return;
  int index = s.tracking;
  bool over = ButtonAt(s, lParam) == index;
  WORD command = s.buttons[index].entry.command;
  HWND parent = s.parent;
  ReleaseCapture();
  if (over) PostMessageW(parent, WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

LRESULT ToolbarMessage(MenuBarState& s, UINT message, WPARAM wParam, LPARAM lParam) {
  const bool valid = wParam < s.buttons.size();
  switch (message) {
    case TB_BUTTONCOUNT:
      return static_cast<LRESULT>(s.buttons.size());
    case TB_GETBUTTON: {
      auto* out = reinterpret_cast<TBBUTTON*>(lParam);
      if (!valid || !out) return FALSE;
      const Button& b = s.buttons[wParam];
      *out = TBBUTTON{};
      out->iBitmap = b.entry.image;
      out->idCommand = b.entry.command;
      out->fsState = b.entry.state;
      if (static_cast<int>(wParam) == s.open || (static_cast<int>(wParam) == s.tracking && s.pressed))
        out->fsState |= TBSTATE_PRESSED;
      out->fsStyle = b.entry.style;
      out->iString = b.text.empty() ? -1 : reinterpret_cast<INT_PTR>(b.text.c_str());
      return TRUE;
    }
    case TB_GETITEMRECT: {
      auto* out = reinterpret_cast<RECT*>(lParam);
      if (!valid || !out) return FALSE;
      *out = s.buttons[wParam].rect;
      return TRUE;
    }
    case TB_SETTOOLTIPS: {
      // The strings are copied: the caller's array need not outlive the call.
      auto* texts = reinterpret_cast<const LPCWSTR*>(lParam);
      for (size_t i = 0; i < s.buttons.size(); ++i)
        s.buttons[i].tooltip = texts && i < wParam && texts[i] ? texts[i] : u"";
      return TRUE;
    }
    case TB_GETTOOLTIPTEXT: {
      auto* buffer = reinterpret_cast<LPWSTR>(lParam);
      if (!valid) {
        if (buffer) buffer[0] = 0;
        return 0;
      }
      return user::CopyBounded(s.buttons[wParam].tooltip, buffer, kTooltipUnits);
    }
  }
  return 0;
}

LRESULT CALLBACK MenuBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) user::SetNeverActivate(hwnd, true);
  MenuBarState* s = StateOf(hwnd);
  if (!s) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_SIZE:
      LayOut(*s, LOWORD(lParam), HIWORD(lParam));
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_SETTINGCHANGE:
      if (wParam == SETTINGCHANGE_RESET) FitToScreen(hwnd);
      return 0;
    case WM_LBUTTONDOWN:
      StylusDown(hwnd, *s, lParam);
      return 0;
    case WM_MOUSEMOVE:
      if (s->tracking >= 0) {
        bool over = ButtonAt(*s, lParam) == s->tracking;
        if (over != s->pressed) {
          s->pressed = over;
          InvalidateRect(hwnd, nullptr, FALSE);
        }
      }
      return 0;
    case WM_LBUTTONUP:
      StylusUp(*s, lParam);
      return 0;
    case WM_CAPTURECHANGED:
      s->tracking = -1;
      s->pressed = false;
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case TB_BUTTONCOUNT:
    case TB_GETBUTTON:
    case TB_GETITEMRECT:
    case TB_SETTOOLTIPS:
    case TB_GETTOOLTIPTEXT:
      return ToolbarMessage(*s, message, wParam, lParam);
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The bar's state from its resources, or null when the menu bar resource is
// missing or malformed or names a menu, submenu, string or image strip that
// cannot be loaded.
std::unique_ptr<MenuBarState> LoadMenuBar(const SHMENUBARINFO& info) {
  auto s = std::make_unique<MenuBarState>();
  s->parent = info.hwndParent;
  if (info.dwFlags & SHCMBF_EMPTYBAR) return s;
  HINSTANCE instance = info.hInstRes;
  HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(info.nToolBarId), RT_RCDATA);
  HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
  if (!loaded) return nullptr;
  auto entries = ParseMenuBarResource(LockResource(loaded), SizeofResource(instance, found));
  if (!entries) return nullptr;
  bool needsMenu = false, needsStrip = false;
  for (const MenuBarButtonEntry& e : entries->buttons) {
    needsMenu |= e.submenu != kNoSubmenu;
    needsStrip |= e.image >= 0;
  }
  if (needsMenu) {
    s->menu = std::make_shared<MenuOwner>();
    s->menu->menu = LoadMenuW(instance, MAKEINTRESOURCEW(entries->menuId));
    if (!s->menu->menu) return nullptr;
  }
  if (needsStrip) {
    s->strip = std::make_unique<BitmapOwner>();
    s->strip->bitmap = LoadBitmapW(instance, MAKEINTRESOURCEW(info.nBmpId));
    if (!s->strip->bitmap) return nullptr;
  }
  for (const MenuBarButtonEntry& e : entries->buttons) {
    Button b;
    b.entry = e;
    if (e.submenu != kNoSubmenu && !GetSubMenu(s->menu->menu, e.submenu)) return nullptr;
    if (e.stringId) {
      const WCHAR* text = nullptr;
      int length = LoadStringW(instance, e.stringId, reinterpret_cast<LPWSTR>(&text), 0);
      if (length <= 0 || !text) return nullptr;
      b.text.assign(text, static_cast<size_t>(length));
    }
    s->buttons.push_back(std::move(b));
  }
  return s;
}

}  // namespace

void RegisterMenuBarClass() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = MenuBarProc;
  wc.lpszClassName = kMenuBarClassName;
  user::RegisterSystemClass(wc);
}

}  // namespace tivvel::shell

using namespace tivvel::shell;

BOOL SHCreateMenuBar(SHMENUBARINFO* info) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  info->hwndMB = nullptr;
  if (!IsWindow(info->hwndParent) || (info->dwFlags & SHCMBF_HMENU)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::unique_ptr<MenuBarState> state = LoadMenuBar(*info);
  if (!state) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  SIZE screen = tivvel::user::ScreenSize();
  HWND bar = CreateWindowExW(0, kMenuBarClassName, u"", WS_POPUP, 0, screen.cy - tivvel::gdi::look::kMenuBarHeight, screen.cx,
                             tivvel::gdi::look::kMenuBarHeight, info->hwndParent, nullptr, info->hInstRes, nullptr);
  if (!bar) return FALSE;
  tivvel::user::SetWindowState(bar, std::move(state));
  RECT client;
  GetClientRect(bar, &client);
  LayOut(*StateOf(bar), client.right, client.bottom);
  if (!(info->dwFlags & SHCMBF_HIDDEN)) ShowWindow(bar, SW_SHOWNA);
  info->hwndMB = bar;
  return TRUE;
}

RECT tivvel::shell::MenuBarOverflowButton(HWND bar) {
  const MenuBarState* s = StateOf(bar);
  return s ? s->overflow : RECT{};
}
