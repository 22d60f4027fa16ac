// Menus as data: the objects behind HMENU, shared by the menu loader, popup
// tracking and the menu bar. Public calls (winuser.h): CreatePopupMenu,
// AppendMenuW, GetSubMenu, GetMenuItemCount, GetMenuItemID, GetMenuStringW,
// DestroyMenu.
//
// Ownership: a menu appended as a popup item belongs to the menu it was
// appended to; DestroyMenu frees a menu with all its submenus, and a handle
// from GetSubMenu stays valid while its parent lives. Handles are never
// reused: a destroyed or made-up handle is refused by every call (-1, 0,
// FALSE or null as the call's result). Safe to call from any thread.
#pragma once
#include <windows.h>

#include <optional>
#include <string>

namespace tivvel::user {

struct MenuItem {
  UINT flags = 0;          // MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_DISABLED, MF_CHECKED
  UINT id = 0;             // the command id; (UINT)-1 for a popup item
  std::u16string text;     // empty for a separator
  HMENU submenu = nullptr; // a popup item's menu; null when it was destroyed
};

// A copy of the item at position, or nullopt for a bad handle or position.
std::optional<MenuItem> MenuItemAt(HMENU menu, int position);

}  // namespace tivvel::user
