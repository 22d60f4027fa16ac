// The window calls that reach the windows of another process of the device
// (user/remote/shared_device.h), and the endpoint's side that answers them. The
// window system calls these for foreign handles (user/window.h); each one
// answers "no window" when the device is not shared, the process is gone,
// or it does not answer in time.
//
// Only messages whose parameters are plain values cross: WM_NULL, WM_CLOSE
// and WM_COMMAND (an id, a notification code and the sender's handle). Every
// other message may carry a pointer into the sender's memory, or mean
// something only its own process knows (a control's WM_USER messages carry
// pointers), so it is refused with 0 and never sent.
#pragma once
#include <optional>
#include <string>
#include <vector>
#include <windows.h>

namespace tivvel::user {

bool CrossesProcesses(UINT message);

// The first top-level window with exactly this class and title (null: any)
// among the other processes, in pid order, or null. Null leaves the name
// claimed for this process (user/remote/window_claims.h).
HWND FindRemoteWindow(LPCWSTR className, LPCWSTR windowName);
bool IsRemoteWindow(HWND hwnd);
// Waits until the window's procedure has returned, and gives its result; 0
// for a message that does not cross (last error ERROR_INVALID_PARAMETER).
// A procedure that runs a modal loop (a dialog, a message box) answers 0 as
// the loop starts, so that the caller is not held while the loop runs; a
// peer that answers in no way within the call timeout gives 0.
LRESULT SendRemoteMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostRemoteMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// SetForegroundWindow in the window's process, the low bit passed on.
BOOL SetRemoteForegroundWindow(HWND hwnd);
// The active window of the process in front when that is another process;
// null when this one is in front, or none is.
HWND ForegroundWindowElsewhere();

// The endpoint's side: the reply to a request (command and arguments) that
// is one of the calls above, or nullopt when the request is not one of them.
// Any thread but the UI thread; it refuses handles of other processes and
// messages that do not cross.
std::optional<std::string> ServeWindowRequest(const std::vector<std::u16string>& request);

}  // namespace tivvel::user
