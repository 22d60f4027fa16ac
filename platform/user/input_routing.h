// Routing of raw input when it is taken out of the input queue.
#pragma once
#include <optional>
#include <windows.h>
#include "user/input.h"

namespace tivvel::user {

// Turns a raw event into the message for the window that takes it at this
// moment (activating a tapped top-level window on the way); nullopt when no
// window takes it (a tap on a disabled window, a key with no focus).
std::optional<MSG> RouteInput(const kernel::InputEvent& event);

// The stylus as of the last input taken out.
bool IsStylusDown();
POINT StylusPoint();   // screen coordinates

}  // namespace tivvel::user
