/*
 * Picks and checks the per-user runtime folder, finds the listening sockets in it, and moves bytes
 * and frames over them against a deadline. SocketPath builds the file name that LiveSocketPids
 * later parses back into a pid, probing each candidate through Connect, which also compares the
 * peer's user id with its own. Descriptors travel as Fd values, so an early return closes a
 * half-made socket. The functions keep no state between calls: failures come back in the caller's
 * error string, and received bytes beyond one frame survive only in a decoder the caller keeps.
 */
#include "ipc/socket.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>


namespace tivvel::ipc {
namespace {

using Clock = std::chrono::steady_clock;

std::string Errno() { return std::strerror(errno); }

// Keeps the permission bits and drops the file type: 040755 becomes "0755". The mask leaves at
// most four digits, so the buffer is large enough.
std::string Octal(unsigned mode) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%04o", mode & 07777);
  return buffer;
}

bool FillAddress(const std::string& path, sockaddr_un& address, std::string& error) {
  address = sockaddr_un{};
  address.sun_family = AF_UNIX;
  // The path must leave room for its terminator. On Linux sun_path has 108 bytes, so 107
  // characters fit and 108 are refused rather than cut to another name.
  if (path.size() >= sizeof address.sun_path) {
    error = "socket path too long for a Unix socket: " + path + " (set TIVVEL_RUNTIME to a shorter folder)";
    return false;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

int RemainingMs(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  // A passed deadline gives 0, never a negative number, which poll would take as waiting forever.
  // Less than a millisecond left also counts as 0, and the upper bound keeps the value inside an
  // int.
  return static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
}

// A non-blocking Unix stream socket, closed on exec.
Fd NewSocket(std::string& error) {
  Fd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd) error = "cannot make a socket: " + Errno();
  return fd;
}

}  // namespace

Fd& Fd::operator=(Fd&& o) noexcept {
  // Without this test a self-move would close the descriptor and then keep its number.
  if (this != &o) {
    if (fd_ >= 0) close(fd_);
    fd_ = o.Release();
  }
  return *this;
}

Fd::~Fd() {
  if (fd_ >= 0) close(fd_);
}

// Hands ownership to the caller, who must close the descriptor; this object is left empty at -1.
int Fd::Release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

std::string RuntimeFolderPath() {
  // An empty variable counts as unset. This folder is used as given, while XDG_RUNTIME_DIR gets
  // "/tivvel" added.
  if (const char* runtime = std::getenv("TIVVEL_RUNTIME"); runtime && *runtime) return runtime;
  if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg) return std::string(xdg) + "/tivvel";
  return "/tmp/tivvel-" + std::to_string(geteuid());
}

bool CheckRuntimeFolder(const std::string& folder, bool create, std::string& error) {
  // A folder that already exists is no error here, since the checks below apply to it just the
  // same. Only the last path component is made, so the parent must exist.
  if (create && mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    error = "cannot create the runtime folder " + folder + ": " + Errno();
    return false;
  }
  struct stat st {};
  // lstat looks at the entry itself; stat would follow a symbolic link and the link test below
  // could never succeed.
  if (lstat(folder.c_str(), &st) != 0) {
    error = !create && errno == ENOENT ? "no device process is running (" + folder + " does not exist)"
                                       : "cannot use the runtime folder " + folder + ": " + Errno();
    return false;
  }
  if (S_ISLNK(st.st_mode)) {
    error = "the runtime folder " + folder + " is a symbolic link; use a real folder (TIVVEL_RUNTIME)";
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    error = "the runtime folder " + folder + " is not a folder";
    return false;
  }
  if (st.st_uid != geteuid()) {
    error = "the runtime folder " + folder + " belongs to another user (uid " + std::to_string(st.st_uid) +
            "); use a folder of your own (TIVVEL_RUNTIME)";
    return false;
  }
  // Any group or other bit refuses the folder: 0750 & 077 leaves 050, while 0700 leaves 0.
  if ((st.st_mode & 077) != 0) {
    error = "the runtime folder " + folder + " is open to other users (mode " + Octal(st.st_mode) +
            "); make it 0700: chmod 700 " + folder;
    return false;
  }
  return true;
}

std::string SocketPath(const std::string& folder, int pid) {
  return folder + "/" + std::to_string(pid) + ".spy";
}

std::vector<int> LiveSocketPids(const std::string& folder) {
  std::vector<int> pids;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return pids;
  // All names are read before the loop below removes files, so the directory is not changed by
  // this function while it is being walked.
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
  closedir(dir);
  for (const auto& name : names) {
    // The length test drops a bare ".spy". A "123.spy.new" that Listen has not renamed yet fails
    // the suffix test and is left alone.
    if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".spy") != 0) continue;
    int pid = 0;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size() - 4, pid);
    // The digits must reach right up to the suffix: "12a.spy" stops at the a and is skipped, as is
    // a number too large for int.
    if (ec != std::errc() || end != name.data() + name.size() - 4 || pid <= 0) continue;
    std::string path = folder + "/" + name;
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
    std::string error;
    bool refused = false;
    // The probe is a real connection, closed at the end of this pass, so a listener may see a peer
    // that connects and leaves without sending.
    Fd fd = Connect(path, error, &refused);
    if (refused)
      unlink(path.c_str());   // its process is gone
    else
      pids.push_back(pid);    // connected, or alive but busy
  }
  std::sort(pids.begin(), pids.end());
  return pids;
}

Fd Listen(const std::string& path, std::string& error) {
  sockaddr_un address;
  // This call only checks the length of the final name; the address that bind uses is filled in
  // below from the longer temporary one.
  if (!FillAddress(path, address, error)) return Fd();
  Fd fd = NewSocket(error);
  if (!fd) return Fd();
  // Bound under a name no one looks at and renamed once it listens: a
  // process looking for live sockets takes one that refuses for a leftover
  // and removes it, which a socket between bind and listen would be.
  const std::string unlisted = path + ".new";
  if (!FillAddress(unlisted, address, error)) return Fd();
  // Files of our own pid are leftovers of an earlier process with that pid.
  unlink(unlisted.c_str());
  unlink(path.c_str());
  if (bind(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    error = "cannot listen at " + path + ": " + Errno();
    return Fd();
  }
  // The folder is already closed to others; this narrows the file itself.
  if (chmod(unlisted.c_str(), 0600) != 0 || listen(fd.Get(), 8) != 0 || rename(unlisted.c_str(), path.c_str()) != 0) {
    // The message is built before unlink, which could overwrite errno.
    error = "cannot listen at " + path + ": " + Errno();
    unlink(unlisted.c_str());
    return Fd();
  }
  return fd;
}

Fd Connect(const std::string& path, std::string& error, bool* refused) {
  if (refused) *refused = false;
  sockaddr_un address;
  if (!FillAddress(path, address, error)) return Fd();
  // Non-blocking, so that a device whose backlog is full does not hold us.
  Fd fd = NewSocket(error);
  if (!fd) return Fd();
  if (connect(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    // On a Unix socket this error means the file is there but nobody listens. Other failures leave
    // refused false, so LiveSocketPids does not delete the file for them.
    if (refused) *refused = errno == ECONNREFUSED;
    error = errno == EAGAIN ? "the device at " + path + " is busy" : "cannot connect to " + path + ": " + Errno();
    return Fd();
  }
  auto uid = PeerUid(fd.Get());
  if (!uid || *uid != geteuid()) {
    error = "the process listening at " + path + " belongs to another user";
    return Fd();
  }
  return fd;
}

// The kernel supplies these credentials, not the peer's messages. For a connecting client they are
// those in effect when the other side called listen.
std::optional<unsigned> PeerUid(int fd) {
  ucred cred{};
  socklen_t size = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof cred) return std::nullopt;
  return cred.uid;
}

bool SendAll(int fd, std::string_view bytes, std::chrono::milliseconds timeout, std::string& error) {
  auto deadline = Clock::now() + timeout;
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a vanished peer into an EPIPE error instead of a SIGPIPE that could end
    // the process. MSG_DONTWAIT keeps the call from blocking even on a blocking descriptor, so
    // waiting happens only in poll.
    ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      // A send may take only part: of 100000 bytes with 60000 accepted, the last 40000 go round
      // again.
      bytes.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      error = "cannot send: " + Errno();
      return false;
    }
    pollfd p{fd, POLLOUT, 0};
    int left = RemainingMs(deadline);
    // A poll that fails, say on a signal, is not a timeout: the loop tries send again with the
    // time that is left. After a timeout part of the bytes may already be sent.
    if (left == 0 || poll(&p, 1, left) == 0) {
      error = "timed out sending";
      return false;
    }
  }
  return true;
}

std::optional<std::string> ReceiveFrame(int fd, size_t maxPayload, std::chrono::milliseconds timeout,
                                        std::string& error, bool* closed) {
  // The decoder lives for this call only, so bytes received after the first frame are lost with
  // it.
  FrameDecoder decoder(maxPayload);
  return ReceiveFrame(fd, decoder, timeout, error, closed);
}

std::optional<std::string> ReceiveFrame(int fd, FrameDecoder& decoder, std::chrono::milliseconds timeout,
                                        std::string& error, bool* closed) {
  if (closed) *closed = false;
  auto deadline = Clock::now() + timeout;
  char buffer[65536];
  for (;;) {
    // Asked before the socket is read, so a frame left over from an earlier call returns without
    // waiting for new data.
    if (auto frame = decoder.Next()) return frame;
    ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) {
      if (!decoder.Feed(std::string_view(buffer, static_cast<size_t>(n)))) {
        error = "bad frame received";
        return std::nullopt;
      }
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // Zero bytes is an orderly close, even in the middle of a frame; a reset counts as a close
    // too.
    if (n == 0 || errno == ECONNRESET) {
      if (closed) *closed = true;
      error = "the connection was closed";
      return std::nullopt;
    }
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      error = "cannot receive: " + Errno();
      return std::nullopt;
    }
    pollfd p{fd, POLLIN, 0};
    int left = RemainingMs(deadline);
    // The deadline is looked at only once nothing is left to read, so a zero timeout still takes
    // bytes that have already arrived.
    if (left == 0 || poll(&p, 1, left) == 0) {
      error = "timed out waiting for a reply";
      return std::nullopt;
    }
  }
}

}  // namespace tivvel::ipc
