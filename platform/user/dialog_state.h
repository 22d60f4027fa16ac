// What the dialog manager keeps per dialog window (private to dialog_*.cpp).
#pragma once
#include <windows.h>
#include "user/window_state.h"

namespace tivvel::user {

struct DialogState : WindowState {
  SIZE baseUnits{};            // of the dialog's font, for MapDialogRect
  HWND savedFocus = nullptr;   // the focused control when last deactivated
  WORD defId = 0;              // set by DM_SETDEFID; 0: the BS_DEFPUSHBUTTON control
  bool initializing = false;  // inside WM_INITDIALOG
  bool modal = false;
  bool ended = false;          // EndDialog was called
  INT_PTR result = 0;          // EndDialog's value
};

}  // namespace tivvel::user
