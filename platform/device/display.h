// The device's display: where the composed screen goes (a desktop window
// through SDL2, or nowhere but screenshots when headless), and where its
// stylus and keys come from. Chosen once at start by TIVVEL_DISPLAY.
#pragma once
#include <string>

namespace tivvel::device {

// Starts the display named by TIVVEL_DISPLAY: "sdl" (the default when an X11
// or Wayland display is there) or "headless". On failure returns false and
// sets error to one line saying why and what to do. UI thread, once.
bool StartDisplay(std::string& error);
// Ends it (closing the desktop window). Safe when never started.
void StopDisplay();

// Writes the whole screen, taskbar and menu bar included, to a PNG file.
// UI thread. False with error set on failure.
bool SaveScreenshot(const std::string& path, std::string& error);

}  // namespace tivvel::device
