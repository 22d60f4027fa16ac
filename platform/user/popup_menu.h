// Popup menus (TrackPopupMenuEx, winuser.h): each open level is a window of
// class "#32768" that lays out its menu's items; the tracking loop takes the
// stylus (SetCapture on the first level) and reads keys itself.
#pragma once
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

struct PopupMenuItemInfo {
  UINT id = 0;             // the command id; (UINT)-1 for a submenu item
  std::u16string text;
  RECT rect{};             // screen coordinates
  bool separator = false;
  bool submenu = false;
  bool highlighted = false;
};

// The items of an open popup menu window, in menu order; empty for any
// other window. For the test driver and tivvel-spy.
std::vector<PopupMenuItemInfo> PopupMenuItems(HWND menuWindow);

// Draws an open popup menu window (WM_PAINT); popup_menu_paint.cpp.
void PaintPopupMenu(HWND menuWindow);

// Registers "#32768"; called from RegisterDialogClasses.
void RegisterPopupMenuClass();

}  // namespace tivvel::user
