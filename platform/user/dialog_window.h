// The dialog manager's internals: the dialog class "#32770", dialogs built
// from parsed templates, and the modal run shared by DialogBox* and
// MessageBoxW. The public calls (winuser.h) are thin wrappers over these.
//
// Call order: CreateDialogWindow builds the window hidden, creates its
// controls, sends WM_INITDIALOG and applies the focus rule; RunModalDialog
// does that, disables the owner (and its menu bar: the windows it owns that never
// take activation), shows and activates the dialog and runs the
// nested loop until EndDialog, which ends the run after the message being
// handled (a modeless dialog it only hides).
//
// The dialog procedure is called by the class procedure; FALSE from it means
// the default handling. DWL_MSGRESULT, DWL_DLGPROC and DWL_USER are the
// class's window extra values (GetWindowLongW / SetWindowLongW).
#pragma once
#include <optional>
#include <windows.h>
#include "resources/dialog_template.h"

namespace tivvel::user {

inline constexpr WCHAR kDialogClassName[] = u"#32770";

// Dialog base units in pixels (x: average character width, y: line height)
// of the dialog font at pointSize (0: "System" 8 pt). One dialog unit is
// x/4 pixels across, y/8 down.
SIZE DialogBaseUnits(WORD pointSize = 0);

// Converts a rectangle from dialog units to pixels with the given base units.
RECT DialogUnitsToPixels(const RECT& units, SIZE baseUnits);

// Builds a dialog from a template: the window (owned by owner's top-level
// window) stays hidden unless the template has WS_VISIBLE. Returns null when
// a control cannot be created or the template names a class of its own.
// The caller owns the window (DestroyWindow).
HWND CreateDialogWindow(const resources::DialogTemplate& dialogTemplate, HINSTANCE instance,
                        HWND owner, DLGPROC proc, LPARAM initParam);

// Creates a child control of a dialog at a client rectangle in pixels and
// puts it last in the tab order (the bottom of the dialog's z-order), where
// template order puts each control. Null when the control cannot be made.
HWND CreateDialogControl(HWND dialog, DWORD exStyle, LPCWSTR className, LPCWSTR text,
                         DWORD style, const RECT& rect, int id, HINSTANCE instance,
                         LPVOID creationData = nullptr);

// Runs a dialog modally and returns EndDialog's value; -1 when the dialog
// could not be created, 0 when the loop ended on WM_QUIT or the window was
// destroyed without EndDialog.
INT_PTR RunModalDialog(const resources::DialogTemplate& dialogTemplate, HINSTANCE instance,
                       HWND owner, DLGPROC proc, LPARAM initParam);

// The base units of an existing dialog; nullopt when hwnd is no dialog.
std::optional<SIZE> BaseUnitsOf(HWND dialog);

// Registers "#32770"; called from RegisterDialogClasses.
void RegisterDialogClass();

}  // namespace tivvel::user
