#include "automation/automation.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "automation/automation_commands.h"
#include "user/remote/foreground.h"
#include "user/remote/shared_device.h"
#include "ipc/frame.h"
#include "ipc/socket.h"
#include "ipc/timeouts.h"

namespace tivvel::automation {
namespace {

using namespace automation;
using Clock = std::chrono::steady_clock;

constexpr auto kSendTimeout = std::chrono::seconds(5);
constexpr size_t kMaxConnections = 8;

// One client's connection, served by a thread of its own. The endpoint's
// thread may end it (shutdown) while it waits for a request; the descriptor
// stays open until both are done with it, so its number is never reused
// under them.
struct Connection {
  ipc::Fd fd;
  bool running = false;          // a request is under way
  bool dropped = false;          // the endpoint ended it to make room, or is stopping
  Clock::time_point waitingSince;
};

struct Endpoint {
  std::string path;
  ipc::Fd listener;
  ipc::Fd wakeRead, wakeWrite;   // a byte here ends the endpoint's thread
  std::mutex mutex;
  std::condition_variable finishedChanged;
  bool finished = false;
  std::list<std::shared_ptr<Connection>> connections;   // under mutex
};

std::mutex endpointMutex;
std::shared_ptr<Endpoint> running;

// Ends a connection's wait for its request (its thread sees the end and goes).
void Drop(Connection& c) {
  c.dropped = true;
  shutdown(c.fd.Get(), SHUT_RDWR);
}

// Answers the connection's requests, one after another, until the client
// hangs up, sends a bad frame, takes longer than the frame timeout to send
// a request, or the endpoint drops it.
void Serve(std::shared_ptr<Endpoint> e, std::shared_ptr<Connection> c) {
  ipc::FrameDecoder decoder(ipc::kMaxRequest);
  for (;;) {
    std::string error;
    auto request = ipc::ReceiveFrame(c->fd.Get(), decoder, ipc::FrameTimeout(), error);
    {
      std::lock_guard lock(e->mutex);
      if (!request || c->dropped) break;
      c->running = true;
    }
    std::string reply = RunRequest(*request);
    if (reply.size() > ipc::kMaxReply) reply = ipc::ErrorReply("the reply is too large to send");
    bool sent = ipc::SendAll(c->fd.Get(), ipc::EncodeFrame(reply), kSendTimeout, error);
    std::lock_guard lock(e->mutex);
    c->running = false;
    c->waitingSince = Clock::now();
    if (!sent || c->dropped) break;
  }
  std::lock_guard lock(e->mutex);
  e->connections.remove(c);
}

// Makes room for one more connection when every place is taken: the client
// that has waited longest without a request under way goes. False when every
// connection has a request under way.
bool MakeRoom(Endpoint& e) {
  size_t open = 0;
  Connection* oldest = nullptr;
  for (auto& c : e.connections) {
    if (c->dropped) continue;
    ++open;
    if (!c->running && (!oldest || c->waitingSince < oldest->waitingSince)) oldest = c.get();
  }
  if (open < kMaxConnections) return true;
  if (!oldest) return false;
  Drop(*oldest);
  return true;
}

void Accept(const std::shared_ptr<Endpoint>& e) {
  for (;;) {
    ipc::Fd fd(accept4(e->listener.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!fd) return;
    auto uid = ipc::PeerUid(fd.Get());
    // Another user's process never gets a byte.
    if (!uid || *uid != geteuid()) continue;
    auto c = std::make_shared<Connection>();
    c->fd = std::move(fd);
    c->waitingSince = Clock::now();
    std::lock_guard lock(e->mutex);
    if (!MakeRoom(*e)) continue;
    try {
      std::thread(Serve, e, c).detach();
    } catch (const std::system_error&) {
      continue;   // out of threads: this client is refused, the rest go on
    }
    e->connections.push_back(std::move(c));
  }
}

void Loop(std::shared_ptr<Endpoint> e) {
  for (;;) {
    pollfd fds[] = {{e->wakeRead.Get(), POLLIN, 0}, {e->listener.Get(), POLLIN, 0}};
    int ready = poll(fds, 2, -1);
    if (ready < 0 && errno != EINTR) break;
    if (fds[0].revents) break;
    if (fds[1].revents & POLLIN) Accept(e);
  }
  std::lock_guard lock(e->mutex);
  // Requests under way are answered as they end; the waiting ones end now.
  for (auto& c : e->connections)
    if (!c->running) Drop(*c);
  e->finished = true;
  e->finishedChanged.notify_all();
}

}  // namespace

bool StartAutomation(std::string& error) {
  std::lock_guard lock(endpointMutex);
  if (running) return true;
  std::string folder = ipc::RuntimeFolderPath();
  if (!ipc::CheckRuntimeFolder(folder, true, error)) return false;
  ipc::LiveSocketPids(folder);   // clears the sockets of processes that died
  auto e = std::make_shared<Endpoint>();
  e->path = ipc::SocketPath(folder, static_cast<int>(getpid()));
  e->listener = ipc::Listen(e->path, error);
  if (!e->listener) return false;
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
    error = "cannot start the automation endpoint: out of file descriptors";
    unlink(e->path.c_str());
    return false;
  }
  e->wakeRead = ipc::Fd(pipeFds[0]);
  e->wakeWrite = ipc::Fd(pipeFds[1]);
  // Detached: the thread holds its own reference, so a process that ends
  // without StopAutomation never waits for it.
  std::thread(Loop, e).detach();
  running = std::move(e);
  user::JoinSharedDevice(folder);
  user::RestateInFront();
  return true;
}

void StopAutomation() {
  std::shared_ptr<Endpoint> e;
  {
    std::lock_guard lock(endpointMutex);
    e = std::move(running);
  }
  if (!e) return;
  user::NoteInFront(false);
  user::LeaveSharedDevice();
  // Gone from the folder first: a client whose request ends the program sees
  // the socket gone when its connection closes.
  unlink(e->path.c_str());
  char byte = 0;
  (void)!write(e->wakeWrite.Get(), &byte, 1);
  // The endpoint's thread never waits for the program, so this is short.
  std::unique_lock lock(e->mutex);
  e->finishedChanged.wait(lock, [&] { return e->finished; });
}

}  // namespace tivvel::automation
