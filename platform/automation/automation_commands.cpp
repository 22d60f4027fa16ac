/*
 * Turns one request into one reply string. RunRequest parses the JSON, offers the arguments to the
 * window-call server, and otherwise parses them as a command that Execute carries out against the
 * input queue. A step inside passes its outcome on as a Reply, which becomes JSON text in Write at
 * the very end. Commands that touch windows run on the UI thread through RunSent while the calling
 * thread blocks, so calling this from the UI thread would leave it waiting for itself.
 */
#include "automation/automation_commands.h"

#include <unistd.h>

#include <functional>

#include "automation/automation_input.h"
#include "automation/automation_snapshot.h"
#include "display/display.h"
#include "user/remote/remote_window.h"
#include "user/screen.h"
#include "ipc/json.h"
#include "ipc/timeouts.h"
#include "kernel/utf.h"
#include "shell/shell.h"
#include "user/focus.h"
#include "user/message_queue.h"

namespace tivvel::automation {
namespace {

struct Reply {
  bool ok = true;
  std::string error;
  std::string result;   // JSON, empty for none
};

Reply Fail(std::string message) { return Reply{false, std::move(message), {}}; }

// Whole seconds are written as seconds and the rest stays in milliseconds: a timeout of 10000
// reads "10 s", one of 1500 reads "1500 ms".
Reply Idle(bool idle) {
  if (idle) return Reply{};
  auto ms = ipc::IdleTimeout().count();
  std::string within = ms % 1000 ? std::to_string(ms) + " ms" : std::to_string(ms / 1000) + " s";
  return Fail("the device did not become idle within " + within);
}

// Runs fn on the UI thread, then waits for idle.
Reply OnUi(user::MessageQueue& queue, const std::function<Reply()>& fn) {
  Reply reply;
  if (!queue.RunSent([&] { reply = fn(); })) return Fail("the device is shutting down");
  Reply idle = Idle(WaitIdle(queue));
  // An error from fn outranks a failed wait, as it says more; a successful reply, its result
  // included, gives way to the idle error.
  return reply.ok && !idle.ok ? idle : reply;
}

// Takes the command by reference because Key moves its events out, so a command can be executed
// once. The indexes into p are not checked here: ParseCommand must have supplied them, four for
// Drag and three for Hold.
Reply Execute(user::MessageQueue& queue, ipc::Command& c) {
  const auto& p = c.numbers;
  switch (c.kind) {
    case ipc::Command::Kind::Windows: {
      // Waits before reading, the reverse of OnUi, so that the snapshot shows the state after
      // earlier input has settled.
      Reply idle = Idle(WaitIdle(queue));
      if (!idle.ok) return idle;
      Snapshot s;
      if (!queue.RunSent([&] { s = TakeSnapshot(); })) return Fail("the device is shutting down");
      return Reply{true, {}, SnapshotJson(s)};
    }
    case ipc::Command::Kind::Front:
      return OnUi(queue, [] {
        // While another process is in front the handle is null, which is written as 0.
        HWND foreground = user::IsProcessInFront() ? GetForegroundWindow() : nullptr;
        ipc::json::Writer w;
        w.BeginObject().Key("pid").Number(getpid());
        w.Key("foreground").Number(static_cast<int64_t>(reinterpret_cast<uintptr_t>(foreground))).EndObject();
        return Reply{true, {}, w.Take()};
      });
    case ipc::Command::Kind::Idle: return Idle(WaitIdle(queue));
    case ipc::Command::Kind::Tap: return Idle(Tap(queue, p[0], p[1]));
    case ipc::Command::Kind::Hold: return Idle(Hold(queue, p[0], p[1], p[2]));
    case ipc::Command::Kind::DoubleTap: return Idle(DoubleTap(queue, p[0], p[1]));
    case ipc::Command::Kind::Drag: return Idle(Drag(queue, p[0], p[1], p[2], p[3]));
    case ipc::Command::Kind::Key: return Idle(PressKey(queue, std::move(c.keyEvents)));
    case ipc::Command::Kind::Type: return Idle(Type(queue, c.text));
    case ipc::Command::Kind::Screen:
      return OnUi(queue, [&] {
        user::SetScreenSize(c.screen);
        return Reply{};
      });
    case ipc::Command::Kind::Foreground:
      return OnUi(queue, [] {
        user::SetProcessInFront(false);
        return Reply{};
      });
    case ipc::Command::Kind::Ok:
      return OnUi(queue, [] { return shell::PressOkButton() ? Reply{} : Fail("no ok button is shown"); });
    case ipc::Command::Kind::Screenshot:
      return OnUi(queue, [&] {
        std::string error;
        return display::SaveScreenshot(kernel::ToUtf8(c.text), error) ? Reply{} : Fail(error);
      });
  }
  return Fail("unknown command");
}

std::string Write(const Reply& reply) { return ipc::ReplyJson(reply.ok, reply.error, reply.result); }

}  // namespace

std::string RunRequest(std::string_view request) {
  std::string error;
  auto value = ipc::json::Parse(request, error);
  if (!value) return ipc::ErrorReply("bad request: " + error);
  std::vector<std::u16string> args;
  if (value->type == ipc::json::Value::Type::Array)
    for (const auto& item : value->array)
      if (item.IsString()) args.push_back(item.string);
  // args holds just the items that are strings, so a shorter args betrays another type: ["tap", 5,
  // "7"] gives 2 of 3 and is refused.
  if (value->type != ipc::json::Value::Type::Array || args.size() != value->array.size() || args.empty())
    return ipc::ErrorReply("bad request: expected an array of strings");
  // Other processes of the device calling this one's windows.
  if (auto reply = user::ServeWindowRequest(args)) return *reply;
  // The command is parsed before the queue is looked up, so a malformed one gets its usage text
  // even while there is no window.
  std::string usage;
  auto command = ipc::ParseCommand(args, usage);
  if (!command) return ipc::ErrorReply(usage);
  user::MessageQueue* queue = user::MessageQueue::InputQueue();
  if (!queue) return ipc::ErrorReply("the program has no window yet");
  return Write(Execute(*queue, *command));
}

}  // namespace tivvel::automation
