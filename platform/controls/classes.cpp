// Registers the module's classes with the window system.
#include <commctrl.h>

#include "controls/control_procs.h"
#include "user/system_class.h"

namespace tivvel::user {

void RegisterControlClasses() {
  struct Entry {
    const WCHAR* name;
    WNDPROC proc;
    UINT style;
  };
  // List boxes and edit boxes tell a double tap apart; buttons take two
  // taps as two clicks.
  static const Entry kClasses[] = {
      {u"LISTBOX", controls::ListBoxProc, CS_DBLCLKS},
      {u"EDIT", controls::EditProc, CS_DBLCLKS},
      {u"BUTTON", controls::ButtonProc, 0},
      {u"STATIC", controls::StaticProc, 0},
      {STATUSCLASSNAMEW, controls::StatusBarProc, 0},
      {u"SCROLLBAR", controls::ScrollBarProc, 0},
  };
  for (const Entry& e : kClasses) {
    WNDCLASSW wc{};
    wc.style = e.style;
    wc.lpfnWndProc = e.proc;
    wc.lpszClassName = e.name;
    RegisterSystemClass(wc);
  }
}

}  // namespace tivvel::user
