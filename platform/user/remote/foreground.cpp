#include "user/remote/foreground.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <optional>
#include <string>

#include "user/remote/shared_device.h"
#include "ipc/socket.h"

namespace tivvel::user {
namespace {

using ipc::Fd;

std::atomic<bool> lastNotedInFront{false};

std::string RecordPath(const std::string& folder) { return folder + "/foreground"; }

int OwnPid() { return static_cast<int>(getpid()); }

// The read-modify-write of the record is one step for every process of the
// device. The lock goes with the descriptor.
Fd LockRecord(const std::string& folder) {
  Fd fd(open((folder + "/foreground.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (fd) {
    while (flock(fd.Get(), LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  return fd;
}

// The pid in the record, 0 when there is none or it is unreadable.
int ReadRecord(const std::string& folder) {
  Fd fd(open(RecordPath(folder).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!fd) return 0;
  char text[24];
  ssize_t n = read(fd.Get(), text, sizeof text);
  if (n <= 0) return 0;
  int pid = 0;
  auto [end, ec] = std::from_chars(text, text + n, pid);
  return ec == std::errc() && pid > 0 ? pid : 0;
}

// Written beside the record and renamed over it, so a reader sees the old
// pid or the new one, never part of one.
void WriteRecord(const std::string& folder, int pid) {
  std::string temporary = RecordPath(folder) + "." + std::to_string(OwnPid());
  Fd fd(open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd) return;
  std::string text = std::to_string(pid) + "\n";
  bool written = write(fd.Get(), text.data(), text.size()) == static_cast<ssize_t>(text.size());
  fd = Fd();
  if (!written || rename(temporary.c_str(), RecordPath(folder).c_str()) != 0) unlink(temporary.c_str());
}

// A device process is alive while its process runs and its socket is there
// (a pid reused by some other program has no socket of ours).
bool IsAlive(const std::string& folder, int pid) {
  if (pid == OwnPid()) return true;
  struct stat st {};
  return kill(pid, 0) == 0 && lstat(ipc::SocketPath(folder, pid).c_str(), &st) == 0 &&
         S_ISSOCK(st.st_mode);
}

}  // namespace

void NoteInFront(bool inFront) {
  lastNotedInFront = inFront;
  auto folder = SharedFolder();
  if (!folder) return;
  if (inFront == (ReadRecord(*folder) == OwnPid())) return;
  Fd lock = LockRecord(*folder);
  int current = ReadRecord(*folder);
  if (inFront && current != OwnPid()) WriteRecord(*folder, OwnPid());
  if (!inFront && current == OwnPid()) unlink(RecordPath(*folder).c_str());
}

void RestateInFront() {
  if (lastNotedInFront) NoteInFront(true);
}

bool InFrontOnDevice(bool localInFront) {
  auto folder = SharedFolder();
  if (!folder) return localInFront;
  return localInFront && ReadRecord(*folder) == OwnPid();
}

int ProcessInFront() {
  auto folder = SharedFolder();
  if (!folder) return 0;
  int pid = ReadRecord(*folder);
  if (pid == 0 || IsAlive(*folder, pid)) return pid;
  Fd lock = LockRecord(*folder);
  if (ReadRecord(*folder) == pid) unlink(RecordPath(*folder).c_str());
  return 0;
}

}  // namespace tivvel::user
