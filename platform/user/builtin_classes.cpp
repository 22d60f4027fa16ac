/*
 * Registers the dialog classes, then calls the registrar if one was set; it must be set before
 * RegisterBuiltinClasses runs.
 */
#include <atomic>

#include "user/system_class.h"

namespace tivvel::user {
namespace {
std::atomic<void (*)()> systemClassRegistrar{nullptr};
}  // namespace

void SetSystemClassRegistrar(void (*registrar)()) { systemClassRegistrar = registrar; }

void RegisterBuiltinClasses() {
  RegisterDialogClasses();
  if (auto registrar = systemClassRegistrar.load()) registrar();
}

}  // namespace tivvel::user
