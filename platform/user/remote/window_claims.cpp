/*
 * Turns a searched name into an exclusive flock on a file in the runtime folder and keeps the
 * locks this process holds in claims. ClaimWindowName waits for the lock and records it with the
 * calling thread; the other calls only erase records, and the Fd in an erased record takes its
 * lock with it. claimsMutex guards the list but is not held during the wait, so other threads can
 * give up claims meanwhile.
 */
#include "user/remote/window_claims.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ipc/socket.h"
#include "user/remote/shared_device.h"
#include "kernel/utf.h"
#include "user/message_queue.h"

namespace tivvel::user {
namespace {

using ipc::Fd;

// How often a claim that another process holds is tried again; the UI
// thread handles work sent to it in between.
constexpr auto kRetry = std::chrono::milliseconds(2);

// An unset part means "any", which is not the same as an empty string.
struct Name {
  std::optional<std::u16string> className, windowName;
  bool operator==(const Name&) const = default;
};

struct Claim {
  Name name;
  std::thread::id thread;
  Fd lock;   // the flock goes with it
};

std::mutex claimsMutex;
std::vector<Claim> claims;

Name NameOf(LPCWSTR className, LPCWSTR windowName) {
  Name name;
  if (className && !IS_INTRESOURCE(className)) name.className = className;
  if (windowName) name.windowName = windowName;
  return name;
}

// A claim on class "Main" with no title is answered by a "Main" window of whatever title.
bool Answers(const Name& claim, std::u16string_view className, std::u16string_view windowName) {
  return (!claim.className || *claim.className == className) && (!claim.windowName || *claim.windowName == windowName);
}

// One lock file per name: a 64-bit FNV-1a hash of both parts. Two names that
// share a hash only wait for each other now and then.
std::string LockPath(const std::string& folder, const Name& name) {
  // The leading 1 or 0 tells an empty part from an unset one, and the zero byte ends each part, so
  // that "ab" with "c" and "a" with "bc" hash differently.
  uint64_t hash = 0xcbf29ce484222325u;
  auto add = [&](const std::optional<std::u16string>& part) {
    std::string bytes = part ? "1" + kernel::ToUtf8(*part) : "0";
    for (unsigned char c : bytes + '\0') hash = (hash ^ c) * 0x100000001b3u;
  };
  add(name.className);
  add(name.windowName);
  char file[40];
  std::snprintf(file, sizeof file, "/window-%016llx.claim", static_cast<unsigned long long>(hash));
  return folder + file;
}

bool HeldByThisThread(const Name& name) {
  std::lock_guard lock(claimsMutex);
  for (const Claim& c : claims)
    if (c.name == name && c.thread == std::this_thread::get_id()) return true;
  return false;
}

// Waits for the lock, handling work sent to the UI thread meanwhile.
bool Lock(int fd) {
  user::MessageQueue* ui = user::MessageQueue::InputQueue();
  bool onUi = ui && ui->Owner() == std::this_thread::get_id();
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return false;
    if (onUi) ui->HandleSent();
    std::this_thread::sleep_for(kRetry);
  }
  return true;
}

}  // namespace

bool ClaimWindowName(LPCWSTR className, LPCWSTR windowName) {
  auto folder = SharedFolder();
  Name name = NameOf(className, windowName);
  if (!folder || (!name.className && !name.windowName)) return false;
  // flock treats a second open of the file as another holder, so without this check the thread
  // would wait for itself forever.
  if (HeldByThisThread(name)) return true;
  // O_CLOEXEC keeps the descriptor out of programs this process starts, which would otherwise hold
  // the lock on after it is given up here.
  Fd fd(open(LockPath(*folder, name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd || !Lock(fd.Get())) return false;
  std::lock_guard lock(claimsMutex);
  claims.push_back(Claim{std::move(name), std::this_thread::get_id(), std::move(fd)});
  return true;
}

void GiveUpWindowName(LPCWSTR className, LPCWSTR windowName) {
  Name name = NameOf(className, windowName);
  std::lock_guard lock(claimsMutex);
  std::erase_if(claims, [&](const Claim& c) { return c.name == name && c.thread == std::this_thread::get_id(); });
}

void WindowMade(LPCWSTR className, LPCWSTR windowName) {
  std::u16string_view cls = className ? className : u"";
  std::u16string_view title = windowName ? windowName : u"";
  std::lock_guard lock(claimsMutex);
  // Claims of every thread are looked at, not only those of the one that made the window.
  std::erase_if(claims, [&](const Claim& c) { return Answers(c.name, cls, title); });
}

void GiveUpThreadClaims() {
  std::lock_guard lock(claimsMutex);
  if (claims.empty()) return;
  std::erase_if(claims, [](const Claim& c) { return c.thread == std::this_thread::get_id(); });
}

}  // namespace tivvel::user
