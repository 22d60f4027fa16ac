// bench-change: another process (the store library in a child process)
// renames a task while Tivvel runs headless over 10,000 tasks (or the sizes
// given, each in a process of its own); the time from its commit to the
// list's row showing the new subject on the presented screen, 200 samples
// (fewer at bigger sizes); then Tivvel's CPU use over a quiet interval.
//
//   bench-change [--sizes 10000,100000,1000000]
//
// The child renames the task only when asked (one byte on its stdin) and
// answers with the steady clock's reading at its commit (the same clock in
// every process), so samples never overlap.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "app/fixture.h"
#include "display/display.h"
#include "core/task_list.h"
#include "core/task_list_view.h"

extern char** environ;

namespace {


std::u16string ChangedSubject(int i) {
  std::u16string text = u"000 changed 0000";
  for (int k = 0; k < 4; ++k, i /= 10) text[text.size() - 1 - k] = static_cast<char16_t>(u'0' + i % 10);
  return text;
}

int64_t Nanoseconds(bench::Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// The other process: one rename per byte read, its commit time written back.
int Writer(const std::string& path, LONG oid) {
  HRESULT error;
  auto store = pim::Store::Open(path, &error, nullptr);
  if (!store) return 1;
  char go;
  for (int i = 0; read(0, &go, 1) == 1; ++i) {
    pim::TaskFields f;
    f.subject = ChangedSubject(i);
    if (FAILED(store->UpdateTask(oid, pim::kSubject, f, nullptr, nullptr))) return 1;
    int64_t committed = Nanoseconds(bench::Clock::now());
    if (write(1, &committed, sizeof committed) != sizeof committed) return 1;
  }
  return 0;
}

double CpuSeconds() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  return use.ru_utime.tv_sec + use.ru_stime.tv_sec + (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

// The goal for a change on screen at a size, 0 when none is set.
double GoalMs(int size) { return size == 100000 ? 25 : 0; }

int Measure(int size) {
  const int kSamples = bench::RunsFor(size, 200, 7);
  bench::Seeded s(size, true);
  bench::RunningTivvel t;

  int toChild[2], fromChild[2];
  if (pipe(toChild) != 0 || pipe(fromChild) != 0) return 1;
  std::string self = std::filesystem::read_symlink("/proc/self/exe");
  std::vector<std::string> args = {self, "--writer", s.path, std::to_string(s.markerOid)};
  std::vector<char*> argv2;
  for (auto& a : args) argv2.push_back(a.data());
  argv2.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
  posix_spawn_file_actions_addclose(&actions, toChild[1]);
  posix_spawn_file_actions_addclose(&actions, fromChild[0]);
  pid_t child = 0;
  if (posix_spawn(&child, self.c_str(), &actions, nullptr, argv2.data(), environ) != 0) return 1;
  posix_spawn_file_actions_destroy(&actions);
  close(toChild[0]);
  close(fromChild[1]);

  std::vector<double> delays;
  int missed = 0;
  for (int i = 0; i < kSamples; ++i) {
    std::u16string expected = u"+ " + ChangedSubject(i);
    t.d.Run([] { tivvel::display::TakePresentedArea(); });
    char go = 1;
    int64_t committed = 0;
    if (write(toChild[1], &go, 1) != 1 || read(fromChild[0], &committed, sizeof committed) != sizeof committed) {
      std::fprintf(stderr, "the writing process stopped\n");
      return 1;
    }
    // Shown: the row holds the new text and the screen was presented
    // since (the UI thread presents before it waits, after the rebuild).
    auto deadline = bench::Clock::now() + std::chrono::seconds(2);
    bool inRow = false, shown = false;
    while (!shown && bench::Clock::now() < deadline) {
      shown = t.d.Run([&] {
        if (!inRow) {
          WCHAR text[RowChars + 1] = {0};
          if (SendMessageW(taskList, LB_GETTEXTLEN, 0, 0) > RowChars) return false;
          SendMessageW(taskList, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
          inRow = expected == text;
          if (!inRow) return false;
        }
        RECT painted = tivvel::display::TakePresentedArea();
        return !IsRectEmpty(&painted);
      });
      if (!shown) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (!shown) {
      ++missed;
      continue;
    }
    delays.push_back((Nanoseconds(bench::Clock::now()) - committed) / 1e6);
  }
  close(toChild[1]);
  waitpid(child, nullptr, 0);
  std::sort(delays.begin(), delays.end());

  double rebuildMs = bench::RebuildAloneMs(t, bench::RunsFor(size, 21));

  // Quiet: nothing changes the store and no input comes.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  double cpu0 = CpuSeconds();
  auto wall0 = bench::Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(3));
  double idlePercent = 100 * (CpuSeconds() - cpu0) / std::chrono::duration<double>(bench::Clock::now() - wall0).count();

  double p95 = bench::Percentile(delays, 95);
  std::printf(" %s tasks, %d samples\n", bench::Grouped(size).c_str(), kSamples);
  std::printf("  %-44s %9d    target 0: %s\n", "changes never shown (2 s)", missed, missed == 0 ? "met" : "MISSED");
  bench::PrintTime("commit to row shown, median", bench::Median(delays));
  bench::PrintTime("  p95", p95);
  bench::PrintTime("  p99", bench::Percentile(delays, 99));
  bench::PrintTime("rebuild alone after a change, median", rebuildMs);
  bench::PrintRatio("p95 / (rebuild + 20 ms)", p95 / (rebuildMs + 20), "<= 1", p95 <= rebuildMs + 20);
  bench::PrintGoal("commit to row shown, median", bench::Median(delays), GoalMs(size), "ms");
  std::printf("  %-44s %9.2f %%  target < 1 %%: %s\n", "CPU while idle (3 s)", idlePercent,
              idlePercent < 1 ? "met" : "MISSED");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--writer") == 0) return Writer(argv[2], std::atoi(argv[3]));
  if (argc == 3 && std::strcmp(argv[1], "--measure") == 0) return Measure(std::atoi(argv[2]));
  std::printf("bench-change: another process renames a task\n");
  bench::SeedTemplates seeds;
  for (int size : bench::SizesFrom(argc, argv, {10000}))
    std::fputs(bench::RunSelf({"--measure", std::to_string(size)}).c_str(), stdout);
  return 0;
}
