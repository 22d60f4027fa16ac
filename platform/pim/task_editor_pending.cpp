// Provisional: the editor is not written yet, so Display behaves as if the user cancelled.
#include "pim/task_editor.h"

bool EditTask(HWND, pim::TaskFields&) { return false; }
