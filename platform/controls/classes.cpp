// Registers the module's classes with the window system.
#include <commctrl.h>

#include "controls/classes.h"
#include "controls/control_procs.h"
#include "user/system_class.h"

namespace tivvel::controls {

void RegisterControlClasses() {
  struct Entry {
    const WCHAR* name;
    WNDPROC proc;
    UINT style;
  };
  // List boxes and edit boxes tell a double tap apart; buttons take two
  // taps as two clicks.
  static const Entry kClasses[] = {
      {u"LISTBOX", ListBoxProc, CS_DBLCLKS},
      {u"EDIT", EditProc, CS_DBLCLKS},
      {u"BUTTON", ButtonProc, 0},
      {u"STATIC", StaticProc, 0},
      {STATUSCLASSNAMEW, StatusBarProc, 0},
      {u"SCROLLBAR", ScrollBarProc, 0},
  };
  for (const Entry& e : kClasses) {
    WNDCLASSW wc{};
    wc.style = e.style;
    wc.lpfnWndProc = e.proc;
    wc.lpszClassName = e.name;
    user::RegisterSystemClass(wc);
  }
}

}  // namespace tivvel::controls
