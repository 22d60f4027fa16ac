// Window classes that belong to the device rather than to a program. The
// window system registers its own (dialogs, popup menus) and then calls the
// registrar that the device set (the controls' and the shell's classes), once,
// before the first window is created.
#pragma once
#include <windows.h>

namespace tivvel::user {

// Registers a class usable by every instance. Returns 0 when the name is taken.
ATOM RegisterSystemClass(const WNDCLASSW& wc);

// The modules above the window system register their classes through
// registrar; set before the first window is created (the device does it as
// the process starts).
void SetSystemClassRegistrar(void (*registrar)());
// Called once by the window system: the classes of user/, then the registrar.
void RegisterBuiltinClasses();

// Dialogs and message boxes (#32770), popup menus (#32768).
void RegisterDialogClasses();

}  // namespace tivvel::user
