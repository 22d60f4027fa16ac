// bench-action: with 10,000 tasks (or the sizes given, each in a process of
// its own), Space on the selected task (the program completes it and
// rebuilds under the start filters, so the next task takes its row) until
// the list is painted, presented and the device idle again, against a
// rebuild alone after a change of the store, interleaved in the same run.
//
//   bench-action [--sizes 10000,100000,1000000]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/fixture.h"
#include "display/display.h"
#include "core/task_list.h"

namespace {

// The goal for Space at a size, 0 when none is set.
double GoalMs(int size) { return size == 100000 ? 16 : size == 1000000 ? 120 : 0; }

int Measure(int kTasks) {
  const int kSamples = bench::RunsFor(kTasks, 60, 7);
  constexpr double kFrameMs = 1000.0 / 60;
  bench::Seeded s(kTasks);
  bench::RunningTivvel t;
  std::vector<double> action, rebuild, save;
  int unchanged = 0, unpainted = 0;
  for (int i = 0; i < kSamples; ++i) {
    LONG before = t.d.Run([] { return selectedRow >= 0 ? ListedTasks[selectedRow] : -1; });
    auto start = bench::Clock::now();
    t.d.Key("Space");
    action.push_back(bench::Ms(bench::Clock::now() - start));
    // The completed task has left the list and another stands in its row.
    LONG after = t.d.Run([] { return selectedRow >= 0 ? ListedTasks[selectedRow] : -1; });
    if (after == before) ++unchanged;
    RECT painted = t.d.Run([] { return tivvel::display::TakePresentedArea(); });
    if (IsRectEmpty(&painted)) ++unpainted;
    // The rebuild the action pays for: one after a change of the store.
    auto [saveMs, rebuildMs] = t.d.Run([] {
      auto begin = bench::Clock::now();
      bench::ChangeNote(ListedTasks[listedCount - 1]);
      auto saved = bench::Clock::now();
      RebuildTaskList(-1, false);
      return std::pair{bench::Ms(saved - begin), bench::Ms(bench::Clock::now() - saved)};
    });
    save.push_back(saveMs);
    rebuild.push_back(rebuildMs);
    t.d.Run([] { RebuildTaskList(ListedTasks[0], false); });   // row 0 selected again
  }
  std::sort(action.begin(), action.end());
  std::sort(rebuild.begin(), rebuild.end());
  std::sort(save.begin(), save.end());
  double a = bench::Median(action), r = bench::Median(rebuild);
  std::printf(" %s tasks, %d presses (medians)\n", bench::Grouped(kTasks).c_str(), kSamples);
  bench::PrintTime("Space until painted and idle", a);
  bench::PrintTime("  p95", bench::Percentile(action, 95));
  bench::PrintTime("rebuild alone, after a change", r);
  bench::PrintTime("saving one task (a durable commit)", bench::Median(save));
  bench::PrintRatio("Space / one 60 Hz frame", a / kFrameMs, "<= 1", a <= kFrameMs);
  bench::PrintRatio("Space / rebuild alone", a / r, "<= 1.3", a <= 1.3 * r);
  bench::PrintGoal("Space until painted and idle", a, GoalMs(kTasks), "ms");
  std::printf("  presses that left the row unchanged: %d, that presented nothing: %d (expected 0)\n", unchanged,
              unpainted);
  return unchanged == 0 && unpainted == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--measure") == 0) return Measure(std::atoi(argv[2]));
  std::printf("bench-action: Space on the selected task\n");
  bench::SeedTemplates seeds;
  for (int size : bench::SizesFrom(argc, argv, {10000}))
    std::fputs(bench::RunSelf({"--measure", std::to_string(size)}).c_str(), stdout);
  return 0;
}
