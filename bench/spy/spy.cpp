// bench-spy: what a shell script pays per tivvel-spy call.
//  - `tivvel-spy --help` (start, parse, print, end) against /bin/true, the
//    cost of any program's start on this machine;
//  - with Tivvel running headless over 10,000 tasks, the Space round trip
//    (`tivvel-spy key Space`, then `tivvel-spy windows` reading the list)
//    against a plain `tivvel-spy windows`.
// Calls alternate, so that both sides of a ratio meet the same machine.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/fixture.h"
#include "common/run_program.h"

namespace {

// Milliseconds a program takes to its end, its output and errors into
// /dev/null; a negative value when it could not be run or failed.
double RunMs(const std::vector<std::string>& args) {
  tivvel::bench::ProgramRun run = tivvel::bench::RunProgram(args, true);
  return run.ok ? run.ms : -1;
}

struct Pair {
  std::vector<double> a, b;
};

// Alternates a and b `runs` times; false when either fails once.
bool Alternate(int runs, const std::vector<std::string>& a, const std::vector<std::string>& b, Pair& out) {
  for (int i = 0; i < runs; ++i) {
    double x = RunMs(a), y = RunMs(b);
    if (x < 0 || y < 0) return false;
    out.a.push_back(x);
    out.b.push_back(y);
  }
  std::sort(out.a.begin(), out.a.end());
  std::sort(out.b.begin(), out.b.end());
  return true;
}

}  // namespace

int main() {
  constexpr int kCalls = 200, kPresses = 40;
  std::filesystem::path bin = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  std::string spy = bin / "tivvel-spy", tivvel = bin / "tivvel";

  Pair help;
  if (!Alternate(kCalls, {spy, "--help"}, {"/bin/true"}, help)) {
    std::fprintf(stderr, "bench-spy: %s --help or /bin/true failed\n", spy.c_str());
    return 1;
  }
  double h = bench::Median(help.a), t = bench::Median(help.b);
  std::printf("bench-spy: one tivvel-spy call, %d calls each (medians)\n", kCalls);
  bench::PrintTime("tivvel-spy --help", h);
  bench::PrintTime("/bin/true", t);
  bench::PrintRatio("tivvel-spy --help / /bin/true", h / t, "<= 2 or <= 4 ms", h / t <= 2 || h <= 4);

  bench::Seeded s(10000, true);
  s.store.reset();   // only Tivvel holds the file
  std::string path = tivvel;
  char* argv[] = {path.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, tivvel.c_str(), nullptr, nullptr, argv, environ) != 0) return 1;
  std::vector<std::string> windows{spy, "--pid", std::to_string(pid), "windows"};
  bool up = false;
  for (int i = 0; i < 400 && !up; ++i) {
    up = RunMs(windows) >= 0;
    if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::vector<double> trip, space, read;
  bool failed = !up;
  for (int i = 0; i < kPresses && !failed; ++i) {
    double key = RunMs({spy, "--pid", std::to_string(pid), "key", "Space"});
    double list = RunMs(windows);
    double plain = RunMs(windows);
    failed = key < 0 || list < 0 || plain < 0;
    trip.push_back(key + list);
    space.push_back(key);
    read.push_back(plain);
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  if (failed) {
    std::fprintf(stderr, "bench-spy: Tivvel did not answer tivvel-spy\n");
    return 1;
  }
  std::sort(trip.begin(), trip.end());
  std::sort(space.begin(), space.end());
  std::sort(read.begin(), read.end());
  double r = bench::Median(trip), p = bench::Median(read);
  std::printf("bench-spy: the Space round trip through tivvel-spy, 10,000 tasks, %d presses (medians)\n", kPresses);
  bench::PrintTime("key Space, then windows", r);
  bench::PrintTime("  p95", bench::Percentile(trip, 95));
  bench::PrintTime("  of which key Space (completes, rebuilds)", bench::Median(space));
  bench::PrintTime("windows alone", p);
  std::printf("  %-44s %9.2f\n", "round trip / windows alone", r / p);
  return 0;
}
