// Input made as a user makes it, and waiting for the device to be idle: the
// one implementation behind the test driver and the automation endpoint.
//
// Each call puts raw input into the given input queue (the UI thread's) and,
// except TypeNoWait, returns once that thread waits for messages with nothing
// queued, or false when it did not within the idle timeout (ipc/timeouts.h). Call from any
// thread but the queue's own.
#pragma once
#include <chrono>
#include <string_view>
#include <vector>
#include "user/input.h"
#include "ipc/timeouts.h"

namespace tivvel::user {
class MessageQueue;
}

namespace tivvel::automation {

bool WaitIdle(user::MessageQueue& queue, std::chrono::milliseconds timeout = ipc::IdleTimeout());

// A tap; taps come far enough apart in time that two of them are never a
// double tap.
bool Tap(user::MessageQueue& queue, int x, int y);
// The stylus held still at a point for ms milliseconds, then lifted.
bool Hold(user::MessageQueue& queue, int x, int y, int ms);
bool DoubleTap(user::MessageQueue& queue, int x, int y);
// Down at the first point, moved in steps to the second, up there.
bool Drag(user::MessageQueue& queue, int x1, int y1, int x2, int y2);
// The events of one key press (from KeyPressEvents).
bool PressKey(user::MessageQueue& queue, std::vector<kernel::InputEvent> events);
bool Type(user::MessageQueue& queue, std::u16string_view text);
void TypeNoWait(user::MessageQueue& queue, std::u16string_view text);

}  // namespace tivvel::automation
