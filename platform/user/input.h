// Raw input of the device: what the stylus and the keys did, in order. It
// waits in the input thread's queue and is routed to a window only when it is
// taken out (stylus to the capture or the window under the point, keys to the
// focus window of that moment).
#pragma once
#include "kernel/input_event.h"

namespace tivvel::user {

// Queues an event for the input thread. Any thread.
void PostInput(kernel::InputEvent event);

}  // namespace tivvel::user
