// A display back-end: where the composed screen goes and where the stylus and
// keys come from. Each back-end is one table of functions; display.cpp alone
// knows the list and picks one by name.
//
// Call order, all on the UI thread: open once; present any number of times;
// close once (also after a failed open). What the back-end sees happen (a
// tap, a key, text, a new size, a close request, the focus) goes to the
// window system as a user::DisplayEvent (user/display_link.h) from whatever
// thread reads it; the back-end decides nothing about windows.
#pragma once
#include <windows.h>

#include <string>

#include "gdi/surface.h"

namespace tivvel::display {

// What to show: the composed screen, the part of it that changed, and the
// program in front (its title and icon, whether this process is in front).
struct Frame {
  const gdi::Surface& screen;
  RECT damage;
  std::u16string title;
  HICON icon;
  bool inFront;
};

struct DisplayBackend {
  const char* name;
  // Opens the display for a screen of `size` device pixels. On failure
  // returns false with error set to one line saying why and what to do.
  bool (*open)(SIZE size, std::string& error);
  // Shows the frame. The back-end copies what it needs before returning.
  void (*present)(const Frame& frame);
  // Closes the display; the back-end's own threads have ended on return.
  void (*close)();
};

extern const DisplayBackend kHeadlessBackend;
extern const DisplayBackend kSdlBackend;

}  // namespace tivvel::display
