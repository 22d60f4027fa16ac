// Which process of a shared device is in front (user/remote/shared_device.h).
// One record for the whole device, the file <runtime>/foreground holding the
// pid of the process in front; it is replaced whole (rename), changed under
// a lock file, and a record of a process that is gone counts as none and is
// removed by whoever finds it. No record means another program is in front.
//
// A process that has not joined a shared device keeps its own flag only:
// these calls then leave everything to it.
#pragma once

namespace tivvel::user {

// The window system says this process came to the front (true) or stepped
// back (false). Stepping back clears the record only if it names this
// process; a process leaving the device steps back.
void NoteInFront(bool inFront);
// Just after joining: what the window system last noted before (a window
// already in front) goes into the record.
void RestateInFront();

// Whether this process is in front: localInFront when not joined, otherwise
// whether the record names this process.
bool InFrontOnDevice(bool localInFront);

// The pid the record names, 0 for none (or not joined).
int ProcessInFront();

}  // namespace tivvel::user
