/*
 * Starts child processes, waits for them and collects their output. Spawn gives each child its own
 * process group, which WaitAtMost relies on to kill the child together with its descendants in
 * that group. Run chains Spawn, Wait and ReadFile, passing stdout through a file in the scratch
 * folder.
 */
#include "trust/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

extern char** environ;

namespace trust {

pid_t Spawn(const std::vector<std::string>& args, const std::string& out, const std::string& err) {
  // posix_spawn wants mutable char pointers, so argv points into this copy, which must outlive the
  // call.
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Group 0 means a new group whose id is the child's own pid.
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ) != 0) pid = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

namespace {

int CodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

}  // namespace

int Wait(pid_t pid) {
  int status = 0;
  // A pid of -1 from a failed Spawn would make waitpid wait for any child.
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return CodeOf(status);
}

int WaitAtMost(pid_t pid, int seconds) {
  if (pid < 0) return -1;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended == pid) return CodeOf(status);
    if (ended < 0) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The negative pid addresses the whole group; the waitpid after it reaps the child so no zombie
  // stays.
  kill(-pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -2;
}

Output Run(const std::vector<std::string>& args, const std::string& scratch) {
  // Each run truncates this same file, so runs sharing a scratch folder must not overlap.
  std::string out = scratch + "/run.out";
  Output result;
  result.code = Wait(Spawn(args, out));
  result.out = ReadFile(out);
  return result;
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace trust
