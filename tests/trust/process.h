// Child processes for the trust tests: started with posix_spawn (a test may
// hold store connections, so it never forks), each in a process group of its
// own so that a kill reaches all it started.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace trust {

// Starts args[0] with args; stdout goes to out, stderr to err (or /dev/null).
// The pid, or -1.
pid_t Spawn(const std::vector<std::string>& args, const std::string& out = "/dev/null",
            const std::string& err = "/dev/null");

// The exit code, or -1 when it was killed or could not be waited for.
int Wait(pid_t pid);

// As Wait, but kills the process group and gives -2 if it has not ended
// within seconds.
int WaitAtMost(pid_t pid, int seconds);

// Runs a program to its end: its exit code and what it wrote on stdout.
struct Output {
  int code = -1;
  std::string out;
};
Output Run(const std::vector<std::string>& args, const std::string& scratch);

std::string ReadFile(const std::string& path);

}  // namespace trust
