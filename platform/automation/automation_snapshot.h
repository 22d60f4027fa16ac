// The device's state as a user sees it, read through the windows' own
// messages: the one reader behind the test driver and the automation
// endpoint.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include <windows.h>

namespace tivvel::automation {

struct ListItemInfo {
  std::u16string text;
  LONG_PTR data = 0;
};
struct ButtonInfo {
  int command = 0;
  RECT rect{};   // screen coordinates
  std::u16string tooltip;
};
struct MenuItemInfo {
  int id = 0;
  std::u16string text;
  RECT rect{};   // screen coordinates
  bool separator = false;
  bool submenu = false;
};

struct WindowInfo {
  // Which of the extra parts below this window has.
  enum class Kind { Plain, ListBox, StatusBar, Edit, MenuBar, PopupMenu };
  Kind kind = Kind::Plain;
  HWND hwnd = nullptr;
  int pid = 0;
  HWND parent = nullptr;
  HWND owner = nullptr;
  std::u16string className;
  std::u16string text;
  int id = 0;
  DWORD style = 0;
  bool visible = false;
  bool enabled = false;
  RECT rect{};   // screen coordinates
  // List boxes.
  std::vector<ListItemInfo> items;
  int selected = -1;
  int itemHeight = 0;
  int topIndex = 0;
  // Status bars.
  std::vector<int> parts;
  std::vector<std::u16string> panes;
  // Edit boxes.
  std::optional<std::pair<int, int>> selection;
  // Menu bars (and the taskbar, for its ok button); open popup menus.
  std::vector<ButtonInfo> buttons;
  RECT overflow{};   // the menu bar's overflow button, screen coordinates; empty when all fit
  std::vector<MenuItemInfo> menuItems;

  POINT Center() const { return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }
};

struct Snapshot {
  SIZE screen{};
  HWND foreground = nullptr;
  HWND active = nullptr;
  HWND focus = nullptr;
  std::vector<WindowInfo> windows;   // parents before children, front to back

  const WindowInfo* Find(HWND hwnd) const;
  // The first window of that class (and, when given, that id or that text).
  const WindowInfo* FindClass(std::u16string_view className) const;
  const WindowInfo* FindChild(HWND parent, int id) const;
  const WindowInfo* FindText(std::u16string_view className, std::u16string_view text) const;
  std::vector<const WindowInfo*> All(std::u16string_view className) const;
};

// Reads the state of this process's windows. UI thread.
Snapshot TakeSnapshot();

// The state as the endpoint's JSON object: {"screen":[w,h],"foreground":H,
// "focus":H,"windows":[...]}, handles as numbers (0 for none).
std::string SnapshotJson(const Snapshot& snapshot);

}  // namespace tivvel::automation
