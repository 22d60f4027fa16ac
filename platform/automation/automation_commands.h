// The automation endpoint's commands (ipc/command_forms.h names them).
// The reply is a JSON object: {"ok":true} (with "result" for windows and
// front) or {"ok":false,"error":"..."}. Each command returns once the device
// is idle again (or fails saying it did not become idle). Requests named
// window.* are other device processes' window calls (user/remote/remote_window.h).
#pragma once
#include <string>
#include <string_view>
#include "ipc/command_forms.h"

namespace tivvel::automation {

// Runs one request against the input queue's thread (the UI thread) and
// returns the reply. Any thread but the UI thread.
std::string RunRequest(std::string_view request);

}  // namespace tivvel::automation
