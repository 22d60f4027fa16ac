/*
 * Keeps menus in one handle table and links them by handle instead of by pointer. Each public call
 * takes the table's lock, looks its handles up again and works on the result before letting go. A
 * submenu can be destroyed while its parent's item still names it, so a stored submenu handle is
 * looked up before it is followed or returned.
 */
#include "user/menu_object.h"

#include <memory>
#include <mutex>
#include <vector>

#include "kernel/handle_table.h"
#include "kernel/utf.h"

using tivvel::user::MenuItem;

namespace {

// Other bits, such as MF_BYPOSITION, are dropped and never reach a stored item.
constexpr UINT kKeptFlags = MF_POPUP | MF_SEPARATOR | MF_GRAYED | MF_DISABLED | MF_CHECKED;

struct Menu {
  std::vector<MenuItem> items;
  HMENU parent = nullptr;  // the menu this one is a popup of
};

// The lock covers the table and the contents of every menu in it. Find does not take it: the
// caller must hold it for as long as it uses the pointer.
struct Menus {
  std::mutex lock;
  tivvel::kernel::HandleTable<Menu> table{1};

  Menu* Find(HMENU menu) { return table.Find(reinterpret_cast<uintptr_t>(menu)); }
};

Menus& AllMenus() {
  static Menus menus;
  return menus;
}

const MenuItem* ItemAt(Menu* menu, int position) {
  if (!menu || position < 0 || static_cast<size_t>(position) >= menu->items.size()) return nullptr;
  return &menu->items[position];
}

// Depth first, as the menu is shown, so the first item with the id wins.
// AppendMenuW refuses cycles, so the walk ends.
const MenuItem* ItemWithId(Menus& menus, Menu* menu, UINT id) {
  if (!menu) return nullptr;
  for (const MenuItem& item : menu->items) {
    if (item.flags & MF_POPUP) {
      // A popup item is searched but never matches by its own id; a destroyed submenu is found as
      // null and skipped.
      if (const MenuItem* found = ItemWithId(menus, menus.Find(item.submenu), id)) return found;
    } else if (item.id == id) {
      return &item;
    }
  }
  return nullptr;
}

}  // namespace

std::optional<MenuItem> tivvel::user::MenuItemAt(HMENU menu, int position) {
  Menus& menus = AllMenus();
  std::lock_guard guard(menus.lock);
  const MenuItem* item = ItemAt(menus.Find(menu), position);
  if (!item) return std::nullopt;
  // A copy stays usable after the lock is released, when another thread may change or destroy the
  // menu.
  MenuItem copy = *item;
  if (copy.submenu && !menus.Find(copy.submenu)) copy.submenu = nullptr;
  return copy;
}

HMENU CreatePopupMenu(void) {
  Menus& menus = AllMenus();
  std::lock_guard guard(menus.lock);
  return reinterpret_cast<HMENU>(menus.table.Insert(std::make_unique<Menu>()));
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrSubmenu, LPCWSTR text) {
  Menus& menus = AllMenus();
  std::lock_guard guard(menus.lock);
  Menu* target = menus.Find(menu);
  if (!target) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  MenuItem item;
  item.flags = flags & kKeptFlags;
  if (flags & MF_POPUP) {
    auto submenu = reinterpret_cast<HMENU>(idOrSubmenu);
    Menu* child = menus.Find(submenu);
    // A menu has one parent, and a menu inside itself would never end.
    bool cycle = false;
    // Walks from the target up through its parents. If A holds B and B holds C, appending A to C
    // visits C, B, then A, and is refused; appending a menu to itself stops at the first step.
    for (Menu* up = target; up && !cycle; up = menus.Find(up->parent)) cycle = up == child;
    if (!child || child->parent || cycle) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    // Nothing can fail from here on, so the parent link is never set without its item being added.
    child->parent = menu;
    item.submenu = submenu;
    item.id = static_cast<UINT>(-1);
    item.flags &= ~MF_SEPARATOR;
  } else {
    item.id = static_cast<UINT>(idOrSubmenu);
  }
  if (!(item.flags & MF_SEPARATOR) && text) item.text = text;
  target->items.push_back(std::move(item));
  return TRUE;
}

// Removing a menu from the table takes ownership of it, and a work list then does the same for its
// submenus, level by level. A submenu destroyed earlier yields null and is passed over. If the
// menu was itself a popup, its former parent keeps the item with a handle that is no longer found.
BOOL DestroyMenu(HMENU menu) {
  Menus& menus = AllMenus();
  std::lock_guard guard(menus.lock);
  auto root = menus.table.Remove(reinterpret_cast<uintptr_t>(menu));
  if (!root) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::vector<std::unique_ptr<Menu>> pending;
  pending.push_back(std::move(root));
  while (!pending.empty()) {
    auto current = std::move(pending.back());
    pending.pop_back();
    for (const MenuItem& item : current->items)
      if (item.submenu)
        if (auto child = menus.table.Remove(reinterpret_cast<uintptr_t>(item.submenu)))
          pending.push_back(std::move(child));
  }
  return TRUE;
}

HMENU GetSubMenu(HMENU menu, int position) {
  Menus& menus = AllMenus();
  std::lock_guard guard(menus.lock);
  const MenuItem* item = ItemAt(menus.Find(menu), position);
  return item && item->submenu && menus.Find(item->submenu) ? item->submenu : nullptr;
}

int GetMenuItemCount(HMENU menu) {
  Menus& menus = AllMenus();
  std::lock_guard guard(menus.lock);
  Menu* found = menus.Find(menu);
  return found ? static_cast<int>(found->items.size()) : -1;
}

// A popup item's id is also (UINT)-1, so the result alone does not tell it from a bad handle or
// position.
UINT GetMenuItemID(HMENU menu, int position) {
  Menus& menus = AllMenus();
  std::lock_guard guard(menus.lock);
  const MenuItem* item = ItemAt(menus.Find(menu), position);
  return item ? item->id : static_cast<UINT>(-1);
}

int GetMenuStringW(HMENU menu, UINT item, LPWSTR buffer, int count, UINT flags) {
  Menus& menus = AllMenus();
  std::lock_guard guard(menus.lock);
  Menu* found = menus.Find(menu);
  const MenuItem* target =
      (flags & MF_BYPOSITION) ? ItemAt(found, static_cast<int>(item)) : ItemWithId(menus, found, item);
  if (!target) {
    if (buffer && count > 0) buffer[0] = 0;
    return 0;
  }
  // Without a usable buffer the call answers the full text length, not counting the terminating
  // zero.
  if (!buffer || count <= 0) return static_cast<int>(target->text.size());
  // One unit is kept for the zero: with a count of 4, "Open" is cut to "Ope" and 3 is returned.
  size_t n = tivvel::kernel::SurrogateSafeCut(target->text, static_cast<size_t>(count) - 1);
  target->text.copy(buffer, n);
  buffer[n] = 0;
  return static_cast<int>(n);
}
