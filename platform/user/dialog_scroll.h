// Dialogs on the screen they are on (private to the dialog manager): a
// dialog is brought within the work area once WM_INITDIALOG has placed it
// and again on every change of screen size. Its client area must lie on the
// screen (a frame may hang off it by its border, as the full-screen dialogs'
// does): a larger dialog is shrunk to the work area, then moved onto it.
// When its controls then reach beyond the client area, the dialog scrolls:
// it shows a SCROLLBAR control along the right or bottom edge (or both),
// and the bar's WM_VSCROLL / WM_HSCROLL, and a focus moved by the dialog
// keys, move the controls under it. UI thread.
#pragma once
#include <windows.h>

namespace tivvel::user {

struct DialogState;

// Brings the dialog within the work area; recentre first centres a
// DS_CENTER dialog on it again (a new screen size).
void FitDialogToScreen(HWND dialog, DialogState& state, bool recentre);

// The default handling of WM_VSCROLL / WM_HSCROLL from the dialog's bars.
void ScrollDialog(HWND dialog, DialogState& state, bool vertical, WORD code, int thumbPos);

// Scrolls the dialog so that its control is in view (nothing when it does
// not scroll).
void ScrollIntoView(HWND dialog, HWND control);

}  // namespace tivvel::user
