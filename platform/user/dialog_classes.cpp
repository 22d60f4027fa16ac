// The window system's registration hook for the dialog manager's classes.
#include "user/dialog_window.h"
#include "user/popup_menu.h"
#include "user/system_class.h"

namespace tivvel::user {

void RegisterDialogClasses() {
  RegisterDialogClass();
  RegisterPopupMenuClass();
}

}  // namespace tivvel::user
