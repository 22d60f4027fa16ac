// A display back-end: where the composed screen goes and where the stylus and
// keys come from. Each back-end is one table of functions; display.cpp alone
// knows the list and picks one by name.
//
// Call order, all on the UI thread: open once; present any number of times;
// close once (also after a failed open). Input goes into the device's input
// queue (device::PostInput) from whatever thread the back-end reads it on;
// what must happen on the UI thread (a new screen size, closing the program's
// windows) is run there through its message queue.
#pragma once
#include <windows.h>

#include <string>

#include "gdi/surface.h"

namespace tivvel::device {

struct DisplayBackend {
  const char* name;
  // Opens the display for a screen of `size` device pixels. On failure
  // returns false with error set to one line saying why and what to do.
  bool (*open)(SIZE size, std::string& error);
  // Shows the part `damage` of the composed screen; title names the program
  // in front. The back-end copies what it needs before returning.
  void (*present)(const gdi::Surface& screen, const RECT& damage, const std::u16string& title);
  // Closes the display; the back-end's own threads have ended on return.
  void (*close)();
};

extern const DisplayBackend kHeadlessBackend;
extern const DisplayBackend kSdlBackend;

}  // namespace tivvel::device
