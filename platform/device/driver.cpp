/*
 * Runs a program on a UI thread of its own and drives it from outside, as a user would. Launch
 * starts the thread and publishes its message queue; the gesture and key methods post stamped
 * input events there and mostly wait for idle afterwards. State is read on the UI thread, where
 * TakeSnapshot copies each window into plain data that the Snapshot finders search. Most Driver
 * methods start a plain message loop if nothing runs yet, so Start has to come before them to have
 * its entry used.
 */
#include "device/driver.h"

#include <unistd.h>

#include <atomic>
#include <commctrl.h>
#include <condition_variable>
#include <future>
#include <mutex>

#include "device/keys.h"
#include "device/screen.h"
#include "shell/classes.h"
#include "user/focus.h"
#include "user/message_queue.h"
#include "user/popup_menu.h"
#include "user/text.h"
#include "user/window.h"

namespace tivvel::device {
namespace {

// Counted from the last stylus event's stamp; see NextTapTime.
constexpr DWORD kTapSpacingMs = 700;   // a user's separate taps are not a double tap
constexpr int kDragSteps = 8;

std::u16string ClassName(HWND h) {
  WCHAR buffer[128];
  int n = GetClassNameW(h, buffer, 128);
  return std::u16string(buffer, n);
}

// Asked of the window itself: controls keep their own text.
std::u16string WindowText(HWND h) {
  int length = GetWindowTextLengthW(h);
  // The extra character is room for the terminating null, which the resize below trims off again.
  // A negative length counts as empty.
  std::u16string text(static_cast<size_t>(std::max(length, 0)) + 1, u'\0');
  int copied = GetWindowTextW(h, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<size_t>(std::max(copied, 0)));
  return text;
}

void ReadListBox(HWND h, WindowInfo& info) {
  int count = static_cast<int>(SendMessageW(h, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    int len = static_cast<int>(SendMessageW(h, LB_GETTEXTLEN, i, 0));
    std::u16string text(len > 0 ? len : 0, u'\0');
    std::vector<WCHAR> buffer(text.size() + 1);
    SendMessageW(h, LB_GETTEXT, i, reinterpret_cast<LPARAM>(buffer.data()));
    text.assign(buffer.data());
    info.items.push_back(ListItemInfo{text, static_cast<LONG_PTR>(SendMessageW(h, LB_GETITEMDATA, i, 0))});
  }
  // With nothing selected LB_GETCURSEL answers LB_ERR, so selected is then -1.
  info.selected = static_cast<int>(SendMessageW(h, LB_GETCURSEL, 0, 0));
  info.itemHeight = static_cast<int>(SendMessageW(h, LB_GETITEMHEIGHT, 0, 0));
  info.topIndex = static_cast<int>(SendMessageW(h, LB_GETTOPINDEX, 0, 0));
}

void ReadStatusBar(HWND h, WindowInfo& info) {
  int count = static_cast<int>(SendMessageW(h, SB_GETPARTS, 0, 0));
  std::vector<int> edges(count > 0 ? count : 0);
  // The first SB_GETPARTS, with no array, only asks for the count; this one fills in the parts'
  // right edges. An edge of -1 means that the part reaches the bar's right end.
  if (count > 0) SendMessageW(h, SB_GETPARTS, count, reinterpret_cast<LPARAM>(edges.data()));
  info.parts = edges;
  for (int i = 0; i < count; ++i) {
    // The length is in the low word only; the high word holds how the pane is drawn.
    int len = LOWORD(SendMessageW(h, SB_GETTEXTLENGTHW, i, 0));
    std::vector<WCHAR> buffer(len + 1, 0);
    SendMessageW(h, SB_GETTEXTW, i, reinterpret_cast<LPARAM>(buffer.data()));
    info.panes.emplace_back(buffer.data());
  }
}

// The buttons of the menu bar (and the taskbar's ok) through their toolbar
// messages.
void ReadButtons(HWND h, WindowInfo& info) {
  int count = static_cast<int>(SendMessageW(h, TB_BUTTONCOUNT, 0, 0));
  RECT client = user::ScreenClientRectOf(h);
  for (int i = 0; i < count; ++i) {
    TBBUTTON button{};
    RECT rect{};
    WCHAR tooltip[80] = {0};
    SendMessageW(h, TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&button));
    SendMessageW(h, TB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&rect));
    SendMessageW(h, TB_GETTOOLTIPTEXT, i, reinterpret_cast<LPARAM>(tooltip));
    // TB_GETITEMRECT answers in client coordinates. With the client area at (0, 294), a button at
    // (2, 2) is recorded at (2, 296), a point that can be tapped.
    OffsetRect(&rect, client.left, client.top);
    info.buttons.push_back(ButtonInfo{button.idCommand, rect, tooltip});
  }
}

}  // namespace

// The result points into this snapshot's windows, as with the finders below, so the snapshot must
// be kept for as long as the pointer is used.
const WindowInfo* Snapshot::Find(HWND hwnd) const {
  for (const auto& w : windows)
    if (w.hwnd == hwnd) return &w;
  return nullptr;
}

// Compares exactly, unlike the class tests in TakeSnapshot: "listbox" does not find a window whose
// class reads "LISTBOX".
const WindowInfo* Snapshot::FindClass(std::u16string_view className) const {
  for (const auto& w : windows)
    if (w.className == className) return &w;
  return nullptr;
}

// Top-level windows are recorded with id 0, so a null parent with id 0 finds the first window that
// has no parent.
const WindowInfo* Snapshot::FindChild(HWND parent, int id) const {
  for (const auto& w : windows)
    if (w.parent == parent && w.id == id) return &w;
  return nullptr;
}

const WindowInfo* Snapshot::FindText(std::u16string_view className, std::u16string_view text) const {
  for (const auto& w : windows)
    if (w.className == className && w.text == text) return &w;
  return nullptr;
}

std::vector<const WindowInfo*> Snapshot::All(std::u16string_view className) const {
  std::vector<const WindowInfo*> out;
  for (const auto& w : windows)
    if (w.className == className) out.push_back(&w);
  return out;
}

// Has to run on the UI thread: the active window and the focus are those of the calling thread.
Snapshot TakeSnapshot() {
  Snapshot s;
  s.screen = ScreenSize();
  s.foreground = GetForegroundWindow();
  s.active = GetActiveWindow();
  s.focus = GetFocus();
  for (HWND h : user::AllWindows()) {
    // Handles are resolved one at a time as the loop reaches them; one that no longer names a
    // window, or whose window is being destroyed, is left out.
    user::Window* w = user::WindowOf(h);
    if (!w || w->destroying) continue;
    WindowInfo info;
    info.hwnd = h;
    info.pid = static_cast<int>(getpid());
    info.parent = w->parent;
    info.owner = w->owner;
    info.className = ClassName(h);
    info.text = WindowText(h);
    info.id = w->parent ? static_cast<int>(w->id) : 0;
    info.style = w->style;
    info.visible = IsWindowVisible(h);
    info.enabled = IsWindowEnabled(h);
    info.rect = user::ScreenRectOf(h);
    if (user::EqualsNoCase(info.className, u"LISTBOX")) ReadListBox(h, info);
    if (user::EqualsNoCase(info.className, STATUSCLASSNAMEW)) ReadStatusBar(h, info);
    for (const auto& item : user::PopupMenuItems(h))
      info.menuItems.push_back(MenuItemInfo{static_cast<int>(item.id), item.text, item.rect,
                                            item.separator, item.submenu});
    if (user::EqualsNoCase(info.className, shell::kMenuBarClassName) ||
        user::EqualsNoCase(info.className, shell::kTaskbarClassName))
      ReadButtons(h, info);
    if (user::EqualsNoCase(info.className, u"EDIT")) {
      DWORD start = 0, end = 0;
      // The positions come back through the pointers, because the message's return value has only
      // 16 bits for each. Equal positions mean a caret without a selection.
      SendMessageW(h, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
      info.selection = std::make_pair(static_cast<int>(start), static_cast<int>(end));
    }
    s.windows.push_back(std::move(info));
  }
  return s;
}

// The state shared by the driving thread and the UI thread. The mutex covers the handover of
// queue, which is set once; started and lastStylusTime have no lock, so a single thread should do
// the driving.
struct Driver::Impl {
  std::thread thread;
  user::MessageQueue* queue = nullptr;
  std::promise<int> exitPromise;
  // Initialized from exitPromise, so it must stay declared after it.
  std::shared_future<int> exit = exitPromise.get_future().share();
  std::atomic<bool> stopping{false};
  std::mutex mutex;
  std::condition_variable ready;
  bool started = false;
  DWORD lastStylusTime = 0;

  // Returns only once the queue is published, so callers may post to it straight away. A null
  // entry runs a plain message loop until WM_QUIT, whose wParam becomes the exit code.
  void Launch(std::function<int()> entry) {
    thread = std::thread([this, entry = std::move(entry)] {
      user::MessageQueue& q = user::MessageQueue::Current();
      q.ClaimInput();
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
        code = static_cast<int>(msg.wParam);
      }
      // Set before the loop below, so WaitExit can report the code while this thread still
      // answers.
      exitPromise.set_value(code);
      // Keep answering the driver (state reads) until it goes away.
      MSG msg;
      while (!stopping) {
        // A quit message makes GetMessageW return 0; here it only wakes the loop to look at
        // stopping again.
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
  // Set before any quit is posted: the idle loop checks it only between messages, and would
  // otherwise use up the quit and go back to waiting.
  impl_->stopping = true;
  // Ask the program (and then the idle loop) to end; a program stuck in a
  // modal loop gets the quit message again until it leaves.
  for (int i = 0; i < 200 && impl_->exit.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready; ++i) {
    impl_->queue->PostQuit(0);
    // 200 rounds of 25 ms give the program about 5 seconds to leave.
    impl_->exit.wait_for(std::chrono::milliseconds(25));
  }
  // The program may have consumed the earlier quits, so the idle loop that follows it gets one of
  // its own.
  impl_->queue->PostQuit(0);
  if (impl_->exit.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
    impl_->thread.join();
  else
    impl_->thread.detach();
}

// Does nothing once the thread runs, even if another method started it; entry is then dropped.
void Driver::Start(std::function<int()> entry) {
  if (!impl_->started) impl_->Launch(std::move(entry));
}

std::optional<int> Driver::WaitExit(std::chrono::milliseconds timeout) {
  impl_->EnsureStarted();
  if (impl_->exit.wait_for(timeout) != std::future_status::ready) return std::nullopt;
  return impl_->exit.get();
}

void Driver::RunOnUi(const std::function<void()>& fn) {
  impl_->EnsureStarted();
  impl_->queue->RunSent(fn);
}

bool Driver::WaitIdle(std::chrono::milliseconds timeout) {
  impl_->EnsureStarted();
  return impl_->queue->WaitIdle(timeout);
}

bool Driver::WaitFor(const std::function<bool()>& cond, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    WaitIdle();
    if (Run(cond)) return true;
    // Tested after the condition, so cond runs at least once even with a timeout of 0.
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

Snapshot Driver::Windows() {
  WaitIdle();
  return Run([] { return TakeSnapshot(); });
}

// Spaces taps by their stamps, without sleeping, so a stamp can lie ahead of the clock. If the
// last stylus event was stamped 10050 and the clock says 10060, the next tap starts at 10750.
DWORD Driver::NextTapTime() {
  DWORD now = GetTickCount();
  DWORD earliest = impl_->lastStylusTime ? impl_->lastStylusTime + kTapSpacingMs : now;
  return std::max(now, earliest);
}

void Driver::StylusAt(int kind, int x, int y, DWORD time) {
  impl_->EnsureStarted();
  InputEvent e;
  e.kind = static_cast<InputEvent::Kind>(kind);
  e.point = POINT{x, y};
  e.time = time;
  impl_->lastStylusTime = time;
  impl_->queue->PostInput(e);
}

void Driver::Tap(int x, int y) {
  DWORD t = NextTapTime();
  StylusAt(static_cast<int>(InputEvent::Kind::StylusDown), x, y, t);
  StylusAt(static_cast<int>(InputEvent::Kind::StylusUp), x, y, t + 50);
  WaitIdle();
}

void Driver::Hold(int x, int y, int ms) {
  StylusAt(static_cast<int>(InputEvent::Kind::StylusDown), x, y, NextTapTime());
  // Really sleeps, unlike the other gestures, so the program's timers can run while the stylus is
  // down.
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  WaitIdle();
  StylusAt(static_cast<int>(InputEvent::Kind::StylusUp), x, y, GetTickCount());
  WaitIdle();
}

void Driver::DoubleTap(int x, int y) {
  DWORD t = NextTapTime();
  StylusAt(static_cast<int>(InputEvent::Kind::StylusDown), x, y, t);
  StylusAt(static_cast<int>(InputEvent::Kind::StylusUp), x, y, t + 40);
  // All four stamps come from one t. Asking NextTapTime here would put this press 700 ms after the
  // first release and make two separate taps.
  StylusAt(static_cast<int>(InputEvent::Kind::StylusDown), x, y, t + 120);
  StylusAt(static_cast<int>(InputEvent::Kind::StylusUp), x, y, t + 160);
  WaitIdle();
}

void Driver::Drag(int x1, int y1, int x2, int y2) {
  DWORD t = NextTapTime();
  StylusAt(static_cast<int>(InputEvent::Kind::StylusDown), x1, y1, t);
  // Multiplying before dividing makes the last step land exactly on the end point. From x 10 to 50
  // the moves go to 15, 20 and so on up to 50, stamped t + 20 to t + 160, and the release follows
  // at t + 180.
  for (int i = 1; i <= kDragSteps; ++i)
    StylusAt(static_cast<int>(InputEvent::Kind::StylusMove), x1 + (x2 - x1) * i / kDragSteps,
             y1 + (y2 - y1) * i / kDragSteps, t + 20 * i);
  StylusAt(static_cast<int>(InputEvent::Kind::StylusUp), x2, y2, t + 20 * kDragSteps + 20);
  WaitIdle();
}

bool Driver::Key(std::string_view spec) {
  auto events = KeyPressEvents(spec);
  // A spec that cannot be parsed posts nothing and does not start the thread.
  if (!events) return false;
  impl_->EnsureStarted();
  for (auto& e : *events) {
    e.time = GetTickCount();
    impl_->queue->PostInput(e);
  }
  WaitIdle();
  return true;
}

// Returns with the events merely queued, so the caller can act while the program is still handling
// them.
void Driver::TypeNoWait(std::u16string_view text) {
  impl_->EnsureStarted();
  for (auto& e : TypingEvents(text)) {
    e.time = GetTickCount();
    impl_->queue->PostInput(e);
  }
}

void Driver::Type(std::u16string_view text) {
  TypeNoWait(text);
  WaitIdle();
}

}  // namespace tivvel::device
