/*
 * Starts the opener as a child process and returns without learning how it ends. OpenOnDesktop
 * picks the program, builds its arguments and spawns it with the settings SpawnSettings prepares.
 * On success the new pid passes to a detached thread; on failure no thread is made.
 */
#include "shell/desktop_opener.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <thread>
#include <vector>

extern char** environ;

namespace tivvel::shell {
namespace {

// Owns the two posix_spawn objects and must outlive the spawn call that reads them. Copying is
// deleted because each object may be destroyed only once.
class SpawnSettings {
 public:
  SpawnSettings() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_init(&attributes_);
    // The opener starts with no signal blocked and SIGPIPE as it should be,
    // whatever the calling thread had.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    // An ignored signal stays ignored across exec, so SIGPIPE has to be reset explicitly.
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes_, &none);
    posix_spawnattr_setsigdefault(&attributes_, &defaults);
    // Without these flags posix_spawn disregards the mask and the default set stored above.
    posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnSettings() {
    posix_spawnattr_destroy(&attributes_);
    posix_spawn_file_actions_destroy(&actions_);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;

  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attributes() const { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

// An empty TIVVEL_OPENER counts as unset.
std::string Opener() {
  const char* chosen = std::getenv("TIVVEL_OPENER");
  return chosen && *chosen ? chosen : "xdg-open";
}

}  // namespace

bool OpenOnDesktop(const std::string& address) {
  std::string opener = Opener();
  std::string argument = address;
  // argv needs writable, null-terminated pointers, hence the local copies, which stay alive
  // through the spawn.
  std::vector<char*> argv{opener.data(), argument.data(), nullptr};
  SpawnSettings settings;
  pid_t pid = 0;
  int error = posix_spawnp(&pid, opener.c_str(), settings.actions(), settings.attributes(), argv.data(), environ);
  if (error != 0) {
    // posix_spawnp returns its error code instead of setting errno, so it is copied there for the
    // caller.
    errno = error;
    return false;
  }
  // Captures pid by value because the function returns first. The wait is repeated after EINTR;
  // giving up there would leave a zombie.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace tivvel::shell
