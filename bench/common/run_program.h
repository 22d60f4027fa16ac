// Runs a program to its end, as a benchmark times it: its output (and, when
// asked, its errors) into /dev/null, its wall time and its peak resident memory.
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace tivvel::bench {

struct ProgramRun {
  bool ok = false;   // it ran and exited with 0
  int status = 0;    // as waitpid gives it
  double ms = 0;
  double peakMb = 0;
};

inline ProgramRun RunProgram(const std::vector<std::string>& args, bool quietErrors = false) {
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (quietErrors) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  ProgramRun run;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  rusage use{};
  run.ok = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
           wait4(pid, &run.status, 0, &use) == pid && WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0;
  run.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  run.peakMb = use.ru_maxrss / 1024.0;
  posix_spawn_file_actions_destroy(&actions);
  return run;
}

}  // namespace tivvel::bench
