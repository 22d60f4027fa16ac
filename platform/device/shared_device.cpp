/*
 * Finds the other processes of a shared device and calls them over sockets in a common runtime
 * folder. Joining sets that folder; without it the process list is empty and calls fail. A call
 * sends one framed JSON request and waits for one framed reply under a deadline, while the UI
 * thread goes on handling work sent to it.
 */
#include "device/shared_device.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>

#include "device/automation_commands.h"
#include "device/automation_frame.h"
#include "device/automation_socket.h"
#include "user/message_queue.h"

namespace tivvel::device {
namespace {

using namespace automation;
using Clock = std::chrono::steady_clock;

// Long enough for a window procedure that rebuilds a list; a peer that takes
// longer is treated as gone rather than holding its caller.
constexpr auto kCallTimeout = std::chrono::seconds(10);
// How often a waiting UI thread looks at work sent to it.
constexpr int kSentWorkPollMs = 2;

std::mutex joinMutex;
std::optional<std::string> joinedFolder;

// Never negative: poll takes a negative timeout as no limit, so a passed deadline has to read as
// 0.
std::chrono::milliseconds Remaining(Clock::time_point deadline) {
  return std::max(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()),
                  std::chrono::milliseconds(0));
}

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
  std::vector<int> pids = LiveSocketPids(*folder);
  std::erase(pids, static_cast<int>(getpid()));
  return pids;
}

std::optional<json::Value> CallDeviceProcess(int pid, const std::vector<std::u16string>& request) {
  auto folder = SharedFolder();
  if (!folder || pid <= 0 || pid == static_cast<int>(getpid())) return std::nullopt;
  std::string error;
  Fd fd = Connect(SocketPath(*folder, pid), error);
  if (!fd) return std::nullopt;
  // One deadline covers sending, waiting and receiving: after 3 s of sending, 7 s are left for the
  // rest.
  auto deadline = Clock::now() + kCallTimeout;
  if (!SendAll(fd.Get(), EncodeFrame(RequestJson(request)), Remaining(deadline), error)) return std::nullopt;

  // Two UI threads that call each other must each serve the other while waiting, or both could sit
  // until the deadline. So the input queue's owner polls in 2 ms steps; other threads wait for all
  // the time left.
  user::MessageQueue* ui = user::MessageQueue::InputQueue();
  bool onUi = ui && ui->Owner() == std::this_thread::get_id();
  for (;;) {
    pollfd p{fd.Get(), POLLIN, 0};
    int wait = onUi ? kSentWorkPollMs : static_cast<int>(Remaining(deadline).count());
    int ready = poll(&p, 1, wait);
    if (ready > 0) break;
    if (ready < 0 && errno != EINTR) return std::nullopt;
    if (Clock::now() >= deadline) return std::nullopt;
    if (onUi) ui->HandleSent();
  }
  auto reply = ReceiveFrame(fd.Get(), kMaxReply, Remaining(deadline), error);
  if (!reply) return std::nullopt;
  auto value = json::Parse(*reply, error);
  if (!value) return std::nullopt;
  const json::Value* ok = value->Get("ok");
  if (!ok || ok->type != json::Value::Type::Bool || !ok->boolean) return std::nullopt;
  const json::Value* result = value->Get("result");
  // A success without a result gives a default value, which callers can tell from the nullopt of a
  // failure.
  return result ? *result : json::Value{};
}

}  // namespace tivvel::device
