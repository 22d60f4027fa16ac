// Raw input of the device: what the stylus and the keys did, as a display
// back-end, the key table and the endpoint's command forms describe it.
#pragma once
#include <string>
#include <windows.h>

namespace tivvel::kernel {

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

}  // namespace tivvel::kernel
