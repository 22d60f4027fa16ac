// The in-process driver of the device, for tests: a UI thread that runs the
// program's entry (or a plain message loop), input made as a user makes it,
// and the device's state read back through the windows' own messages (the
// same input and state reader that tivvel-spy reaches through the automation
// endpoint).
//
//   tivvel::automation::Driver d;                 // UI thread with a message loop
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
#include "automation/automation_snapshot.h"

namespace tivvel::user {
class MessageQueue;
}

namespace tivvel::automation {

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
  // Holds the stylus down for at least ms and until the device has answered
  // the hold (a hold being recognised keeps the device busy).
  void Hold(int x, int y, int ms = 0);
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
  user::MessageQueue& Queue();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tivvel::automation
