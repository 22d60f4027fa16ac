#include "device/automation.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "device/automation_commands.h"
#include "ipc/frame.h"
#include "ipc/socket.h"
#include "device/foreground.h"
#include "device/shared_device.h"
#include "user/message_queue.h"

namespace tivvel::device {
namespace {

using namespace automation;
using Clock = std::chrono::steady_clock;

constexpr auto kReadTimeout = std::chrono::seconds(5);   // silence allowed between bytes
constexpr auto kSendTimeout = std::chrono::seconds(5);
constexpr size_t kMaxConnections = 8;

struct Endpoint {
  std::string path;
  Fd listener;
  Fd wakeRead, wakeWrite;   // a byte here ends the thread
  std::mutex mutex;
  std::condition_variable finishedChanged;
  bool finished = false;
};

struct Connection {
  Fd fd;
  FrameDecoder decoder{kMaxRequest};
  Clock::time_point deadline;
};

std::mutex endpointMutex;
std::shared_ptr<Endpoint> running;

// Drops the connections whose clients have hung up, so that they do not
// count against the limit.
void DropHungUp(std::vector<Connection>& connections) {
  std::erase_if(connections, [](const Connection& c) {
    pollfd p{c.fd.Get(), POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return false;
    if (p.revents & (POLLHUP | POLLERR)) return true;
    char byte;
    return recv(c.fd.Get(), &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
  });
}

void Accept(Endpoint& e, std::vector<Connection>& connections) {
  for (;;) {
    Fd fd(accept4(e.listener.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!fd) return;
    if (connections.size() >= kMaxConnections) DropHungUp(connections);
    auto uid = PeerUid(fd.Get());
    // Another user's process never gets a byte; beyond the limit, nobody does.
    if (!uid || *uid != geteuid() || connections.size() >= kMaxConnections) continue;
    connections.push_back(Connection{std::move(fd), FrameDecoder(kMaxRequest), Clock::now() + kReadTimeout});
  }
}

// Reads what arrived and answers every whole request. False when the
// connection is to be closed.
bool Serve(Connection& c) {
  char buffer[16384];
  for (;;) {
    ssize_t n = recv(c.fd.Get(), buffer, sizeof buffer, MSG_DONTWAIT);
    if (n == 0) return false;
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
      break;
    }
    if (!c.decoder.Feed(std::string_view(buffer, static_cast<size_t>(n)))) return false;
    while (auto request = c.decoder.Next()) {
      std::string reply = RunRequest(*request);
      if (reply.size() > kMaxReply) reply = ErrorReply("the reply is too large to send");
      std::string error;
      if (!SendAll(c.fd.Get(), EncodeFrame(reply), kSendTimeout, error)) return false;
    }
    c.deadline = Clock::now() + kReadTimeout;
  }
  return true;
}

void Loop(std::shared_ptr<Endpoint> e) {
  std::vector<Connection> connections;
  for (;;) {
    std::vector<pollfd> fds{{e->wakeRead.Get(), POLLIN, 0}, {e->listener.Get(), POLLIN, 0}};
    auto next = Clock::now() + std::chrono::hours(1);
    for (auto& c : connections) {
      fds.push_back(pollfd{c.fd.Get(), POLLIN, 0});
      next = std::min(next, c.deadline);
    }
    auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
    int ready = poll(fds.data(), fds.size(), static_cast<int>(std::max<long long>(wait, 0) + 1));
    if (ready < 0 && errno != EINTR) break;
    if (fds[0].revents) break;
    std::vector<Connection> kept;
    for (size_t i = 0; i < connections.size(); ++i) {
      Connection& c = connections[i];
      bool open = !fds[i + 2].revents || Serve(c);
      if (open && Clock::now() < c.deadline) kept.push_back(std::move(c));
    }
    connections = std::move(kept);
    if (fds[1].revents & POLLIN) Accept(*e, connections);
  }
  std::lock_guard lock(e->mutex);
  e->finished = true;
  e->finishedChanged.notify_all();
}

}  // namespace

bool StartAutomation(std::string& error) {
  std::lock_guard lock(endpointMutex);
  if (running) return true;
  std::string folder = RuntimeFolderPath();
  if (!CheckRuntimeFolder(folder, true, error)) return false;
  LiveSocketPids(folder);   // clears the sockets of processes that died
  auto e = std::make_shared<Endpoint>();
  e->path = SocketPath(folder, static_cast<int>(getpid()));
  e->listener = Listen(e->path, error);
  if (!e->listener) return false;
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
    error = "cannot start the automation endpoint: out of file descriptors";
    unlink(e->path.c_str());
    return false;
  }
  e->wakeRead = Fd(pipeFds[0]);
  e->wakeWrite = Fd(pipeFds[1]);
  // Detached: the thread holds its own reference, so a process that ends
  // without StopAutomation never waits for it.
  std::thread(Loop, e).detach();
  running = std::move(e);
  JoinSharedDevice(folder);
  RestateInFront();
  return true;
}

void StopAutomation() {
  std::shared_ptr<Endpoint> e;
  {
    std::lock_guard lock(endpointMutex);
    e = std::move(running);
  }
  if (!e) return;
  NoteInFront(false);
  LeaveSharedDevice();
  char byte = 0;
  (void)!write(e->wakeWrite.Get(), &byte, 1);
  // A command under way may be waiting for the UI thread: if that is us,
  // keep answering its work and wait as an idle device does (so that its
  // idle wait ends) until the endpoint's thread is done.
  user::MessageQueue* queue = user::MessageQueue::InputQueue();
  bool onUi = queue && queue->Owner() == std::this_thread::get_id();
  std::unique_lock lock(e->mutex);
  while (!e->finished) {
    if (onUi) {
      lock.unlock();
      queue->WaitForInput(std::chrono::steady_clock::now() + std::chrono::milliseconds(5));
      lock.lock();
      if (e->finished) break;
    }
    e->finishedChanged.wait_for(lock, std::chrono::milliseconds(onUi ? 1 : 100));
  }
  unlink(e->path.c_str());
}

}  // namespace tivvel::device
