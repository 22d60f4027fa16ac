// The process entry of every program of the device: starts the device (its
// shell), runs WinMain on this thread, the UI thread, and exits with its
// result.
#include <windows.h>

#include "shell/shell.h"

int WinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int showCommand);

int main() {
  tivvel::shell::StartShell();
  static WCHAR emptyCommandLine[1] = {0};
  return WinMain(GetModuleHandleW(nullptr), nullptr, emptyCommandLine, SW_SHOW);
}
