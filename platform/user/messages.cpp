// Sending, posting and taking messages; timers; window procedures and the
// values behind GetWindowLongW.
#include <windows.h>

#include "user/remote/remote_window.h"
#include "user/message_queue.h"
#include "user/window_object.h"

namespace tivvel::user {

// The shared_ptr keeps the Window object alive while its procedure runs, even when that procedure
// destroys the window. A handle without an object, or a window without a procedure, yields 0.
LRESULT CallWindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<Window> w = FindWindowObject(hwnd);
  if (!w || !w->proc) return 0;
  return w->proc(hwnd, message, wParam, lParam);
}

}  // namespace tivvel::user

using namespace tivvel::user;

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<Window> w = FindWindowObject(hwnd);
  if (!w) return IsForeignHandle(hwnd) ? tivvel::user::SendRemoteMessage(hwnd, message, wParam, lParam) : 0;
  MessageQueue* queue = w->queue;
  // A window of the calling thread is called directly. Through RunSent the thread would wait for
  // work that it must run itself.
  if (queue == &MessageQueue::Current()) return CallWindowProcedure(hwnd, message, wParam, lParam);
  LRESULT result = 0;
  // Capturing by reference relies on RunSent waiting until the work has finished. If the queue is
  // being torn down and refuses the work, result stays 0.
  queue->RunSent([&] { result = CallWindowProcedure(hwnd, message, wParam, lParam); });
  return result;
}

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG msg{hwnd, message, wParam, lParam, GetTickCount(), {}};
  // Without a window the message goes to the calling thread's own queue, so a null handle cannot
  // reach another thread.
  if (!hwnd) {
    MessageQueue::Current().Post(msg);
    return TRUE;
  }
  std::shared_ptr<Window> w = FindWindowObject(hwnd);
  if (!w && IsForeignHandle(hwnd)) return tivvel::user::PostRemoteMessage(hwnd, message, wParam, lParam);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  w->queue->Post(msg);
  return TRUE;
}

BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (!msg) return -1;
  if (hwnd && !IsWindow(hwnd)) return -1;
  MessageQueue::Current().Take(*msg, hwnd, filterMin, filterMax, true, true);
  // WM_QUIT makes this FALSE and so ends the usual loop. The -1 above is nonzero too, so a caller
  // that names a window must test for it separately.
  return msg->message != WM_QUIT;
}

BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (!msg) return FALSE;
  unsigned kinds = MessageQueue::kAllKinds;
  // Naming at least one kind turns the others off. PM_REMOVE | PM_QS_INPUT gives kinds = kInput,
  // so posted messages and sent work stay where they are.
  if (removeFlags & (PM_QS_INPUT | PM_QS_POSTMESSAGE | PM_QS_PAINT | PM_QS_SENDMESSAGE)) {
    kinds = 0;
    if (removeFlags & PM_QS_INPUT) kinds |= MessageQueue::kInput;
    if (removeFlags & PM_QS_POSTMESSAGE) kinds |= MessageQueue::kPosted;
    if (removeFlags & PM_QS_PAINT) kinds |= MessageQueue::kPaint;
    if (removeFlags & PM_QS_SENDMESSAGE) kinds |= MessageQueue::kSent;
  }
  return MessageQueue::Current().Take(*msg, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0, false, kinds);
}

BOOL WaitMessage(void) {
  MessageQueue::Current().WaitForWork();
  return TRUE;
}

LRESULT DispatchMessageW(const MSG* msg) {
  if (!msg) return 0;
  // This comes before the window checks because a thread timer has a null hwnd and would be
  // dropped there.
  if (msg->message == WM_TIMER && msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  if (!msg->hwnd) return 0;
  std::shared_ptr<Window> w = FindWindowObject(msg->hwnd);
  // A procedure runs on its window's own thread, so a message for another thread's window is
  // ignored here.
  if (!w || w->queue != &MessageQueue::Current()) return 0;
  LRESULT result = CallWindowProcedure(msg->hwnd, msg->message, msg->wParam, msg->lParam);
  // A procedure that paints nothing must not be asked again and again.
  if (msg->message == WM_PAINT && w->needsPaint) ValidateRect(msg->hwnd, nullptr);
  return result;
}

void PostQuitMessage(int exitCode) { MessageQueue::Current().PostQuit(exitCode); }

DWORD GetMessageTime(void) { return MessageQueue::Current().lastMessageTime; }

DWORD GetMessagePos(void) {
  POINT p = MessageQueue::Current().lastMessagePoint;
  // x goes into the low 16 bits and y into the high 16: (100, 50) becomes 0x00320064.
  return static_cast<DWORD>(MAKELONG(p.x, p.y));
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  static UINT_PTR nextThreadTimer = 0x7FFF0000;
  if (hwnd && !IsWindow(hwnd)) return 0;
  // A timer without a window ignores the caller's id and takes a fresh one, the first being
  // 0x7FFF0001. KillTimer needs the returned value.
  if (!hwnd) id = ++nextThreadTimer;
  MessageQueue::Current().SetTimer(hwnd, id, elapseMs, proc);
  // Zero means failure, so a window timer with id 0 reports 1 instead.
  return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) { return MessageQueue::Current().KillTimer(hwnd, id); }

LONG_PTR GetWindowLongW(HWND hwnd, int index) {
  Window* w = WindowOf(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (index) {
    case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    // Going through int32_t keeps the sign when LONG_PTR is 64 bits wide: a style with WS_POPUP
    // (0x80000000) reads as negative.
    case GWL_STYLE: return static_cast<LONG_PTR>(static_cast<int32_t>(w->style));
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(static_cast<int32_t>(w->exStyle));
    case GWL_ID: return w->id;
    case GWL_USERDATA: return w->userData;
    case GWL_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWL_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
    default:
      if (index >= 0 && index < w->windowClass->wc.cbWndExtra) {
        // Values are kept by exact index, not as overlapping bytes; an index that was not set
        // reads as 0.
        auto it = w->extraValues.find(index);
        return it == w->extraValues.end() ? 0 : it->second;
      }
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
}

LONG_PTR SetWindowLongW(HWND hwnd, int index, LONG_PTR value) {
  Window* w = WindowOf(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // Read before the switch overwrites it, since the previous value is the result.
  LONG_PTR old = GetWindowLongW(hwnd, index);
  switch (index) {
    case GWL_WNDPROC:
      if (!value) return 0;
      w->proc = reinterpret_cast<WNDPROC>(value);
      break;
    case GWL_STYLE:
      w->style = static_cast<DWORD>(value);
      InvalidateRect(hwnd, nullptr, TRUE);
      break;
    case GWL_EXSTYLE: w->exStyle = static_cast<DWORD>(value); break;
    case GWL_ID: w->id = value; break;
    case GWL_USERDATA: w->userData = value; break;
    case GWL_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(value); break;
    default:
      // GWL_HWNDPARENT can be read but not set: its index is negative and has no case here, so it
      // ends in the error below.
      if (index >= 0 && index < w->windowClass->wc.cbWndExtra) {
        w->extraValues[index] = value;
        break;
      }
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
  return old;
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
  return IsWindow(hwnd) && SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : u""));
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int count) {
  if (!buffer || count <= 0) return 0;
  // Terminated before sending, so the caller has an empty string if no window answers.
  buffer[0] = 0;
  return static_cast<int>(SendMessageW(hwnd, WM_GETTEXT, count, reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthW(HWND hwnd) { return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0)); }
