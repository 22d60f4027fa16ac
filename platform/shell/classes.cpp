/*
 * Makes the taskbar, menu bar and gesture feedback classes in one call.
 */
#include "shell/classes.h"

#include "user/system_class.h"

namespace tivvel::shell {

void RegisterShellClasses() {
  RegisterTaskbarClass();
  RegisterMenuBarClass();
  RegisterGestureFeedbackClass();
}

}  // namespace tivvel::user
