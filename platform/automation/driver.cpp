/*
 * Runs a program, or a bare message loop, on a UI thread of its own and lets the calling thread
 * act as its user. The first call that needs the thread starts it and blocks until its queue
 * exists. Input then goes through the shared input functions, and state is read by running
 * functions on the UI thread. That thread goes on serving messages after the program has ended,
 * until the destructor sets stopping.
 */
#include "automation/driver.h"

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>

#include "automation/automation_input.h"
#include "kernel/keys.h"
#include "shell/shell.h"
#include "user/message_queue.h"

namespace tivvel::automation {

struct Driver::Impl {
  std::thread thread;
  // Written once under mutex; Launch waits for it to become non-null, and later calls use it
  // without the lock.
  user::MessageQueue* queue = nullptr;
  std::promise<int> exitPromise;
  // Must stay declared after exitPromise, which its initializer uses. Being shared, it lets
  // WaitExit fetch the code any number of times.
  std::shared_future<int> exit = exitPromise.get_future().share();
  std::atomic<bool> stopping{false};
  std::mutex mutex;
  std::condition_variable ready;
  // Read and set without the lock, so the first call on a driver must not race another.
  bool started = false;

  void Launch(std::function<int()> entry) {
    thread = std::thread([this, entry = std::move(entry)] {
      user::MessageQueue& q = user::MessageQueue::Current();
      q.ClaimInput();
      // The input claim and the shell come before queue is published, so the driver's first action
      // finds both in place.
      tivvel::shell::StartShell();
      {
        std::lock_guard lock(mutex);
        queue = &q;
      }
      ready.notify_all();
      int code = 0;
      if (entry) {
        code = entry();
      } else {
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0)) {
          TranslateMessage(&msg);
          DispatchMessageW(&msg);
        }
        // GetMessageW ends the loop on a quit message, whose wParam is the exit code.
        code = static_cast<int>(msg.wParam);
      }
      exitPromise.set_value(code);
      // Keep answering the driver (state reads) until it goes away.
      MSG msg;
      while (!stopping) {
        // A quit message leads back to the test of stopping and does not end the thread by itself.
        if (!GetMessageW(&msg, nullptr, 0, 0)) continue;
        DispatchMessageW(&msg);
      }
    });
    std::unique_lock lock(mutex);
    ready.wait(lock, [&] { return queue != nullptr; });
    started = true;
  }

  void EnsureStarted() {
    if (!started) Launch(nullptr);
  }
};

Driver::Driver() : impl_(std::make_unique<Impl>()) {}

Driver::~Driver() {
  if (!impl_->started) return;
  impl_->stopping = true;
  // Ask the program (and then the idle loop) to end; a program stuck in a
  // modal loop gets the quit message again until it leaves.
  for (int i = 0; i < 200 && impl_->exit.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready; ++i) {
    impl_->queue->PostQuit(0);
    impl_->exit.wait_for(std::chrono::milliseconds(25));
  }
  // By now the program's own loop may have used up the earlier quit messages; this one wakes the
  // idle loop from GetMessageW so that it sees stopping.
  impl_->queue->PostQuit(0);
  if (impl_->exit.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
    impl_->thread.join();
  else
    impl_->thread.detach();
}

void Driver::Start(std::function<int()> entry) {
  if (!impl_->started) impl_->Launch(std::move(entry));
}

// Returns nothing on a timeout, and may then be called again.
std::optional<int> Driver::WaitExit(std::chrono::milliseconds timeout) {
  impl_->EnsureStarted();
  if (impl_->exit.wait_for(timeout) != std::future_status::ready) return std::nullopt;
  return impl_->exit.get();
}

void Driver::RunOnUi(const std::function<void()>& fn) {
  impl_->EnsureStarted();
  impl_->queue->RunSent(fn);
}

user::MessageQueue& Driver::Queue() {
  impl_->EnsureStarted();
  return *impl_->queue;
}

bool Driver::WaitIdle(std::chrono::milliseconds timeout) { return automation::WaitIdle(Queue(), timeout); }

// Tests cond at least once, even with a zero timeout. The result of WaitIdle is ignored, so a
// device that stays busy is still tested.
bool Driver::WaitFor(const std::function<bool()>& cond, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    WaitIdle();
    if (Run(cond)) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

Snapshot Driver::Windows() {
  WaitIdle();
  return Run([] { return TakeSnapshot(); });
}

void Driver::Tap(int x, int y) { automation::Tap(Queue(), x, y); }

void Driver::Hold(int x, int y, int ms) { automation::Hold(Queue(), x, y, ms); }

void Driver::DoubleTap(int x, int y) { automation::DoubleTap(Queue(), x, y); }

void Driver::Drag(int x1, int y1, int x2, int y2) { automation::Drag(Queue(), x1, y1, x2, y2); }

// False means that spec could not be parsed and nothing was sent; a device that does not become
// idle afterwards still gives true.
bool Driver::Key(std::string_view spec) {
  auto events = kernel::KeyPressEvents(spec);
  if (!events) return false;
  automation::PressKey(Queue(), std::move(*events));
  return true;
}

void Driver::TypeNoWait(std::u16string_view text) { automation::TypeNoWait(Queue(), text); }

void Driver::Type(std::u16string_view text) { automation::Type(Queue(), text); }

}  // namespace tivvel::automation
