// What ties the modules together from above, before any program code runs:
// the classes the COM runtime serves and the window classes of the modules
// above the window system. Linked whole into everything that links the
// device (platform/CMakeLists.txt), so that it runs wherever the device does.
#include "com/class_table.h"
#include "controls/classes.h"
#include "pim/poom/poom.h"
#include "pimstore.h"
#include "shell/classes.h"
#include "user/system_class.h"

namespace {

void RegisterClassesAboveUser() {
  tivvel::controls::RegisterControlClasses();
  tivvel::shell::RegisterShellClasses();
}

const bool wired = [] {
  com::RegisterInprocClass(CLSID_Application, &pim::CreateOutlookApp);
  tivvel::user::SetSystemClassRegistrar(&RegisterClassesAboveUser);
  return true;
}();

}  // namespace
