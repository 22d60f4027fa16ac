#include "user/system_class.h"

namespace tivvel::user {

void RegisterBuiltinClasses() {
  RegisterControlClasses();
  RegisterDialogClasses();
  RegisterShellClasses();
}

}  // namespace tivvel::user
