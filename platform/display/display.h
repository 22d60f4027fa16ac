// The device's display: where the composed screen goes (a desktop window
// through SDL2, or nowhere but screenshots when headless), and where its
// stylus and keys come from. Chosen once at start by TIVVEL_DISPLAY.
//
// Call order, on the UI thread (the thread that runs the program's entry):
// StartDisplay before the program's first window is shown, then the window
// system calls PresentScreen each time the UI thread is about to wait, and
// StopDisplay when the program has ended.
#pragma once
#include <string>
#include <string_view>
#include <windows.h>

namespace tivvel::display {

// Starts the display named by TIVVEL_DISPLAY: "sdl" (the default) or
// "headless". On failure (no X11 or Wayland display, SDL failing, an unknown
// name) returns false and sets error to one line saying why and what to do.
// UI thread, once.
bool StartDisplay(std::string& error);
// The same for a display named by the caller ("sdl" or "headless"; headless
// always starts).
bool StartDisplay(std::string_view name, std::string& error);
// Ends it (closing the desktop window). Safe when never started.
void StopDisplay();

// Composes what changed since the last call and hands it to the display.
// Does nothing before StartDisplay or on another thread than the UI thread's.
void PresentScreen();

// The union of what PresentScreen handed to the display since the last
// call (empty when nothing), for tests and tools. UI thread.
RECT TakePresentedArea();

// Writes the whole screen, taskbar and menu bar included, to a PNG file.
// UI thread. False with error set on failure.
bool SaveScreenshot(const std::string& path, std::string& error);

}  // namespace tivvel::display
