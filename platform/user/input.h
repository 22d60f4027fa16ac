// Raw input of the device: what the stylus and the keys did, in order. It
// waits in the input thread's queue and is routed to a window only when it is
// taken out (stylus to the capture or the window under the point, keys to the
// focus window of that moment).
#pragma once
#include <string>
#include <windows.h>

namespace tivvel::device {

enum Modifier : UINT {
  kShift = 1,
  kControl = 2,
  kAlt = 4,
};

struct InputEvent {
  enum class Kind { StylusDown, StylusMove, StylusUp, KeyDown, KeyUp, Char, Wheel };
  Kind kind = Kind::StylusDown;
  POINT point{};          // screen coordinates (stylus, wheel)
  UINT vk = 0;            // KeyDown, KeyUp
  UINT modifiers = 0;     // Modifier bits held during the event
  std::u16string chars;   // KeyDown: what TranslateMessage yields; Char: the characters
  int wheelDelta = 0;     // Wheel: multiples of 120, positive away from the user
  DWORD time = 0;         // GetTickCount-based; filled in when 0
};

// Queues an event for the input thread. Any thread.
void PostInput(InputEvent event);

}  // namespace tivvel::device
