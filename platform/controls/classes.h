// The controls' window classes: LISTBOX, EDIT, BUTTON, STATIC, SCROLLBAR and
// the status bar, registered as classes of the device (user/system_class.h).
#pragma once

namespace tivvel::controls {

void RegisterControlClasses();

}  // namespace tivvel::controls
