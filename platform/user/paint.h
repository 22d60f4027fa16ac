// Painting bookkeeping: which windows must redraw which part of their client
// area, and the screen area that must be composed again.
#pragma once
#include <windows.h>

namespace tivvel::user {

// Marks part of the screen as changed (a window moved, hid or went away).
void InvalidateScreenRect(const RECT& screenRect);
// The next visible window of this thread that needs painting, parents before
// children; null when none. With filter, only filter and its descendants.
HWND NextWindowToPaint(HWND filter);
// Called by a thread's queue right before it blocks: the moment to put what
// was painted on the screen.
void BeforeWait();

// The screen's damage since the last call (empty when none), for the back-end.
RECT TakeScreenDamage();

}  // namespace tivvel::user
