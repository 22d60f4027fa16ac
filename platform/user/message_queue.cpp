/*
 * Gives each thread a queue of posted messages, work sent from other threads, raw input, timers
 * and a quit flag, and blocks the thread when none has anything for it. Take tries the sources in
 * a fixed order; paint and timer messages are made up on demand instead of being stored. The mutex
 * guards the lists other threads add to and the quit, closed and waiting flags, while the timer
 * list is used without relying on it and belongs to the owner thread. One condition variable wakes
 * the owner; the other tells senders and idle watchers that something changed.
 */
#include "user/message_queue.h"

#include <algorithm>
#include <atomic>

#include "user/remote/window_claims.h"
#include "user/input_routing.h"
#include "user/paint.h"
#include "user/window.h"

namespace tivvel::user {

// Shared by the sender and the owner thread, with both flags changed under the queue's mutex. Once
// started is set, the sender can no longer take the work back.
struct MessageQueue::SentWork {
  std::function<void()> work;
  bool started = false;
  bool done = false;
};

namespace {
// Null until a queue claims the input; a later claim replaces the earlier one.
std::atomic<MessageQueue*> inputQueue{nullptr};

// A window filter also lets its descendants through. A range of 0 to 0 means all messages;
// otherwise both ends are included.
bool InFilter(const MSG& m, HWND filter, UINT min, UINT max) {
  if (filter && !IsDescendant(filter, m.hwnd)) return false;
  if (min == 0 && max == 0) return true;
  return m.message >= min && m.message <= max;
}

// The thread is about to block: what it painted goes on the screen, and the
// window names it looked for and did not go on to make are free again.
void BeforeBlocking() {
  BeforeWait();
  user::GiveUpThreadClaims();
}
}  // namespace

MessageQueue::MessageQueue() : owner_(std::this_thread::get_id()) {}

MessageQueue& MessageQueue::Current() {
  // Queues live as long as the process: windows and other threads may still
  // point at a queue while its thread ends.
  static std::mutex allMutex;
  // Never destroyed: threads may still run while the process exits.
  static auto* all = new std::vector<std::unique_ptr<MessageQueue>>();
  // Runs once per thread, so the shared list is locked only on a thread's first call, and the
  // constructor records that thread as the owner.
  thread_local MessageQueue* queue = [] {
    std::lock_guard lock(allMutex);
    all->push_back(std::unique_ptr<MessageQueue>(new MessageQueue()));
    return all->back().get();
  }();
  return *queue;
}

MessageQueue* MessageQueue::InputQueue() { return inputQueue.load(); }

void MessageQueue::ClaimInput() { inputQueue.store(this); }

void MessageQueue::Post(const MSG& msg) {
  {
    std::lock_guard lock(mutex_);
    posted_.push_back(msg);
  }
  wake_.notify_all();
  idleChanged_.notify_all();
}

void MessageQueue::PostInput(const kernel::InputEvent& event) {
  {
    std::lock_guard lock(mutex_);
    input_.push_back(event);
  }
  wake_.notify_all();
  idleChanged_.notify_all();
}

// Quit is a flag, not a queued message, so messages already posted can come out before WM_QUIT. A
// second call before it is taken only replaces the exit code.
void MessageQueue::PostQuit(int exitCode) {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
    quitCode_ = exitCode;
  }
  wake_.notify_all();
  idleChanged_.notify_all();
}

bool MessageQueue::RunSent(std::function<void()> work) {
  // The owner runs its own work at once; waiting for itself to reach it would never end.
  if (std::this_thread::get_id() == owner_) {
    work();
    return true;
  }
  auto item = std::make_shared<SentWork>();
  item->work = std::move(work);
  std::unique_lock lock(mutex_);
  if (closed_) return false;
  sent_.push_back(item);
  wake_.notify_all();
  idleChanged_.notify_all();
  // Work the owner has begun is waited for even when the queue closes: it
  // uses what the caller holds. Work not begun is taken back.
  idleChanged_.wait(lock, [&] { return item->done || (closed_ && !item->started); });
  // The lock is held again here, so the owner cannot start the item between the check and its
  // removal.
  if (!item->done) std::erase(sent_, item);
  return item->done;
}

void MessageQueue::HandleSent() {
  for (;;) {
    std::shared_ptr<SentWork> item;
    {
      std::lock_guard lock(mutex_);
      if (sent_.empty()) return;
      item = sent_.front();
      sent_.pop_front();
      // Set under the same lock that takes the item off the list, so a sender sees the work either
      // as still queued or as begun.
      item->started = true;
    }
    // Runs without the lock, as the work may itself post or send to this queue. The item is
    // already off the list, so a nested HandleSent goes on with the next one.
    item->work();
    {
      std::lock_guard lock(mutex_);
      item->done = true;
    }
    idleChanged_.notify_all();
  }
}

bool MessageQueue::TakePosted(MSG& msg, HWND filter, UINT min, UINT max, bool remove) {
  std::lock_guard lock(mutex_);
  for (auto it = posted_.begin(); it != posted_.end(); ++it) {
    // Messages that do not match stay in place, so their order is kept for a later call.
    if (!InFilter(*it, filter, min, max)) continue;
    msg = *it;
    if (remove) posted_.erase(it);
    return true;
  }
  return false;
}

bool MessageQueue::TakeInput(MSG& msg, HWND filter, UINT min, UINT max, bool remove) {
  // Input is routed, and so taken, only by a plain GetMessage/PeekMessage: its
  // target is known only once it has been routed.
  if (filter || !remove || min || max) return false;
  for (;;) {
    kernel::InputEvent event;
    {
      std::lock_guard lock(mutex_);
      if (input_.empty()) return false;
      event = input_.front();
      input_.pop_front();
    }
    // The lock is released by now: routing can activate windows, and their handlers may post to
    // this queue. An event no window takes is dropped and the next one is tried.
    if (std::optional<MSG> routed = RouteInput(event)) {
      msg = *routed;
      return true;
    }
  }
}

// Nothing is taken from a list here, hence no remove parameter.
bool MessageQueue::TakePaint(MSG& msg, HWND filter, UINT min, UINT max) {
  if (min || max) {
    if (WM_PAINT < min || WM_PAINT > max) return false;
  }
  HWND hwnd = NextWindowToPaint(filter);
  if (!hwnd) return false;
  msg = MSG{hwnd, WM_PAINT, 0, 0, GetTickCount(), {}};
  return true;
}

std::optional<std::chrono::steady_clock::time_point> MessageQueue::NextTimerDue() {
  std::optional<std::chrono::steady_clock::time_point> next;
  for (auto& t : timers_)
    if (!next || t.due < *next) next = t.due;
  return next;
}

bool MessageQueue::TakeTimer(MSG& msg, HWND filter, UINT min, UINT max, bool remove) {
  if ((min || max) && (WM_TIMER < min || WM_TIMER > max)) return false;
  auto now = std::chrono::steady_clock::now();
  for (auto& t : timers_) {
    if (t.due > now) continue;
    MSG m{t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), GetTickCount(), {}};
    if (filter && !IsDescendant(filter, m.hwnd)) continue;
    msg = m;
    // Counted from now, not from the missed due time, so a late timer does not catch up: with an
    // interval of 100 ms, due at 1000 and taken at 1350, it fires next at 1450, once instead of
    // four times.
    if (remove) t.due = now + std::chrono::milliseconds(t.interval);
    return true;
  }
  return false;
}

// The caller holds the mutex. Due timers and windows to paint are not counted.
bool MessageQueue::HasWorkLocked() const {
  return !sent_.empty() || !posted_.empty() || !input_.empty() || quit_;
}

// Each round looks at sent work, posted messages, quit, input, paint and timers, in that order,
// limited to the given kinds. Sent work is run here and never returned as a message, so a call
// that finds no message may still have run some.
bool MessageQueue::Take(MSG& msg, HWND filter, UINT min, UINT max, bool remove, bool wait, unsigned kinds) {
  const bool includeInput = kinds & kInput;
  const bool posted = kinds & kPosted;
  for (;;) {
    WhileBusy();
    if (kinds & kSent) HandleSent();
    if (posted && TakePosted(msg, filter, min, max, remove)) return true;
    if (posted) {
      std::lock_guard lock(mutex_);
      // Reached only when no posted message matched. A message range holds WM_QUIT back, a window
      // filter does not.
      if (quit_ && (min == 0 && max == 0)) {
        msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(quitCode_), 0, GetTickCount(), {}};
        if (remove) quit_ = false;
        return true;
      }
    }
    if (includeInput && this == InputQueue() && TakeInput(msg, filter, min, max, remove)) return true;
    if ((kinds & kPaint) && TakePaint(msg, filter, min, max)) return true;
    if (posted && TakeTimer(msg, filter, min, max, remove)) return true;
    if (!wait) return false;
    BeforeBlocking();
    // The same conditions under which TakeInput takes anything. Without them, waiting input that
    // this call may not take would end every wait at once and keep the loop spinning.
    bool inputEligible = includeInput && this == InputQueue() && !filter && !min && !max && remove;
    auto ready = [&] { return !sent_.empty() || !posted_.empty() || quit_ || (inputEligible && !input_.empty()); };
    std::unique_lock lock(mutex_);
    // Something may have arrived after the checks above and before the lock; sleeping now would
    // miss its notification.
    if (ready()) continue;
    waiting_ = true;
    idleChanged_.notify_all();
    auto due = NextTimerDue();
    if (due)
      wake_.wait_until(lock, *due, ready);
    else
      wake_.wait(lock, ready);
    waiting_ = false;
  }
}

// Copies the front event without routing it, so the caller can decide whether to drop it or leave
// it for Take.
std::optional<kernel::InputEvent> MessageQueue::PeekInput() {
  std::lock_guard lock(mutex_);
  if (input_.empty()) return std::nullopt;
  return input_.front();
}

void MessageQueue::DropInput() {
  std::lock_guard lock(mutex_);
  if (!input_.empty()) input_.pop_front();
}

// Waits for raw input while still running sent work. Input already there wins even past the
// deadline; posted messages or a quit end the wait with false so the caller can deal with them.
// With busy set, the thread does not count as idle meanwhile.
bool MessageQueue::WaitForInput(std::chrono::steady_clock::time_point deadline, bool busy) {
  for (;;) {
    HandleSent();
    BeforeBlocking();
    std::unique_lock lock(mutex_);
    if (!input_.empty()) return true;
    if (!posted_.empty() || quit_ || std::chrono::steady_clock::now() >= deadline) return false;
    waiting_ = !busy;
    idleChanged_.notify_all();
    wake_.wait_until(lock, deadline, [&] { return HasWorkLocked(); });
    waiting_ = false;
  }
}

void MessageQueue::SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  // A timer with the same window and id is replaced, not doubled.
  KillTimer(hwnd, id);
  // With an interval of 0 the timer would be due again the moment it was taken.
  elapseMs = std::max<UINT>(elapseMs, 1);
  timers_.push_back(
      Timer{hwnd, id, elapseMs, proc, std::chrono::steady_clock::now() + std::chrono::milliseconds(elapseMs)});
}

bool MessageQueue::KillTimer(HWND hwnd, UINT_PTR id) {
  auto before = timers_.size();
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                               [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; }),
                timers_.end());
  return timers_.size() != before;
}

void MessageQueue::ForgetWindow(HWND hwnd) {
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
                timers_.end());
}

bool MessageQueue::IsIdle() {
  std::lock_guard lock(mutex_);
  // The waiting flag alone is not enough: after a post it stays set until the owner has actually
  // woken up.
  return waiting_ && !HasWorkLocked();
}

bool MessageQueue::WaitIdle(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // A closed queue counts as idle, so nobody waits out the timeout for a thread that is ending;
  // false means the time ran out.
  return idleChanged_.wait_for(lock, timeout, [&] { return closed_ || (waiting_ && !HasWorkLocked()); });
}

// Releases senders whose work has not begun and makes later RunSent calls from other threads fail.
void MessageQueue::Close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  idleChanged_.notify_all();
}

// Returns when there is work or the next timer is due, and takes nothing itself. Unlike the wait
// in Take, any queued input ends it.
void MessageQueue::WaitForWork() {
  BeforeBlocking();
  std::unique_lock lock(mutex_);
  if (HasWorkLocked()) return;
  waiting_ = true;
  idleChanged_.notify_all();
  auto due = NextTimerDue();
  if (due)
    wake_.wait_until(lock, *due, [&] { return HasWorkLocked(); });
  else
    wake_.wait(lock, [&] { return HasWorkLocked(); });
  waiting_ = false;
}

void MessageQueue::Wake() {
  wake_.notify_all();
}

}  // namespace tivvel::user
