// The process entry of every program of the device: starts the device (its
// automation endpoint, its display and its shell), runs WinMain on this
// thread, the UI thread, and exits with its result.
#include <cstdio>
#include <cstring>
#include <string>
#include <windows.h>

#include "automation/automation.h"
#include "display/display.h"
#include "user/screen.h"
#include "kernel/screen_size.h"
#include "shell/shell.h"
#include "user/message_queue.h"

int WinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int showCommand);

namespace {

// The text is one printf format: its first %s takes the program's path, its second the screen
// range. A new %s needs its argument in the same order, and a literal percent sign must be
// doubled.
void PrintHelp(const char* program) {
  const std::string screenRange = tivvel::kernel::ScreenSizeRange();
  std::printf(
      "Usage: %s [--help | --version]\n"
      "Runs on the device this user's session provides. Settings (environment):\n"
      "  TIVVEL_DISPLAY   sdl (a desktop window, the default when there is a display) or headless\n"
      "  TIVVEL_SCREEN    the device's screen size, WxH, %s (default 240x320)\n"
      "  TIVVEL_SCALE     the desktop window's zoom (default: the largest that fits)\n"
      "  TIVVEL_STORE     the task store (default $XDG_DATA_HOME/tivvel/pim.sqlite)\n"
      "  TIVVEL_RUNTIME   the device's sockets (default $XDG_RUNTIME_DIR/tivvel)\n"
      "  TIVVEL_CLOCK     a fixed local date and time, YYYY-MM-DDTHH:MM\n"
      "  TIVVEL_OPENER    the program that opens web addresses and help pages (default xdg-open)\n"
      "  TIVVEL_HELP      the folder of the help pages (default ../share/tivvel beside the binary)\n"
      "Timings, in milliseconds from 1 to 600000 (tests make them short):\n"
      "  TIVVEL_HOLD_MS            how long a tap-and-hold lasts (500)\n"
      "  TIVVEL_BUSY_TIMEOUT_MS    how long to wait for a store another program keeps locked (5000)\n"
      "  TIVVEL_WATCH_BACKSTOP_MS  how often the store is looked at when nothing woke the device (250)\n"
      "  TIVVEL_IDLE_TIMEOUT_MS    how long a driving command waits for the device to be idle (10000)\n"
      "  TIVVEL_FRAME_TIMEOUT_MS   how long a driving client may take to send a request (5000)\n"
      "  TIVVEL_CALL_TIMEOUT_MS    how long a call to another device process may take (10000)\n"
      "tivvel-spy looks at and drives a running device; tivvel-pim reads and changes the store.\n",
      program, screenRange.c_str());
}

// --version prints the build's version and nothing starts.
bool PrintedVersion(int argc, char** argv) {
  // The first argument alone counts: "prog --version" prints, while "prog x --version" returns
  // false and the program starts.
  if (argc < 2 || std::strcmp(argv[1], "--version") != 0) return false;
  const char* slash = std::strrchr(argv[0], '/');
  std::printf("%s %s\n", slash ? slash + 1 : argv[0], TIVVEL_VERSION);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Both options are answered before the settings are checked, so they work even with a bad
  // TIVVEL_SCREEN or no desktop.
  if (PrintedVersion(argc, argv)) return 0;
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    PrintHelp(argv[0]);
    return 0;
  }
  std::string error;
  // A bad setting is a bad start, as a bad option would be.
  if (!tivvel::user::CheckScreenSetting(error)) {
    std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
    // Exit status 2 marks a refused setting, 1 a device part that would not start.
    return 2;
  }
  if (!tivvel::automation::StartAutomation(error)) {
    std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
    return 1;
  }
  // The automation endpoint is already up here, so a display that fails has to take it down before
  // leaving.
  if (!tivvel::display::StartDisplay(error)) {
    std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
    tivvel::automation::StopAutomation();
    return 1;
  }
  tivvel::shell::StartShell();
  static WCHAR emptyCommandLine[1] = {0};
  int code = WinMain(GetModuleHandleW(nullptr), nullptr, emptyCommandLine, SW_SHOW);
  // The queue closes first, while the automation endpoint still runs; the display goes next and
  // the endpoint last, the reverse of the start. A program that ends through ExitProcess never
  // gets back here: that path stops automation itself and leaves out the other two steps.
  tivvel::user::MessageQueue::Current().Close();   // a command waiting for the program is answered
  tivvel::display::StopDisplay();
  tivvel::automation::StopAutomation();
  // The system keeps the low 8 bits: a WinMain result of 256 reaches the parent process as 0.
  return code;
}
