// Window classes that belong to the device rather than to a program: every
// module with built-in windows registers its classes from the function that
// builtin_classes.cpp calls once, before the first window is created.
#pragma once
#include <windows.h>

namespace tivvel::user {

// Registers a class usable by every instance. Returns 0 when the name is taken.
ATOM RegisterSystemClass(const WNDCLASSW& wc);

// Called once by the window system; calls each module's registration below.
void RegisterBuiltinClasses();

// Each module's registration (defined by the module).
void RegisterControlClasses();   // controls/: LISTBOX, EDIT, BUTTON, STATIC, SCROLLBAR, status bar
void RegisterDialogClasses();    // user/: dialogs and message boxes (#32770), popup menus (#32768)
void RegisterShellClasses();     // shell/: taskbar, menu bar

}  // namespace tivvel::user
