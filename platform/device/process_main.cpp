// The process entry of every program of the device: starts the device, runs
// WinMain on this thread (the UI thread) and exits with its result.
#include <windows.h>

int WinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int showCommand);

int main() {
  static WCHAR emptyCommandLine[1] = {0};
  return WinMain(GetModuleHandleW(nullptr), nullptr, emptyCommandLine, SW_SHOW);
}
