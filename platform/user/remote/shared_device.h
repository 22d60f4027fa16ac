// The device as its processes share it: every process that has joined (its
// automation endpoint listens in the runtime folder) can call the others
// through their endpoints. A process that never joined (the in-process test
// driver) is a device of its own: here it has no one to call.
//
// StartAutomation joins once it listens; StopAutomation leaves. The calls
// below work from any thread.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "ipc/json.h"

namespace tivvel::user {

void JoinSharedDevice(const std::string& runtimeFolder);
void LeaveSharedDevice();
// The runtime folder while joined, nullopt otherwise.
std::optional<std::string> SharedFolder();

// The pids of the other device processes that are alive; sockets of the
// dead are removed on the way.
std::vector<int> OtherDeviceProcesses();

// Sends a request (a command and its arguments) to process pid and waits for
// the reply, at most the call timeout (ipc/timeouts.h). While the UI thread waits, work sent to it
// is still handled, so two processes calling each other's windows at the same
// time both get their answers. The reply's "result" (null when it has none),
// or nullopt on any failure: not joined, gone, another user's, timed out, or
// an error reply.
std::optional<ipc::json::Value> CallDeviceProcess(int pid, const std::vector<std::u16string>& request);

}  // namespace tivvel::user
