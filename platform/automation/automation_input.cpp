/*
 * Makes stylus and key input by posting raw events to the queue, then waits for the queue's thread
 * to go idle. Stylus events carry made-up times, so a gesture takes its shape from its time stamps
 * and not from real delays; Hold is the exception and really sleeps. The time of the last stylus
 * event is shared by all callers and keeps one gesture apart from the next.
 */
#include "automation/automation_input.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "kernel/keys.h"
#include "user/message_queue.h"

namespace tivvel::automation {
namespace {

constexpr DWORD kTapSpacingMs = 700;   // a user's separate taps are not a double tap
constexpr int kDragSteps = 8;

// The device has one stylus: the time of its last event, whoever made it.
std::atomic<DWORD> lastStylusTime{0};

// Gives the start time of the next gesture, which may lie ahead of the clock. With the last event
// at 1000 and the clock at 1200 it gives 1700; at 5000 it gives 5000. Zero means no stylus event
// yet.
DWORD NextTapTime() {
  DWORD now = GetTickCount();
  DWORD last = lastStylusTime.load();
  return last ? std::max(now, last + kTapSpacingMs) : now;
}

void Stylus(user::MessageQueue& queue, kernel::InputEvent::Kind kind, int x, int y, DWORD time) {
  kernel::InputEvent e;
  e.kind = kind;
  e.point = POINT{x, y};
  e.time = time;
  lastStylusTime = time;
  queue.PostInput(e);
}

}  // namespace

bool WaitIdle(user::MessageQueue& queue, std::chrono::milliseconds timeout) {
  return queue.WaitIdle(timeout);
}

bool Tap(user::MessageQueue& queue, int x, int y) {
  DWORD t = NextTapTime();
  Stylus(queue, kernel::InputEvent::Kind::StylusDown, x, y, t);
  Stylus(queue, kernel::InputEvent::Kind::StylusUp, x, y, t + 50);
  return WaitIdle(queue);
}

bool Hold(user::MessageQueue& queue, int x, int y, int ms) {
  Stylus(queue, kernel::InputEvent::Kind::StylusDown, x, y, NextTapTime());
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  // The stylus is still down here, so what the hold sets off settles before the release.
  bool idle = WaitIdle(queue);
  Stylus(queue, kernel::InputEvent::Kind::StylusUp, x, y, GetTickCount());
  // The wait stands first in the condition so that it runs even when the earlier one timed out.
  return WaitIdle(queue) && idle;
}

// The second press comes 120 ms after the first, well inside the spacing that NextTapTime keeps
// between separate gestures.
bool DoubleTap(user::MessageQueue& queue, int x, int y) {
  DWORD t = NextTapTime();
  Stylus(queue, kernel::InputEvent::Kind::StylusDown, x, y, t);
  Stylus(queue, kernel::InputEvent::Kind::StylusUp, x, y, t + 40);
  Stylus(queue, kernel::InputEvent::Kind::StylusDown, x, y, t + 120);
  Stylus(queue, kernel::InputEvent::Kind::StylusUp, x, y, t + 160);
  return WaitIdle(queue);
}

// Multiplying before dividing makes the last step land exactly on the end point: from 0 to 100 the
// moves are at 12, 25, 37 and so on up to 100. They are stamped t + 20 to t + 160, and the release
// t + 180.
bool Drag(user::MessageQueue& queue, int x1, int y1, int x2, int y2) {
  DWORD t = NextTapTime();
  Stylus(queue, kernel::InputEvent::Kind::StylusDown, x1, y1, t);
  for (int i = 1; i <= kDragSteps; ++i)
    Stylus(queue, kernel::InputEvent::Kind::StylusMove, x1 + (x2 - x1) * i / kDragSteps, y1 + (y2 - y1) * i / kDragSteps,
           t + 20 * i);
  Stylus(queue, kernel::InputEvent::Kind::StylusUp, x2, y2, t + 20 * kDragSteps + 20);
  return WaitIdle(queue);
}

bool PressKey(user::MessageQueue& queue, std::vector<kernel::InputEvent> events) {
  for (auto& e : events) {
    e.time = GetTickCount();
    queue.PostInput(e);
  }
  return WaitIdle(queue);
}

void TypeNoWait(user::MessageQueue& queue, std::u16string_view text) {
  for (auto& e : kernel::TypingEvents(text)) {
    e.time = GetTickCount();
    queue.PostInput(e);
  }
}

bool Type(user::MessageQueue& queue, std::u16string_view text) {
  TypeNoWait(queue, text);
  return WaitIdle(queue);
}

}  // namespace tivvel::automation
