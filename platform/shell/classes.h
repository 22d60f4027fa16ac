// The shell's own windows: their class names (the test driver knows the menu
// bar by its class) and the registrations that RegisterShellClasses makes.
// Every shell window is a top-level window that taps never activate.
#pragma once
#include <windows.h>

namespace tivvel::shell {

inline constexpr WCHAR kTaskbarClassName[] = u"HHTaskBar";
inline constexpr WCHAR kMenuBarClassName[] = u"menu_worker";
inline constexpr WCHAR kGestureFeedbackClassName[] = u"HHGestureFeedback";

// The taskbar, the menu bar and the tap-and-hold feedback, as classes of the
// device (user/system_class.h).
void RegisterShellClasses();
void RegisterTaskbarClass();
void RegisterMenuBarClass();
void RegisterGestureFeedbackClass();

// The menu bar's overflow button in its client coordinates: what shows when
// the buttons are wider than the bar (those left out have an empty
// TB_GETITEMRECT); empty while every button fits. For the test driver and
// tivvel-spy.
RECT MenuBarOverflowButton(HWND bar);

}  // namespace tivvel::shell
