#include "user/system_class.h"

namespace tivvel::user {

void RegisterBuiltinClasses() {
  RegisterControlClasses();
}

}  // namespace tivvel::user
