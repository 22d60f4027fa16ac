// Painting bookkeeping: which windows must redraw which part of their client
// area, the pixels each window last painted, and the screen area that must
// be composed again.
//
// Every window paints into a surface of its own (its whole window rectangle:
// client area and frame, in window coordinates), kept until the window is
// resized; the compositor (user/compositor.h) puts those surfaces
// on the screen. BeginPaint hands out a device context over the window's
// client area clipped to what needs painting, first sending WM_NCPAINT when
// the frame must be drawn again and WM_ERASEBKGND when the background must.
#pragma once
#include <windows.h>

#include "gdi/surface.h"

namespace tivvel::user {

// Marks part of the screen as changed (a window moved, hid or went away).
void InvalidateScreenRect(const RECT& screenRect);
// The next visible window of this thread that needs painting, parents before
// children; null when none. With filter, only filter and its descendants.
HWND NextWindowToPaint(HWND filter);
// Called by a thread's queue right before it blocks: the moment to put what
// was painted on the screen.
void BeforeWait();
// Called by a thread's queue each time it is asked for a message: a thread
// that never blocks (a stream of posted messages) still puts what it painted
// on the screen every few milliseconds, as the device's screen would show it.
void WhileBusy();

// The screen's damage since the last call (empty when none), for the back-end.
RECT TakeScreenDamage();

// The pixels the window last painted, or null when it has not painted yet.
// Valid on the window's thread until its next paint or its destruction.
const gdi::Surface* PaintedSurface(HWND hwnd);
// Has the frame (WM_NCPAINT) drawn again at the window's next paint: for a
// control whose non-client part (its scroll bar) shows changed state.
void InvalidateFrame(HWND hwnd);
// Forgets the surfaces of windows that no longer exist.
void ForgetGoneSurfaces();

}  // namespace tivvel::user
