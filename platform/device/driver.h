// The in-process driver of the device, for tests: a UI thread that runs the
// program's entry (or a plain message loop), input made as a user makes it,
// and the device's state read back through the windows' own messages.
//
//   tivvel::device::Driver d;                 // UI thread with a message loop
//   HWND w = d.Run([] { return CreateWindowExW(...); });
//   d.Tap(120, 160); d.Type(u"buy milk");     // each returns once the device is idle
//   Snapshot s = d.Windows();
//
// Or d.Start(entry) to run a program's WinMain on the UI thread; d.WaitExit()
// gives its result. The driver ends the UI thread when destroyed.
#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include <windows.h>

namespace tivvel::device {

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
  // Menu bars and open popup menus.
  std::vector<ButtonInfo> buttons;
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

class Driver {
 public:
  Driver();
  ~Driver();
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  // Runs the program's entry on a new UI thread instead of the plain loop.
  // Call before anything else.
  void Start(std::function<int()> entry);
  // The entry's result once it returned; waits up to timeout.
  std::optional<int> WaitExit(std::chrono::milliseconds timeout = std::chrono::seconds(10));

  // Runs fn on the UI thread and returns its result.
  template <class F>
  auto Run(F fn) -> decltype(fn()) {
    if constexpr (std::is_void_v<decltype(fn())>) {
      RunOnUi([&] { fn(); });
    } else {
      decltype(fn()) result{};
      RunOnUi([&] { result = fn(); });
      return result;
    }
  }

  // Input. Each returns once the device is idle again.
  void Tap(int x, int y);
  void Tap(POINT p) { Tap(p.x, p.y); }
  void Hold(int x, int y, int ms = 1000);
  void DoubleTap(int x, int y);
  void Drag(int x1, int y1, int x2, int y2);
  // A key by name: a character ("a", "+"), or Enter, Space, Tab, Backspace,
  // Delete, Insert, Escape, Left, Right, Up, Down, Home, End, PageUp,
  // PageDown, F1-F12, with "ctrl+" / "shift+" prefixes. False for a bad name.
  bool Key(std::string_view spec);
  void Type(std::u16string_view text);
  // Puts input in the queue without waiting (to model a fast user).
  void TypeNoWait(std::u16string_view text);

  // Waits until the UI thread waits for messages with nothing queued.
  bool WaitIdle(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Polls cond on the UI thread until true or timeout (for work arriving from
  // other threads or processes, such as store notifications).
  bool WaitFor(const std::function<bool()>& cond, std::chrono::milliseconds timeout = std::chrono::seconds(10));

  Snapshot Windows();

 private:
  void RunOnUi(const std::function<void()>& fn);
  void StylusAt(int kind, int x, int y, DWORD time);
  DWORD NextTapTime();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tivvel::device
