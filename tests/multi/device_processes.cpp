/*
 * Runs real programs with fork and exec, catches what they print in numbered files, and turns the
 * JSON dumps of tivvel-spy into values that tests can search. SetUp exports the environment the
 * children inherit, so it has to come before the first Spawn. A pid stays in running_ from Spawn
 * until a wait has reaped it; TearDown kills and reaps those left. The counter spawned_ names the
 * output files and tells ErrorOutput how many to read. Window pointers found in a dump point into
 * the Value searched and die with it.
 */
#include "multi/device_processes.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace tivvel::test {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The key only has to exist; its value is not looked at. The "windows" member is read unchecked,
// which is why Windows hands back an empty list when a dump cannot be parsed.
const Value* WindowWith(const Value& state, const char* key) {
  for (const auto& w : state.Get("windows")->array)
    if (w.Get(key) && w.Get("visible")->boolean) return &w;
  return nullptr;
}

}  // namespace

void DeviceProcesses::SetUp() {
  setenv("TIVVEL_RUNTIME", Runtime().c_str(), 1);
  setenv("TIVVEL_DISPLAY", "headless", 1);
  setenv("TIVVEL_STORE", (folder_.Path() + "/pim.sqlite").c_str(), 1);
  setenv("TIVVEL_CLOCK", "2026-12-22T09:00", 1);
}

void DeviceProcesses::TearDown() {
  for (pid_t pid : running_) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

pid_t DeviceProcesses::Spawn(const std::string& program, const std::vector<std::string>& args) {
  // Numbered before the fork, so parent and child agree on the name: the first program writes
  // run0.out and run0.err.
  std::string base = folder_.Path() + "/run" + std::to_string(spawned_++);
  pid_t pid = fork();
  if (pid == 0) {
    int o = open((base + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int e = open((base + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(o, 1);
    dup2(e, 2);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and the buffered output that
    // the child copied from the test process.
    _exit(127);
  }
  running_.push_back(pid);
  return pid;
}

int DeviceProcesses::WaitForExit(pid_t pid) {
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  std::erase(running_, pid);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool DeviceProcesses::HasEnded(pid_t pid, int* code) {
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) != pid) return false;
  std::erase(running_, pid);
  *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return true;
}

Result DeviceProcesses::Run(const std::string& program, const std::vector<std::string>& args) {
  // Spawn moves the counter on, so the number of this run's files is kept first.
  int n = spawned_;
  pid_t pid = Spawn(program, args);
  int code = WaitForExit(pid);
  std::string base = folder_.Path() + "/run" + std::to_string(n);
  return Result{code, ReadFile(base + ".out"), ReadFile(base + ".err")};
}

std::string DeviceProcesses::ErrorOutput() {
  std::string all;
  for (int i = 0; i < spawned_; ++i) all += ReadFile(folder_.Path() + "/run" + std::to_string(i) + ".err");
  return all;
}

void DeviceProcesses::AddTask(const std::string& subject, const std::string& categories) {
  std::vector<std::string> args{"tasks", "add", subject};
  if (!categories.empty()) args.insert(args.end(), {"--categories", categories});
  Result r = Run(TIVVEL_PIM, args);
  ASSERT_EQ(r.code, 0) << r.err;
}

pid_t DeviceProcesses::StartTivvel() {
  pid_t pid = Spawn(TIVVEL_BIN);
  for (int i = 0; i < 400; ++i) {
    if (Spy({"--pid", std::to_string(pid), "idle"}).code == 0) return pid;
    int status = 0;
    // A process that has died will never answer, so each failed try looks for that before
    // sleeping. Once reaped, the pid must leave running_, or TearDown could kill an unrelated
    // process that got the same number. The status printed is the raw wait status: on Linux, exit
    // code 1 shows as 256.
    if (waitpid(pid, &status, WNOHANG) == pid) {
      std::erase(running_, pid);
      ADD_FAILURE() << "Tivvel ended at start with status " << status << ": " << ErrorOutput();
      return pid;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  ADD_FAILURE() << "Tivvel never answered: " << ErrorOutput();
  return pid;
}

Value DeviceProcesses::Windows(pid_t pid) {
  Result r = Spy({"--pid", std::to_string(pid), "windows"});
  EXPECT_EQ(r.code, 0) << r.err;
  std::string error;
  auto v = ipc::json::Parse(r.out, error);
  EXPECT_TRUE(v && v->Get("windows")) << error << ": " << r.out;
  return v && v->Get("windows") ? *v : ipc::json::Parse(R"({"windows":[]})", error).value();
}

// An empty text matches any title, so this cannot look for a window whose title is empty.
const Value* FindWindowIn(const Value& state, std::u16string_view cls, std::u16string_view text) {
  for (const auto& w : state.Get("windows")->array)
    if (w.Get("class")->string == cls && (text.empty() || w.Get("text")->string == text) && w.Get("visible")->boolean)
      return &w;
  return nullptr;
}

std::vector<std::u16string> Panes(const Value& state) {
  std::vector<std::u16string> panes;
  if (const Value* bar = WindowWith(state, "panes"))
    for (const auto& p : bar->Get("panes")->array) panes.push_back(p.string);
  return panes;
}

std::vector<std::u16string> Rows(const Value& state) {
  std::vector<std::u16string> rows;
  const Value* main = FindWindowIn(state, u"TIVVEL", u"Tivvel");
  if (!main) return rows;
  for (const auto& w : state.Get("windows")->array)
    if (w.Get("items") && w.Get("parent")->Integer() == main->Get("hwnd")->Integer())
      for (const auto& item : w.Get("items")->array) rows.push_back(item.Get("text")->string);
  return rows;
}

// 0 stands for no window, so callers can compare handles without a null check.
int64_t HandleOf(const Value* window) { return window ? window->Get("hwnd")->Integer().value_or(0) : 0; }

}  // namespace tivvel::test
