// A thread's message queue. Other threads post into it, send into it (and
// wait for the reply) and put raw input into the input thread's queue; its own
// thread takes messages out in the device's order: sent messages are handled
// first, then posted messages, then the quit message, then input (routed at
// that moment), then painting, then timers.
#pragma once
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>
#include <windows.h>
#include "user/input.h"

namespace tivvel::user {

class MessageQueue {
 public:
  // The calling thread's queue, made on first use.
  static MessageQueue& Current();
  // The queue that receives the device's input: the thread that created the
  // first window (or that claimed it with ClaimInput).
  static MessageQueue* InputQueue();
  void ClaimInput();

  std::thread::id Owner() const { return owner_; }

  // Any thread.
  void Post(const MSG& msg);
  void PostInput(const kernel::InputEvent& event);
  void PostQuit(int exitCode);
  // Runs work on this queue's thread the next time it looks at its queue and
  // waits for it to finish. Returns false if the queue is being torn down.
  bool RunSent(std::function<void()> work);

  // Kinds of work Take looks at.
  enum Kinds : unsigned {
    kSent = 1u << 0,
    kPosted = 1u << 1,   // posted messages, the quit message, timers
    kInput = 1u << 2,
    kPaint = 1u << 3,
    kAllKinds = kSent | kPosted | kInput | kPaint,
  };
  // Owner thread. Takes the next message (removing it when remove is true);
  // with wait, blocks until there is one. Returns false when there is none.
  // Only the given kinds are handled or taken: without kInput, raw input stays
  // queued (gesture recognition); without kSent, sent work waits.
  bool Take(MSG& msg, HWND filter, UINT min, UINT max, bool remove, bool wait, unsigned kinds = kAllKinds);
  // Handles sent work waiting for this thread.
  void HandleSent();

  // Raw input waiting to be routed (owner thread; gesture recognition looks
  // ahead without taking).
  std::optional<kernel::InputEvent> PeekInput();
  void DropInput();   // removes the first raw input event
  // Waits until input or a posted message arrives or the deadline passes,
  // handling sent work; posted messages are left for the caller. Returns true
  // if input is there. A busy wait does not count as idle: the owner is
  // timing something the input decides (a hold being recognised).
  bool WaitForInput(std::chrono::steady_clock::time_point deadline, bool busy = false);

  // Timers (owner thread).
  void SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
  bool KillTimer(HWND hwnd, UINT_PTR id);
  void ForgetWindow(HWND hwnd);   // drops timers of a destroyed window

  // The owner thread takes no more messages (the program has ended): waiting
  // for idle ends at once, and sent work is refused from now on.
  void Close();

  // Idle means: the owner is waiting for messages and nothing is queued for it.
  bool IsIdle();
  // Blocks the calling (other) thread until the owner is idle or the timeout passes.
  bool WaitIdle(std::chrono::milliseconds timeout);
  // Blocks the owner until something arrives or a timer is due.
  void WaitForWork();
  // Wakes the owner (after its paint state changed from another place).
  void Wake();

  // The last key-down taken out, for TranslateMessage.
  struct KeyTranslation {
    HWND hwnd = nullptr;
    UINT vk = 0;
    DWORD time = 0;
    std::u16string chars;
  };
  KeyTranslation lastKeyDown;
  DWORD lastMessageTime = 0;
  POINT lastMessagePoint{};

 private:
  MessageQueue();
  struct SentWork;
  struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT interval;
    TIMERPROC proc;
    std::chrono::steady_clock::time_point due;
  };
  bool TakePosted(MSG& msg, HWND filter, UINT min, UINT max, bool remove);
  bool TakeInput(MSG& msg, HWND filter, UINT min, UINT max, bool remove);
  bool TakePaint(MSG& msg, HWND filter, UINT min, UINT max);
  bool TakeTimer(MSG& msg, HWND filter, UINT min, UINT max, bool remove);
  std::optional<std::chrono::steady_clock::time_point> NextTimerDue();
  bool HasWorkLocked() const;

  std::thread::id owner_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idleChanged_;
  std::deque<MSG> posted_;
  std::deque<kernel::InputEvent> input_;
  std::deque<std::shared_ptr<SentWork>> sent_;
  std::vector<Timer> timers_;
  bool quit_ = false;
  int quitCode_ = 0;
  bool waiting_ = false;
  bool closed_ = false;
};


}  // namespace tivvel::user
