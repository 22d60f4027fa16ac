// The nested message loop of dialogs, message boxes, popup menus and gesture
// recognition: every other window's messages, posted or sent, keep being
// dispatched while it runs.
#pragma once
#include <functional>
#include <windows.h>

namespace tivvel::user {

// Runs until done() is true after a message was handled. filter, when set,
// sees each message first and returns true when it consumed it (a dialog's
// IsDialogMessage, a menu's own input). A WM_QUIT ends the loop and is posted
// again for the outer loop. Returns false when it ended on WM_QUIT.
bool RunModalLoop(const std::function<bool()>& done,
                  const std::function<bool(MSG&)>& filter = nullptr);

}  // namespace tivvel::user
