// Raw stylus input put straight into the device's input queue, for tests
// that hold the stylus down across their own checks.
#pragma once
#include "user/input.h"

namespace tivvel::test {

inline void PostStylus(device::InputEvent::Kind kind, POINT point) {
  device::InputEvent e;
  e.kind = kind;
  e.point = point;
  device::PostInput(e);
}

}  // namespace tivvel::test
