// bench-store: the delay from another process's commit to the notification
// of a logged-on window's watcher (the rebuild itself is measured through the
// real program by bench-rebuild); and how often the watcher wakes, and the
// CPU it uses, for a commit of its own process (a key press in Tivvel).
//
//   bench-store
//   bench-store --writer STORE N TIMES   (internal: the committing process)
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>
#include "com/com_object.h"
#include "pim/store.h"
#include "pim/watcher.h"
#include "pimstore.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;


int64_t NowNs() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

// The other process: commits n changes a little apart, noting when each
// commit returned (steady_clock is the same clock in every process).
int Writer(const std::string& path, int n, const std::string& times) {
  HRESULT hr;
  auto store = pim::Store::Open(path, &hr, nullptr);
  if (!store) return 1;
  std::ofstream out(times);
  for (int i = 0; i < n; ++i) {
    pim::TaskFields f;
    f.subject = u"change";
    LONG oid;
    if (FAILED(store->CreateTask(f, &oid))) return 1;
    out << NowNs() << "\n";
    std::this_thread::sleep_for(std::chrono::microseconds(1000 + i % 7 * 300));
  }
  return 0;
}

void NotificationDelay(const std::string& folder, const std::string& path) {
  constexpr int kChanges = 1000;
  std::mutex lock;
  std::condition_variable arrived;
  std::vector<int64_t> seenAt;
  HRESULT hr;
  auto store = pim::Store::Open(path, &hr, nullptr);
  if (!store) return;
  auto watcher = pim::ChangeWatcher::Start(*store, [&](const pim::Change&) {
    std::lock_guard guard(lock);
    seenAt.push_back(NowNs());
    arrived.notify_all();
  });
  std::string times = folder + "/commits.txt";
  std::string self = std::filesystem::read_symlink("/proc/self/exe");
  std::vector<std::string> args = {self, "--writer", path, std::to_string(kChanges), times};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return;
  int status = 0;
  waitpid(pid, &status, 0);
  {
    std::unique_lock guard(lock);
    arrived.wait_for(guard, std::chrono::seconds(5), [&] { return seenAt.size() >= kChanges; });
  }
  watcher.reset();
  std::vector<int64_t> committed;
  std::ifstream in(times);
  for (int64_t t; in >> t;) committed.push_back(t);
  std::vector<double> delays;
  for (size_t i = 0; i < std::min(committed.size(), seenAt.size()); ++i)
    delays.push_back(std::max<int64_t>(0, seenAt[i] - committed[i]) / 1e6);
  std::sort(delays.begin(), delays.end());
  double p95 = delays.empty() ? 0 : delays[delays.size() * 95 / 100];
  double p50 = delays.empty() ? 0 : delays[delays.size() / 2];
  std::printf("notifications: %zu of %zu commits reported, %zu missed; delay p50 %.2f ms, p95 %.2f ms (target < 5)\n",
              seenAt.size(), committed.size(), committed.size() - std::min(committed.size(), seenAt.size()), p50, p95);
}

struct ThreadUse {
  long wakeUps = 0;   // context switches
  double cpuMs = 0;
};

ThreadUse UseOf(const std::string& tid) {
  ThreadUse use;
  std::ifstream status("/proc/self/task/" + tid + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
      use.wakeUps += std::stol(line.substr(line.find(':') + 1));
  std::ifstream schedstat("/proc/self/task/" + tid + "/schedstat");
  long long ranNs = 0;
  schedstat >> ranNs;
  use.cpuMs = ranNs / 1e6;
  return use;
}

std::set<std::string> Threads() {
  std::set<std::string> tids;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) tids.insert(entry.path().filename());
  return tids;
}

// Commits of this process, 100 ms apart like key presses, against the
// watcher's thread (the one thread that starting it adds).
void OwnCommitWakeUps(const std::string& path) {
  constexpr int kCommits = 30;
  constexpr auto kApart = std::chrono::milliseconds(100);
  HRESULT hr;
  auto store = pim::Store::Open(path, &hr, nullptr);
  if (!store) return;
  std::atomic<int> seen{0};
  auto before = Threads();
  auto watcher = pim::ChangeWatcher::Start(*store, [&](const pim::Change&) { ++seen; });
  std::string tid;
  for (const auto& t : Threads())
    if (!before.count(t)) tid = t;
  if (!watcher || tid.empty()) return;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // The idle rate (the backstop poll) over as long a time, to take out.
  ThreadUse idle0 = UseOf(tid);
  std::this_thread::sleep_for(kApart * kCommits);
  ThreadUse idle1 = UseOf(tid);
  double commitMs = 0;
  ThreadUse busy0 = UseOf(tid);
  for (int i = 0; i < kCommits; ++i) {
    pim::TaskFields f;
    f.subject = u"key press";
    LONG oid;
    auto start = Clock::now();
    if (FAILED(store->CreateTask(f, &oid))) return;
    commitMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::this_thread::sleep_for(kApart);
  }
  ThreadUse busy1 = UseOf(tid);
  double wakeUps = static_cast<double>((busy1.wakeUps - busy0.wakeUps) - (idle1.wakeUps - idle0.wakeUps)) / kCommits;
  double cpuMs = ((busy1.cpuMs - busy0.cpuMs) - (idle1.cpuMs - idle0.cpuMs)) / kCommits;
  std::printf("own commits: %d of %d reported; per commit the watcher wakes %.1f times (target <= 5) and uses "
              "%.3f ms CPU, %.2f x the commit's own %.3f ms; idle %.1f wake-ups/s\n",
              seen.load(), kCommits, wakeUps, cpuMs, cpuMs / (commitMs / kCommits), commitMs / kCommits,
              (idle1.wakeUps - idle0.wakeUps) / (kCommits * 0.1));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--writer") return Writer(argv[2], std::atoi(argv[3]), argv[4]);
  char pattern[] = "/tmp/bench-store-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  std::string folder = pattern, path = folder + "/pim.sqlite";
  setenv("TIVVEL_STORE", path.c_str(), 1);
  NotificationDelay(folder, path);
  OwnCommitWakeUps(path);
  std::filesystem::remove_all(folder);
  return 0;
}
