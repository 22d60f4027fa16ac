#include "shell/classes.h"

#include "user/system_class.h"

namespace tivvel::user {

void RegisterShellClasses() {
  shell::RegisterTaskbarClass();
  shell::RegisterMenuBarClass();
  shell::RegisterGestureFeedbackClass();
}

}  // namespace tivvel::user
