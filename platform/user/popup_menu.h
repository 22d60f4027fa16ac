// Popup menus (TrackPopupMenuEx, winuser.h): each open level is a window of
// class "#32768" that lays out its menu's items; the tracking loop takes the
// stylus (SetCapture on the first level) and reads keys itself.
#pragma once
#include <optional>
#include <string>
#include <vector>
#include <windows.h>

namespace tivvel::user {

inline constexpr WCHAR kPopupMenuClassName[] = u"#32768";

// Geometry of the menu windows, in pixels.
inline constexpr int kMenuItemHeight = 20;
inline constexpr int kMenuSeparatorHeight = 7;
inline constexpr int kMenuBorder = 1;
inline constexpr int kMenuTextMargin = 8;     // left and right of an item's text
inline constexpr int kMenuSubmenuArrow = 12;  // room for a submenu's arrow
inline constexpr int kMenuMinWidth = 60;
inline constexpr int kMenuScrollArrowHeight = 12;

struct PopupMenuItemInfo {
  UINT id = 0;             // the command id; (UINT)-1 for a submenu item
  std::u16string text;
  RECT rect{};             // screen coordinates; empty while scrolled out of view
  bool separator = false;
  bool submenu = false;
  bool highlighted = false;
};

// The items of an open popup menu window, in menu order; empty for any
// other window. For the test driver and tivvel-spy.
std::vector<PopupMenuItemInfo> PopupMenuItems(HWND menuWindow);

// A menu taller than the screen is as tall as the screen and scrolls: an
// arrow strip along its top and its bottom scrolls it one item per tap
// (and on while the stylus stays), and keys scroll the highlighted item
// into view. The strips in the menu window's client coordinates, each with
// whether it can scroll further; nullopt for a menu that shows every item.
struct PopupMenuArrows {
  RECT up{}, down{};
  bool canUp = false, canDown = false;
};
std::optional<PopupMenuArrows> PopupMenuScrollArrows(HWND menuWindow);

// Draws an open popup menu window (WM_PAINT); popup_menu_paint.cpp.
void PaintPopupMenu(HWND menuWindow);

// Registers "#32768"; called from RegisterDialogClasses.
void RegisterPopupMenuClass();

}  // namespace tivvel::user
