/*
 * Turns one request into one reply: RunRequest parses the JSON, offers it to ServeWindowRequest,
 * then has ParseCommand match it against the kForms table and Execute run it against the input
 * queue. Arguments are checked before the queue is looked up, so a malformed command gets its
 * usage text even when no window exists. Code that touches windows is handed to the queue's thread
 * through RunSent, and the outcome travels back as a Reply that Write turns into JSON.
 */
#include "device/automation_commands.h"

#include <unistd.h>

#include <charconv>
#include <functional>

#include "device/automation_input.h"
#include "device/automation_snapshot.h"
#include "device/display.h"
#include "device/json.h"
#include "device/keys.h"
#include "device/remote_window.h"
#include "device/screen.h"
#include "device/screen_size.h"
#include "kernel/utf.h"
#include "shell/shell.h"
#include "user/focus.h"
#include "user/message_queue.h"

namespace tivvel::device::automation {
namespace {

// Stylus points beyond this are no user's; it also keeps the drag steps'
// arithmetic far from overflow.
constexpr int kMaxCoordinate = 100000;
constexpr int kMaxHoldMs = 60000;
constexpr int kDefaultHoldMs = 1000;

// One row of the command table. minArgs and maxArgs count the arguments after the name.
// ParseArguments reads points * 2 of them without checking that they exist, so minArgs must never
// be less than that.
struct Form {
  const char16_t* name;
  Command::Kind kind;
  size_t points;       // X Y pairs
  size_t minArgs, maxArgs;
  const char* usage;
};

constexpr Form kForms[] = {
    {u"windows", Command::Kind::Windows, 0, 0, 0, "windows"},
    {u"front", Command::Kind::Front, 0, 0, 0, "front"},
    {u"idle", Command::Kind::Idle, 0, 0, 0, "idle"},
    {u"tap", Command::Kind::Tap, 1, 2, 2, "tap X Y"},
    {u"hold", Command::Kind::Hold, 1, 2, 3, "hold X Y [MS] (MS from 1 to 60000, 1000 if not given)"},
    {u"dbltap", Command::Kind::DoubleTap, 1, 2, 2, "dbltap X Y"},
    {u"drag", Command::Kind::Drag, 2, 4, 4, "drag X1 Y1 X2 Y2"},
    {u"key", Command::Kind::Key, 0, 1, 1,
     "key KEY (a character, or Enter, Space, Tab, Backspace, Delete, Insert, Escape, Left, Right, Up, Down, "
     "Home, End, PageUp, PageDown, F1-F12, with ctrl+ / shift+ prefixes)"},
    {u"type", Command::Kind::Type, 0, 1, 1, "type TEXT"},
    {u"screen", Command::Kind::Screen, 0, 1, 1, "screen WxH"},   // and the accepted range
    {u"foreground", Command::Kind::Foreground, 0, 1, 1, "foreground none"},
    {u"ok", Command::Kind::Ok, 0, 0, 0, "ok"},
    {u"screenshot", Command::Kind::Screenshot, 0, 1, 1, "screenshot FILE.png (an absolute path)"},
};

// The whole argument must be a decimal number within the limits. from_chars stops at the first
// character it cannot use, so "12x" leaves end short of the text's end and is refused, as are
// "+5", " 5" and values too large for an int.
std::optional<int> ParseInt(std::u16string_view arg, int min, int max) {
  std::string text = kernel::ToUtf8(arg);
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < min || value > max)
    return std::nullopt;
  return value;
}

// Expects args to have a count that form allows; ParseCommand checks that first. Execute picks
// numbers by position, so the order of the pushes matters: "hold 10 40" gives {10, 40, 1000}.
bool ParseArguments(const Form& form, const std::vector<std::u16string>& args, Command& c) {
  for (size_t i = 0; i < form.points * 2; ++i) {
    auto v = ParseInt(args[1 + i], -kMaxCoordinate, kMaxCoordinate);
    if (!v) return false;
    c.numbers.push_back(*v);
  }
  switch (c.kind) {
    case Command::Kind::Hold: {
      // The size includes the command's name, so 4 means that MS was given.
      auto ms = args.size() == 4 ? ParseInt(args[3], 1, kMaxHoldMs) : std::optional<int>(kDefaultHoldMs);
      if (!ms) return false;
      c.numbers.push_back(*ms);
      return true;
    }
    case Command::Kind::Key: {
      auto events = KeyPressEvents(kernel::ToUtf8(args[1]));
      if (!events) return false;
      c.keyEvents = std::move(*events);
      return true;
    }
    case Command::Kind::Type: c.text = args[1]; return true;
    case Command::Kind::Screenshot:
      // The device's working folder is not the client's: no relative paths.
      c.text = args[1];
      return !c.text.empty() && c.text[0] == u'/';
    case Command::Kind::Screen: {
      auto size = ParseScreenSize(kernel::ToUtf8(args[1]));
      if (!size) return false;
      c.screen = *size;
      return true;
    }
    // Execute does not look at this argument, so any other word has to be turned down here.
    case Command::Kind::Foreground: return args[1] == u"none";
    default: return true;
  }
}

struct Reply {
  bool ok = true;
  std::string error;
  std::string result;   // JSON, empty for none
};

Reply Fail(std::string message) { return Reply{false, std::move(message), {}}; }

Reply Idle(bool idle) {
  if (idle) return Reply{};
  return Fail("the device did not become idle within " + std::to_string(kIdleTimeout.count() / 1000) + " s");
}

// Runs fn on the UI thread, then waits for idle.
Reply OnUi(user::MessageQueue& queue, const std::function<Reply()>& fn) {
  Reply reply;
  // The lambda writes to the local reply, which is read only when RunSent reports that the call
  // went through.
  if (!queue.RunSent([&] { reply = fn(); })) return Fail("the device is shutting down");
  Reply idle = Idle(WaitIdle(queue));
  // When both failed, fn's own error is the one reported. When only the wait failed, its error
  // replaces fn's result, so "front" on a device that stays busy returns no window.
  return reply.ok && !idle.ok ? idle : reply;
}

// The indexes into p rely on ParseArguments having filled it for this kind. Key moves its events
// out of c, so a command can be executed only once.
Reply Execute(user::MessageQueue& queue, Command& c) {
  const auto& p = c.numbers;
  switch (c.kind) {
    case Command::Kind::Windows: {
      // Waits before the snapshot, not after as OnUi does, so that the reply shows the windows
      // once earlier work has settled.
      Reply idle = Idle(WaitIdle(queue));
      if (!idle.ok) return idle;
      Snapshot s;
      if (!queue.RunSent([&] { s = TakeSnapshot(); })) return Fail("the device is shutting down");
      return Reply{true, {}, SnapshotJson(s)};
    }
    case Command::Kind::Front:
      return OnUi(queue, [] {
        // While the process is not in front the reply carries 0, whatever GetForegroundWindow
        // would say.
        HWND foreground = user::IsProcessInFront() ? GetForegroundWindow() : nullptr;
        json::Writer w;
        w.BeginObject().Key("pid").Number(getpid());
        w.Key("foreground").Number(static_cast<int64_t>(reinterpret_cast<uintptr_t>(foreground))).EndObject();
        return Reply{true, {}, w.Take()};
      });
    case Command::Kind::Idle: return Idle(WaitIdle(queue));
    case Command::Kind::Tap: return Idle(Tap(queue, p[0], p[1]));
    case Command::Kind::Hold: return Idle(Hold(queue, p[0], p[1], p[2]));
    case Command::Kind::DoubleTap: return Idle(DoubleTap(queue, p[0], p[1]));
    case Command::Kind::Drag: return Idle(Drag(queue, p[0], p[1], p[2], p[3]));
    case Command::Kind::Key: return Idle(PressKey(queue, std::move(c.keyEvents)));
    case Command::Kind::Type: return Idle(Type(queue, c.text));
    case Command::Kind::Screen:
      return OnUi(queue, [&] {
        SetScreenSize(c.screen);
        return Reply{};
      });
    case Command::Kind::Foreground:
      return OnUi(queue, [] {
        user::SetProcessInFront(false);
        return Reply{};
      });
    case Command::Kind::Ok:
      return OnUi(queue, [] { return shell::PressOkButton() ? Reply{} : Fail("no ok button is shown"); });
    case Command::Kind::Screenshot:
      return OnUi(queue, [&] {
        std::string error;
        return SaveScreenshot(kernel::ToUtf8(c.text), error) ? Reply{} : Fail(error);
      });
  }
  return Fail("unknown command");
}

std::string Write(const Reply& reply) {
  json::Writer w;
  w.BeginObject().Key("ok").Bool(reply.ok);
  if (!reply.ok) w.Key("error").String(kernel::FromUtf8(reply.error));
  // The result is already JSON and goes in as it is; quoting it would turn the object into a
  // string.
  if (!reply.result.empty()) w.Key("result").Raw(reply.result);
  return w.EndObject().Take();
}

}  // namespace

std::optional<Command> ParseCommand(const std::vector<std::u16string>& args, std::string& usage) {
  if (!args.empty()) {
    for (const Form& form : kForms) {
      if (args[0] != form.name) continue;
      Command c;
      c.kind = form.kind;
      size_t n = args.size() - 1;
      // The count is tested first because ParseArguments indexes args directly. A wrong count and
      // a bad value both end in the same usage text.
      if (n >= form.minArgs && n <= form.maxArgs && ParseArguments(form, args, c)) return c;
      usage = std::string("usage: ") + form.usage;
      if (form.kind == Command::Kind::Screen) usage += " (" + ScreenSizeRange() + ")";
      return std::nullopt;
    }
  }
  usage = "unknown command; the commands are:";
  for (const Form& form : kForms) usage += std::string(" ") + kernel::ToUtf8(form.name);
  return std::nullopt;
}

std::string RequestJson(const std::vector<std::u16string>& args) {
  json::Writer w;
  w.BeginArray();
  for (const auto& arg : args) w.String(arg);
  return w.EndArray().Take();
}

std::string ErrorReply(std::string_view message) { return Write(Fail(std::string(message))); }

std::string RunRequest(std::string_view request) {
  std::string error;
  auto value = json::Parse(request, error);
  if (!value) return ErrorReply("bad request: " + error);
  std::vector<std::u16string> args;
  if (value->type == json::Value::Type::Array)
    for (const auto& item : value->array)
      if (item.IsString()) args.push_back(item.string);
  // Only string items were copied, so differing sizes reveal an item of another type:
  // ["tap",120,160] yields one string out of three and is refused.
  if (value->type != json::Value::Type::Array || args.size() != value->array.size() || args.empty())
    return ErrorReply("bad request: expected an array of strings");
  // Other processes of the device calling this one's windows.
  if (auto reply = ServeWindowRequest(args)) return *reply;
  std::string usage;
  auto command = ParseCommand(args, usage);
  if (!command) return ErrorReply(usage);
  user::MessageQueue* queue = user::MessageQueue::InputQueue();
  if (!queue) return ErrorReply("the program has no window yet");
  return Write(Execute(*queue, *command));
}

}  // namespace tivvel::device::automation
