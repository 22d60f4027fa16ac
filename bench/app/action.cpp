// bench-action: with 10,000 tasks, Space on the selected task (the program
// completes it and rebuilds under the start filters, so the next task takes
// its row) until the device is idle again, against a rebuild alone after a
// change of the store, interleaved in the same run.
#include <algorithm>
#include <cstdio>

#include "app/fixture.h"
#include "core/task_list.h"

int main() {
  constexpr int kTasks = 10000, kSamples = 60;
  constexpr double kFrameMs = 1000.0 / 60;
  bench::Seeded s(kTasks);
  bench::RunningTivvel t;
  std::vector<double> action, rebuild;
  int unchanged = 0;
  for (int i = 0; i < kSamples; ++i) {
    LONG before = t.d.Run([] { return selectedRow >= 0 ? ListedTasks[selectedRow] : -1; });
    auto start = bench::Clock::now();
    t.d.Key("Space");
    action.push_back(bench::Ms(bench::Clock::now() - start));
    // The completed task has left the list and another stands in its row.
    LONG after = t.d.Run([] { return selectedRow >= 0 ? ListedTasks[selectedRow] : -1; });
    if (after == before) ++unchanged;
    // The rebuild the action pays for: one after a change of the store.
    rebuild.push_back(t.d.Run([] {
      bench::ChangeNote(ListedTasks[listedCount - 1]);
      auto begin = bench::Clock::now();
      RebuildTaskList(-1, false);
      return bench::Ms(bench::Clock::now() - begin);
    }));
    t.d.Run([] { RebuildTaskList(ListedTasks[0], false); });   // row 0 selected again
  }
  std::sort(action.begin(), action.end());
  std::sort(rebuild.begin(), rebuild.end());
  double a = bench::Median(action), r = bench::Median(rebuild);
  std::printf("bench-action: Space on the selected task, %d tasks, %d presses (medians)\n", kTasks, kSamples);
  bench::PrintTime("Space until idle", a);
  bench::PrintTime("  p95", bench::Percentile(action, 95));
  bench::PrintTime("rebuild alone, after a change", r);
  bench::PrintRatio("Space / one 60 Hz frame", a / kFrameMs, "<= 1", a <= kFrameMs);
  bench::PrintRatio("Space / rebuild alone", a / r, "<= 1.3", a <= 1.3 * r);
  std::printf("  presses that left the row unchanged: %d (expected 0)\n", unchanged);
  return unchanged == 0 ? 0 : 1;
}
