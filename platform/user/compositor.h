// Composing the screen from what the windows painted: each window's surface
// (user/paint.h) is copied onto the screen surface back to front (top-level
// windows bottom-up, each window's children back to front, every child cut to
// its parent's client area), over the desktop colour, but only where the
// screen is damaged (user::TakeScreenDamage), and the busy wheel over them
// while the wait cursor is set (user/cursor.h). Windows of other threads are
// not shown. UI thread.
#pragma once
#include <windows.h>

#include "gdi/surface.h"

namespace tivvel::user {

class Compositor {
 public:
  Compositor();
  // Composes the damaged part of the screen (all of it when the screen
  // changed size) and returns it; empty when nothing changed.
  RECT Compose();
  // The composed screen, ScreenSize() device pixels once composed.
  const gdi::Surface& screen() const { return screen_; }

 private:
  void ComposeTree(HWND hwnd, const RECT& clip);
  gdi::Surface screen_;
};

}  // namespace tivvel::user
