// Ending the process the way the device does: at once, with the code given.
#include <unistd.h>

#include <cstdio>
#include <windows.h>

void ExitProcess(UINT exitCode) {
  // Committed store changes are already on disk; nothing else needs a goodbye.
  std::fflush(nullptr);
  _exit(static_cast<int>(exitCode));
}
