// Window frames: what DefWindowProc draws for WM_NCPAINT, matching the
// insets that ClientAreaInWindow (user/window.h) takes off the client area.
//
// WM_NCPAINT comes from BeginPaint when the frame must be drawn (first paint,
// new size, style or caption text, InvalidateFrame); its wParam is a device
// context over the whole window in window coordinates ((0, 0) the window
// rectangle's top-left), released when the message returns. A control with
// WS_VSCROLL draws its scroll bar into that strip after DefWindowProc.
#pragma once
#include <windows.h>

#include "gdi/canvas.h"

namespace tivvel::user {

// Draws hwnd's frame onto canvas (window coordinates): WS_BORDER a one-pixel
// line; WS_DLGFRAME alone a two-pixel frame; WS_CAPTION a one-pixel line
// around a white caption with the title in bold dark blue and a rule below
// it, as the handheld's dialogs and message boxes look; WS_EX_CLIENTEDGE a
// sunken edge inside that. The WS_VSCROLL strip is filled with the track
// colour, for the control to draw over.
void PaintFrame(HWND hwnd, gdi::Canvas& canvas);

}  // namespace tivvel::user
