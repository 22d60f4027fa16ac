/*
 * Remembers the runtime folder this process joined with and calls the processes that listen there.
 * SharedFolder hands out a copy made under joinMutex, so OtherDeviceProcesses and
 * CallDeviceProcess hold no lock while they use sockets. Leaving during a call therefore neither
 * waits for it nor pulls the folder from under it.
 */
#include "user/remote/shared_device.h"

#include <unistd.h>

#include <functional>
#include <mutex>
#include <thread>

#include "ipc/command_forms.h"
#include "ipc/client.h"
#include "ipc/socket.h"
#include "ipc/timeouts.h"
#include "user/message_queue.h"

namespace tivvel::user {
namespace {

using namespace ipc;

std::mutex joinMutex;
std::optional<std::string> joinedFolder;

}  // namespace

void JoinSharedDevice(const std::string& runtimeFolder) {
  std::lock_guard lock(joinMutex);
  joinedFolder = runtimeFolder;
}

void LeaveSharedDevice() {
  std::lock_guard lock(joinMutex);
  joinedFolder.reset();
}

std::optional<std::string> SharedFolder() {
  std::lock_guard lock(joinMutex);
  return joinedFolder;
}

std::vector<int> OtherDeviceProcesses() {
  auto folder = SharedFolder();
  if (!folder) return {};
  std::vector<int> pids = ipc::LiveSocketPids(*folder);
  // This process listens in the same folder, so its own pid has to come out.
  std::erase(pids, static_cast<int>(getpid()));
  return pids;
}

std::optional<ipc::json::Value> CallDeviceProcess(int pid, const std::vector<std::u16string>& request) {
  auto folder = SharedFolder();
  if (!folder || pid <= 0 || pid == static_cast<int>(getpid())) return std::nullopt;
  user::MessageQueue* ui = user::MessageQueue::InputQueue();
  bool onUi = ui && ui->Owner() == std::this_thread::get_id();
  // A peer that takes longer than the call timeout is treated as gone rather
  // than holding its caller.
  ipc::CallResult call = ipc::CallEndpoint(*folder, pid, ipc::RequestJson(request), ipc::CallTimeout(),
                                 onUi ? std::function<void()>([ui] { ui->HandleSent(); }) : nullptr);
  if (call.outcome != ipc::CallResult::Outcome::Answered) return std::nullopt;
  const ipc::json::Value* ok = call.reply.Get("ok");
  // A reply without a boolean "ok" that is true counts as a failure, just like no reply.
  if (!ok || ok->type != ipc::json::Value::Type::Bool || !ok->boolean) return std::nullopt;
  const ipc::json::Value* result = call.reply.Get("result");
  // An answered request without a "result" gives a default Value, which callers can tell from
  // nullopt.
  return result ? *result : ipc::json::Value{};
}

}  // namespace tivvel::user
