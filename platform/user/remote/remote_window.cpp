#include "user/remote/remote_window.h"

#include <unistd.h>

#include <charconv>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "ipc/command_forms.h"
#include "user/remote/foreground.h"
#include "user/remote/shared_device.h"
#include "user/remote/window_claims.h"
#include "ipc/json.h"
#include "kernel/utf.h"
#include "user/focus.h"
#include "user/message_queue.h"
#include "user/window.h"

namespace tivvel::user {
namespace {

// The requests, as the endpoint's command table would name them.
constexpr char16_t kFind[] = u"window.find";              // has-class class has-title title
constexpr char16_t kExists[] = u"window.exists";          // hwnd
constexpr char16_t kSend[] = u"window.send";              // hwnd message wParam lParam
constexpr char16_t kPost[] = u"window.post";              // hwnd message wParam lParam
constexpr char16_t kBringForward[] = u"window.forward";   // hwnd (low bit: its owned window)
constexpr char16_t kForeground[] = u"window.foreground";

std::u16string Decimal(uint64_t value) { return kernel::FromUtf8(std::to_string(value)); }
std::u16string Decimal(int64_t value) { return kernel::FromUtf8(std::to_string(value)); }
std::u16string HandleText(HWND hwnd) { return Decimal(uint64_t{reinterpret_cast<uintptr_t>(hwnd)}); }

template <typename T>
std::optional<T> ParseNumber(std::u16string_view text) {
  std::string digits = kernel::ToUtf8(text);
  T value{};
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

HWND HandleFrom(const ipc::json::Value& result) {
  auto n = result.Integer();
  return n && *n > 0 ? reinterpret_cast<HWND>(static_cast<uintptr_t>(*n)) : nullptr;
}

bool TrueFrom(const std::optional<ipc::json::Value>& result) {
  return result && result->type == ipc::json::Value::Type::Bool && result->boolean;
}

// A handle from another process must be one of that process's own.
HWND HandleOfProcess(const std::optional<ipc::json::Value>& result, int pid) {
  HWND hwnd = result ? HandleFrom(*result) : nullptr;
  return hwnd && user::ProcessOfHandle(hwnd) == pid ? hwnd : nullptr;
}

std::vector<std::u16string> MessageRequest(const char16_t* command, HWND hwnd, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
  return {command, HandleText(hwnd), Decimal(uint64_t{message}), Decimal(uint64_t{wParam}),
          Decimal(int64_t{lParam})};
}

// Endpoint side.

std::string Result(ipc::json::Writer&& value) {
  ipc::json::Writer w;
  w.BeginObject().Key("ok").Bool(true).Key("result").Raw(value.Take());
  return w.EndObject().Take();
}

std::string NumberResult(int64_t n) {
  ipc::json::Writer w;
  w.Number(n);
  return Result(std::move(w));
}

// What a send whose handler entered a modal loop is answered with.
std::string PendingResult() {
  ipc::json::Writer w;
  w.BeginObject().Key("ok").Bool(true).Key("result").Number(0).Key("pending").Bool(true);
  return w.EndObject().Take();
}

std::string BoolResult(bool b) {
  ipc::json::Writer w;
  w.Bool(b);
  return Result(std::move(w));
}

// A handle of this process's windows, as sent; the low bit is kept.
std::optional<HWND> OwnHandle(std::u16string_view text) {
  auto value = ParseNumber<uint64_t>(text);
  if (!value || *value == 0) return std::nullopt;
  HWND hwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(*value));
  if (user::IsForeignHandle(hwnd) || user::ProcessOfHandle(hwnd) == 0) return std::nullopt;
  return hwnd;
}

// Sends the message on the UI thread and answers with the procedure's result
// once it returns, or as pending once the procedure runs a modal loop (the
// UI thread waits for input while the procedure has not returned): the
// caller then goes on, as after a reply of 0, while the loop runs on.
std::string SendOnUi(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  user::MessageQueue* queue = user::MessageQueue::InputQueue();
  if (!queue) return ipc::ErrorReply("the program has no window yet");
  struct Send {
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false, done = false, refused = false;
    LRESULT result = 0;
  };
  auto s = std::make_shared<Send>();
  // Its own thread, as the send may outlast this request's answer.
  std::thread([queue, s, hwnd, message, wParam, lParam] {
    bool ran = queue->RunSent([&] {
      {
        std::lock_guard lock(s->mutex);
        s->started = true;
      }
      LRESULT result = SendMessageW(hwnd, message, wParam, lParam);
      // Noted before the UI thread waits again, so that idle never hides it.
      std::lock_guard lock(s->mutex);
      s->result = result;
      s->done = true;
    });
    std::lock_guard lock(s->mutex);
    s->refused = !ran && !s->started;
    s->changed.notify_all();
  }).detach();
  for (;;) {
    bool idle = queue->WaitIdle(std::chrono::milliseconds(50));
    std::unique_lock lock(s->mutex);
    if (s->done) return NumberResult(static_cast<int64_t>(s->result));
    if (s->refused) return ipc::ErrorReply("the device is shutting down");
    if (idle && s->started) return PendingResult();
    s->changed.wait_for(lock, std::chrono::milliseconds(1));
  }
}

// Runs work on the UI thread, where the window system's state lives.
std::optional<std::string> OnUi(const std::function<std::string()>& work) {
  user::MessageQueue* queue = user::MessageQueue::InputQueue();
  if (!queue) return ipc::ErrorReply("the program has no window yet");
  std::string reply;
  if (!queue->RunSent([&] { reply = work(); })) return ipc::ErrorReply("the device is shutting down");
  return reply;
}

std::optional<std::string> ServeMessage(const std::vector<std::u16string>& r, bool send) {
  if (r.size() != 5) return ipc::ErrorReply("usage: " + kernel::ToUtf8(r[0]) + " HWND MESSAGE WPARAM LPARAM");
  auto hwnd = OwnHandle(r[1]);
  auto message = ParseNumber<UINT>(r[2]);
  auto wParam = ParseNumber<WPARAM>(r[3]);
  auto lParam = ParseNumber<LPARAM>(r[4]);
  if (!hwnd || !message || !wParam || !lParam) return ipc::ErrorReply("bad window message");
  if (!CrossesProcesses(*message)) return ipc::ErrorReply("this message does not cross processes");
  if (send) return SendOnUi(*hwnd, *message, *wParam, *lParam);
  return BoolResult(PostMessageW(*hwnd, *message, *wParam, *lParam));
}

}  // namespace

bool CrossesProcesses(UINT message) { return message == WM_NULL || message == WM_CLOSE || message == WM_COMMAND; }

HWND FindRemoteWindow(LPCWSTR className, LPCWSTR windowName) {
  // Claimed before looking, so that a process looking at the same moment
  // waits until this one has found the window or made it.
  bool claimed = ClaimWindowName(className, windowName);
  std::vector<std::u16string> request{kFind, className ? u"1" : u"0", className ? className : u"",
                                      windowName ? u"1" : u"0", windowName ? windowName : u""};
  for (int pid : OtherDeviceProcesses()) {
    if (HWND hwnd = HandleOfProcess(CallDeviceProcess(pid, request), pid)) {
      if (claimed) GiveUpWindowName(className, windowName);
      return hwnd;
    }
  }
  return nullptr;
}

bool IsRemoteWindow(HWND hwnd) {
  return TrueFrom(CallDeviceProcess(user::ProcessOfHandle(hwnd), {kExists, HandleText(hwnd)}));
}

LRESULT SendRemoteMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!CrossesProcesses(message)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto result = CallDeviceProcess(user::ProcessOfHandle(hwnd), MessageRequest(kSend, hwnd, message, wParam, lParam));
  auto n = result ? result->Integer() : std::nullopt;
  return n ? static_cast<LRESULT>(*n) : 0;
}

BOOL PostRemoteMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!CrossesProcesses(message)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (TrueFrom(CallDeviceProcess(user::ProcessOfHandle(hwnd), MessageRequest(kPost, hwnd, message, wParam, lParam))))
    return TRUE;
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return FALSE;
}

BOOL SetRemoteForegroundWindow(HWND hwnd) {
  return TrueFrom(CallDeviceProcess(user::ProcessOfHandle(hwnd), {kBringForward, HandleText(hwnd)}));
}

HWND ForegroundWindowElsewhere() {
  int pid = ProcessInFront();
  if (pid == 0 || pid == static_cast<int>(getpid())) return nullptr;
  return HandleOfProcess(CallDeviceProcess(pid, {kForeground}), pid);
}

std::optional<std::string> ServeWindowRequest(const std::vector<std::u16string>& r) {
  if (r.empty()) return std::nullopt;
  const std::u16string& command = r[0];
  if (command == kSend || command == kPost) return ServeMessage(r, command == kSend);
  if (command == kFind) {
    if (r.size() != 5) return ipc::ErrorReply("usage: window.find 0|1 CLASS 0|1 TITLE");
    return OnUi([&] {
      HWND found = user::FindLocalWindow(r[1] == u"1" ? r[2].c_str() : nullptr, r[3] == u"1" ? r[4].c_str() : nullptr);
      return NumberResult(static_cast<int64_t>(reinterpret_cast<uintptr_t>(found)));
    });
  }
  if (command == kExists || command == kBringForward) {
    auto hwnd = r.size() == 2 ? OwnHandle(r[1]) : std::nullopt;
    if (!hwnd) return ipc::ErrorReply("bad window handle");
    bool forward = command == kBringForward;
    return OnUi([&] { return BoolResult(forward ? SetForegroundWindow(*hwnd) : IsWindow(*hwnd)); });
  }
  if (command == kForeground) {
    if (r.size() != 1) return ipc::ErrorReply("usage: window.foreground");
    // This process's own answer only: asking on would go round in circles.
    return OnUi([] {
      HWND active = user::IsProcessInFront() ? GetActiveWindow() : nullptr;
      return NumberResult(static_cast<int64_t>(reinterpret_cast<uintptr_t>(active)));
    });
  }
  return std::nullopt;
}

}  // namespace tivvel::user
