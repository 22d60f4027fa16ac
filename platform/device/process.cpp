// Ending the process the way the device does: at once, with the code given.
#include <unistd.h>

#include <cstdio>
#include <windows.h>

#include "automation/automation.h"

void ExitProcess(UINT exitCode) {
  // Committed store changes are already on disk; nothing else needs a goodbye.
  tivvel::automation::StopAutomation();   // no stale socket left for the next process to clear
  std::fflush(nullptr);
  _exit(static_cast<int>(exitCode));
}
