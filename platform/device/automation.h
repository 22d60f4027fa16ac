// The device's automation endpoint: every device process listens, from
// before the program's entry runs, on a Unix socket in TIVVEL_RUNTIME for
// tivvel-spy's commands (same user only).
//
// Call StartAutomation once at process start (any thread); commands go to the
// device's input queue (the UI thread: the thread of the first window), so
// they fail with an error reply until a window exists. StopAutomation before
// the process ends normally (on any thread, the UI thread included); a
// process that dies leaves its socket, which the next device process or
// tivvel-spy that finds it removes.
//
// The socket is <runtime>/<pid>.spy (mode 0600); connections from other
// users are closed at once; frames are bounded (ipc/frame.h) and a
// connection that sends nothing for a few seconds, or a bad frame, is closed.
// Commands run one at a time on the endpoint's own thread (see
// automation_commands.h), so a slow client never blocks the program.
#pragma once
#include <string>

namespace tivvel::device {

// Checks (or creates) the runtime folder, removes stale sockets there and
// starts listening. True if already listening. False with error set when the
// folder cannot be used safely (a symbolic link, another owner, access for
// others) or the socket cannot be made.
bool StartAutomation(std::string& error);
// Stops listening and removes the socket. Safe when never started.
void StopAutomation();

}  // namespace tivvel::device
