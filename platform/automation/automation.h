// The device's automation endpoint: every device process listens, from
// before the program's entry runs, on a Unix socket in TIVVEL_RUNTIME for
// tivvel-spy's commands (same user only).
//
// Call StartAutomation once at process start (any thread); commands go to the
// device's input queue (the UI thread: the thread of the first window), so
// they fail with an error reply until a window exists. StopAutomation before
// the process ends (on any thread, the UI thread included): it removes the
// socket at once and never waits for a request under way, so a request that
// ends the program does not hold its end; its client sees the connection
// close with the socket gone. A process that dies leaves its socket, which
// the next device process or tivvel-spy that finds it removes.
//
// The socket is <runtime>/<pid>.spy (mode 0600); connections from other
// users are closed at once; frames are bounded (ipc/frame.h); a connection
// that does not send a whole request within the frame timeout
// (ipc/timeouts.h), or sends a bad frame, is closed.
// Each connection is served by a thread of its own, its requests one after
// another, so a request that waits (a hold, a window call whose handler runs
// a modal loop) holds no other client. Of at most 8 connections, when a ninth
// client comes, the one that has waited longest without a request under way
// is closed to make room.
#pragma once
#include <string>

namespace tivvel::automation {

// Checks (or creates) the runtime folder, removes stale sockets there and
// starts listening. True if already listening. False with error set when the
// folder cannot be used safely (a symbolic link, another owner, access for
// others) or the socket cannot be made.
bool StartAutomation(std::string& error);
// Stops listening and removes the socket. Safe when never started.
void StopAutomation();

}  // namespace tivvel::automation
