// A private X server (Xvfb) for the SDL display's tests, and a client of it
// that finds windows and makes real input through XTest. Kept apart so that
// no X header meets the device's or the test framework's names.
#pragma once
#include <memory>
#include <string>
#include <vector>

namespace tivvel::test {

class XSession {
 public:
  // Why a session cannot be had here (no Xvfb on PATH, no libXtst), or empty.
  static std::string Unavailable();

  XSession();
  ~XSession();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  // Starts Xvfb (1024x768) on a free display and connects to it.
  bool Start();
  // ":N", for DISPLAY.
  const std::string& name() const;

  // The top-level window with that title, waiting up to 5 s; 0 when none.
  unsigned long WaitForWindow(const std::string& title);
  void Size(unsigned long window, int& width, int& height);
  // The window's _NET_WM_ICON as the window manager reads it (width,
  // height, then ARGB pixels row by row), waiting up to 5 s; empty when none.
  std::vector<unsigned long> WaitForIcon(unsigned long window);
  // A click at the window's pixel (x, y): button 1 left, 3 right.
  void Click(unsigned long window, int x, int y, unsigned int button = 1);
  // Presses and releases a key by its X keysym name ("h", "space",
  // "Return"), with Shift held when asked.
  void Press(const char* keysym, bool shift = false);
  void Resize(unsigned long window, int width, int height);
  // What a window manager sends when the user closes the window.
  void AskToClose(unsigned long window);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tivvel::test
