#include "user/system_class.h"

namespace tivvel::user {

void RegisterBuiltinClasses() {
}

}  // namespace tivvel::user
