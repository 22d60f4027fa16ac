// Tap-and-hold recognition (SHRecognizeGesture): it looks at the raw input
// without routing it, so the stylus's lift after a short tap is still there
// for the window under it, while the rest of the device's messages are
// handled as usual. A ring of dots around the point grows while it waits.
#include <aygshell.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "controls/paint.h"
#include "gdi/look.h"
#include "kernel/settings.h"
#include "shell/classes.h"
#include "user/input_routing.h"
#include "user/message_queue.h"
#include "user/system_class.h"
#include "user/window.h"
#include "user/window_state.h"

namespace tivvel::shell {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
namespace look = gdi::look;

constexpr milliseconds kFrame{40};
constexpr int kSlop = 5;         // the stylus may wander this far and still hold
constexpr int kRingSize = 33;    // the feedback window, centred on the point
constexpr int kDots = 8;
constexpr int kDotSize = 3;

struct FeedbackState : user::WindowState {
  double progress = 0;   // 0 .. 1
};

void PaintFeedback(HWND hwnd) {
  controls::PaintScope paint(hwnd);
  gdi::Canvas* canvas = paint.canvas();
  auto* s = user::StateOf<FeedbackState>(hwnd);
  if (!canvas || !s) return;
  canvas->FillRect(RECT{0, 0, kRingSize, kRingSize}, look::kWindow);
  const int centre = kRingSize / 2;
  const double radius = 5 + (centre - 5 - kDotSize) * s->progress;
  const int shown = std::clamp(static_cast<int>(s->progress * kDots) + 1, 1, kDots);
  for (int i = 0; i < shown; ++i) {
    double angle = -std::numbers::pi / 2 + 2 * std::numbers::pi * i / kDots;
    int x = centre + static_cast<int>(std::lround(radius * std::cos(angle))) - kDotSize / 2;
    int y = centre + static_cast<int>(std::lround(radius * std::sin(angle))) - kDotSize / 2;
    canvas->FillRect(RECT{x, y, x + kDotSize, y + kDotSize}, look::kSelection);
  }
}

LRESULT CALLBACK FeedbackProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE:
      user::SetNeverActivate(hwnd, true);
      user::SetWindowState(hwnd, std::make_unique<FeedbackState>());
      break;
    case WM_PAINT:
      PaintFeedback(hwnd);
      return 0;
    case WM_ERASEBKGND:
      return 1;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The feedback window for one recognition; gone with it.
class Feedback {
 public:
  Feedback(POINT screenPoint, bool enabled) : point_(screenPoint), enabled_(enabled) {}
  ~Feedback() {
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
  }
  Feedback(const Feedback&) = delete;
  Feedback& operator=(const Feedback&) = delete;

  void Show(double progress) {
    if (!enabled_) return;
    if (!hwnd_) {
      hwnd_ = CreateWindowExW(WS_EX_TOPMOST, kGestureFeedbackClassName, u"", WS_POPUP,
                              point_.x - kRingSize / 2, point_.y - kRingSize / 2, kRingSize, kRingSize, nullptr,
                              nullptr, nullptr, nullptr);
      if (hwnd_) ShowWindow(hwnd_, SW_SHOWNA);
    }
    auto* s = user::StateOf<FeedbackState>(hwnd_);
    if (s && s->progress != progress) {
      s->progress = progress;
      InvalidateRect(hwnd_, nullptr, FALSE);
    }
  }

 private:
  POINT point_;
  bool enabled_;
  HWND hwnd_ = nullptr;
};

// How long the stylus must stay down; the long delay is half as long again.
milliseconds HoldTime(bool longDelay) {
  static const milliseconds hold = kernel::MillisecondsSetting("TIVVEL_HOLD_MS", milliseconds{500});
  return longDelay ? hold * 3 / 2 : hold;
}

bool Near(POINT a, POINT b) { return std::abs(a.x - b.x) <= kSlop && std::abs(a.y - b.y) <= kSlop; }

// Whether the raw input waiting so far ends the hold: small moves are
// dropped, anything else (a lift, a move away, a key) ends it and stays
// queued for its window.
bool InputEndsTheHold(user::MessageQueue& queue, POINT down) {
  while (auto event = queue.PeekInput()) {
    if (event->kind != kernel::InputEvent::Kind::StylusMove || !Near(event->point, down)) return true;
    queue.DropInput();
  }
  return false;
}

bool Recognise(const SHRGINFO& info) {
  user::MessageQueue& queue = user::MessageQueue::Current();
  if (&queue != user::MessageQueue::InputQueue() || !user::IsStylusDown()) return false;
  POINT down = info.ptDown;
  ClientToScreen(info.hwndClient, &down);
  const milliseconds holdTime = HoldTime(info.dwFlags & SHRG_LONGDELAY);
  const auto start = Clock::now();
  const auto deadline = start + holdTime;
  Feedback feedback(down, !(info.dwFlags & SHRG_NOANIMATION));
  for (;;) {
    if (InputEndsTheHold(queue, down)) return false;
    const auto now = Clock::now();
    if (now >= deadline) return true;
    feedback.Show(std::chrono::duration<double>(now - start) / holdTime);
    // One message at a time, everything but raw input, so that the input and
    // the time are looked at again between any two.
    MSG msg;
    if (queue.Take(msg, nullptr, 0, 0, true, false,
                   user::MessageQueue::kAllKinds & ~user::MessageQueue::kInput)) {
      if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));   // for the outer loop
        return false;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      continue;
    }
    // Busy, not idle: whoever waits for the device waits for the answer.
    queue.WaitForInput(std::min(deadline, Clock::now() + kFrame), true);
  }
}

}  // namespace

void RegisterGestureFeedbackClass() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = FeedbackProc;
  wc.lpszClassName = kGestureFeedbackClassName;
  user::RegisterSystemClass(wc);
}

}  // namespace tivvel::shell

DWORD SHRecognizeGesture(SHRGINFO* info) {
  if (!info || !IsWindow(info->hwndClient)) return 0;
  const SHRGINFO request = *info;
  if (!tivvel::shell::Recognise(request)) return 0;
  if ((request.dwFlags & SHRG_NOTIFYPARENT) && IsWindow(request.hwndClient)) {
    NMRGINFO note{};
    note.hdr.hwndFrom = request.hwndClient;
    note.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(request.hwndClient));
    note.hdr.code = GN_CONTEXTMENU;
    note.ptAction = request.ptDown;
    ClientToScreen(request.hwndClient, &note.ptAction);
    if (HWND parent = GetParent(request.hwndClient))
      SendMessageW(parent, WM_NOTIFY, note.hdr.idFrom, reinterpret_cast<LPARAM>(&note));
  }
  return GN_CONTEXTMENU;
}
