// Runs the built tivvel-pim in a child process (posix_spawn: the test may
// hold store connections, so it never forks).
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

struct ToolResult {
  int exit = -1;
  std::string out, err;
};

// Starts program (a path) with args; its stdin is read from in, its stdout
// and stderr go to out and err. The child's pid, or -1.
inline pid_t SpawnProgram(const std::string& program, const std::vector<std::string>& args, const std::string& out,
                          const std::string& err, const std::string& in = "/dev/null") {
  std::vector<std::string> all = {program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Starts the tool with args; its stdout and stderr go to the given files (or
// /dev/null). The child's pid, or -1.
inline pid_t SpawnTool(const std::vector<std::string>& args, const std::string& out = "/dev/null",
                       const std::string& err = "/dev/null") {
  return SpawnProgram(TIVVEL_PIM_PATH, args, out, err);
}

// Starts a shell script that runs the tool: $0 is the tool, $1... are args.
inline pid_t SpawnToolScript(const std::string& script, const std::vector<std::string>& args) {
  std::vector<std::string> all = {"-c", script, TIVVEL_PIM_PATH};
  all.insert(all.end(), args.begin(), args.end());
  return SpawnProgram("/bin/sh", all, "/dev/null", "/dev/null");
}

inline int WaitTool(pid_t pid) {
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs program to its end, its output kept in scratch (a folder).
inline ToolResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                             const std::string& scratch, const std::string& in = "/dev/null") {
  ToolResult result;
  std::string out = scratch + "/tool.out", err = scratch + "/tool.err";
  result.exit = WaitTool(SpawnProgram(program, args, out, err, in));
  auto slurp = [](const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  };
  result.out = slurp(out);
  result.err = slurp(err);
  return result;
}

inline ToolResult RunTool(const std::vector<std::string>& args, const std::string& scratch,
                          const std::string& in = "/dev/null") {
  return RunProgram(TIVVEL_PIM_PATH, args, scratch, in);
}
