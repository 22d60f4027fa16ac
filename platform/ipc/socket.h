// The runtime folder and the Unix sockets of the automation endpoint, shared
// by the device (which listens) and its clients (ipc/client.h).
#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "ipc/frame.h"

namespace tivvel::ipc {

// An owned file descriptor, closed when it goes.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& o) noexcept : fd_(o.Release()) {}
  Fd& operator=(Fd&& o) noexcept;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd();
  int Get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int Release();

 private:
  int fd_ = -1;
};

// TIVVEL_RUNTIME, or $XDG_RUNTIME_DIR/tivvel, or /tmp/tivvel-<uid>.
std::string RuntimeFolderPath();
// Checks that the folder is safe to hold the device's sockets: a real folder
// (not a symbolic link) of this user with no access for anyone else. With
// create, a missing folder is made with mode 0700 first. False with error
// set to what is wrong and what to do.
bool CheckRuntimeFolder(const std::string& folder, bool create, std::string& error);

// "<folder>/<pid>.spy".
std::string SocketPath(const std::string& folder, int pid);
// The pids of the sockets in the folder, with stale ones (no process
// listening) removed on the way.
std::vector<int> LiveSocketPids(const std::string& folder);

// Listens at path (replacing a leftover file there); the socket file has
// mode 0600. Invalid Fd with error set on failure.
Fd Listen(const std::string& path, std::string& error);
// Connects to path and checks that the process listening there is of this
// user. Invalid Fd with error set on failure; refused says the socket is
// stale (nobody listening).
Fd Connect(const std::string& path, std::string& error, bool* refused = nullptr);
// The user id of the peer of a connected socket, or nullopt.
std::optional<unsigned> PeerUid(int fd);

// Blocking frame I/O with a deadline for the whole of it. False (nullopt)
// with error set on failure, timeout or a bad frame; closed, when given, says
// whether the peer ended the connection first.
bool SendAll(int fd, std::string_view bytes, std::chrono::milliseconds timeout, std::string& error);
std::optional<std::string> ReceiveFrame(int fd, size_t maxPayload, std::chrono::milliseconds timeout,
                                        std::string& error, bool* closed = nullptr);
// The same on a connection that carries several frames: bytes beyond the
// frame stay in the decoder for the next call.
std::optional<std::string> ReceiveFrame(int fd, FrameDecoder& decoder, std::chrono::milliseconds timeout,
                                        std::string& error, bool* closed = nullptr);

}  // namespace tivvel::ipc
