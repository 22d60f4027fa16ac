// Raw stylus input put straight into the device's input queue, for tests
// that hold the stylus down across their own checks.
#pragma once
#include "user/input.h"

namespace tivvel::test {

inline void PostStylus(kernel::InputEvent::Kind kind, POINT point) {
  kernel::InputEvent e;
  e.kind = kind;
  e.point = point;
  user::PostInput(e);
}

}  // namespace tivvel::test
