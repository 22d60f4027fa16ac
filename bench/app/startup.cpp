// bench-startup: from exec of the tivvel binary (headless, 10,000 tasks, or
// the sizes given) to its list holding the first row, read through the
// automation endpoint as tivvel-spy reads it; against opening the store file
// and running the baseline query in this process, in the same run.
//
//   bench-startup [--sizes 10000,100000,1000000]
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "app/fixture.h"
#include "automation/automation_commands.h"
#include "ipc/frame.h"
#include "ipc/socket.h"

extern char** environ;

namespace {

using namespace tivvel::ipc;

// True once the process's list shows the marker task, its first row.
bool ListShown(const std::string& socket) {
  std::string error;
  Fd fd = Connect(socket, error);
  if (!fd) return false;
  if (!SendAll(fd.Get(), EncodeFrame(RequestJson({u"windows"})), std::chrono::seconds(10), error)) return false;
  auto reply = ReceiveFrame(fd.Get(), kMaxReply, std::chrono::seconds(10), error);
  return reply && reply->find("000 first") != std::string::npos;
}

// Milliseconds from exec to the first row, or a negative value.
double StartOnce(const std::string& binary) {
  std::string path = binary;
  char* argv[] = {path.data(), nullptr};
  auto start = bench::Clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, binary.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
  std::string socket = SocketPath(RuntimeFolderPath(), pid);
  double ms = -1;
  while (bench::Clock::now() - start < std::chrono::seconds(20)) {
    if (ListShown(socket)) {
      ms = bench::Ms(bench::Clock::now() - start);
      break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  return ms;
}

// The goal for start-up to the first row at a size, 0 when none is set.
double GoalMs(int size) { return size == 100000 ? 120 : size == 1000000 ? 1500 : 0; }

int MeasureSize(const std::string& binary, int size) {
  int runs = bench::RunsFor(size, 7);
  bench::Seeded s(size, true);
  s.store.reset();   // only Tivvel and the baseline hold the file
  std::vector<double> startUp, baseline;
  for (int i = 0; i < runs; ++i) {
    double ms = StartOnce(binary);
    if (ms < 0) {
      std::fprintf(stderr, "%s did not show its list within 20 s\n", binary.c_str());
      return 1;
    }
    startUp.push_back(ms);
    auto start = bench::Clock::now();
    {
      auto plain = bench::OpenPlain(s.path);
      bench::BaselineQuery(plain.get());
    }
    baseline.push_back(bench::Ms(bench::Clock::now() - start));
  }
  std::sort(startUp.begin(), startUp.end());
  std::sort(baseline.begin(), baseline.end());
  double a = bench::Median(startUp), b = bench::Median(baseline);
  std::printf(" %s tasks, %d starts (medians)\n", bench::Grouped(size).c_str(), runs);
  bench::PrintTime("exec to first row", a);
  bench::PrintTime("open the store + baseline query", b);
  bench::PrintRatio("start-up / baseline", a / b, "<= 3", a <= 3 * b);
  bench::PrintGoal("exec to first row", a, GoalMs(size), "ms");
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string binary = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "tivvel";
  std::printf("bench-startup: exec to the first row, headless\n");
  for (int size : bench::SizesFrom(argc, argv, {10000}))
    if (int failed = MeasureSize(binary, size)) return failed;
  return 0;
}
