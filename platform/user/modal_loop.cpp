/*
 * Takes and dispatches the calling thread's messages, testing done() before each wait, so a
 * condition already met returns without taking any.
 */
#include "user/modal_loop.h"

namespace tivvel::user {

bool RunModalLoop(const std::function<bool()>& done, const std::function<bool(MSG&)>& filter) {
  MSG msg;
  while (!done()) {
    if (!GetMessageW(&msg, nullptr, 0, 0)) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    if (filter && filter(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return true;
}

}  // namespace tivvel::user
