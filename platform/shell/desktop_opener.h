// Opening something in the desktop's own programs (the browser). The opener
// is TIVVEL_OPENER when set, else xdg-open from PATH; it is started with
// exactly the argument vector [opener, address] (posix_spawn, never through
// a shell), its input from /dev/null, and never waited for: a detached
// thread reaps it. The device opens its descriptors close-on-exec (the
// store's SQLite files, inotify, its sockets), so the opener inherits only
// the standard three. Any thread.
#pragma once
#include <string>

namespace tivvel::shell {

// False when the opener could not be started (errno says why).
bool OpenOnDesktop(const std::string& address);

}  // namespace tivvel::shell
