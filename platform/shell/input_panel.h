// The input panel: whether the on-screen keyboard is up, kept by the shell
// (no keyboard is drawn; the state is what programs and tests see).
// SHSipPreference, SHHandleWMActivate and SHHandleWMSettingChange
// (aygshell.h) change and restore it. UI thread.
#pragma once

namespace tivvel::shell {

bool InputPanelUp();
void SetInputPanelUp(bool up);

}  // namespace tivvel::shell
