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
  bool centred = false;        // DS_CENTER: centred again on a new screen size
  // Scrolling (dialog_scroll.h): how far the controls are moved up and left,
  // and the bars shown while they do not fit.
  POINT scroll{};
  HWND verticalBar = nullptr;
  HWND horizontalBar = nullptr;
};

}  // namespace tivvel::user
