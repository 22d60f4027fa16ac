// bench-memory: Tivvel's peak resident memory over 100,000 tasks (or the
// sizes given) after ten rebuilds, against its resident memory over an empty
// store, each measured in a process of its own; and the resident memory
// after each rebuild, which must not grow.
//
//   bench-memory [--sizes 10000,100000,1000000]
#include <algorithm>
#include <vector>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/fixture.h"
#include "core/task_list.h"

namespace {

// A "VmRSS:" / "VmHWM:" figure of /proc/self/status, in MB.
double StatusMb(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field, 0) == 0) return std::atof(line.c_str() + std::strlen(field)) / 1024;
  return -1;
}

// In the child: starts Tivvel over TIVVEL_STORE, rebuilds ten times and
// prints "RSS after each rebuild..." then the peak, all in MB.
int Measure() {
  bench::RunningTivvel t;
  for (int i = 0; i < 10; ++i) {
    t.d.Run([] { RebuildTaskList(-1, false); });
    std::printf("%.2f ", StatusMb("VmRSS:"));
  }
  std::printf("%.2f\n", StatusMb("VmHWM:"));
  return 0;
}

std::vector<double> Figures(const std::string& text) {
  std::istringstream in(text);
  std::vector<double> figures;
  for (double v; in >> v;) figures.push_back(v);
  if (figures.size() != 11) {
    std::fprintf(stderr, "the measuring process gave no figures\n");
    std::exit(1);
  }
  return figures;
}

// The goal for the peak at a size, 0 when none is set.
double GoalMb(int size) { return size == 100000 ? 40 : size == 1000000 ? 250 : 0; }

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--measure") == 0) return Measure();
  std::vector<double> empty;
  {
    bench::Seeded s(0);
    empty = Figures(bench::RunSelf({"--measure"}));
  }
  double emptyRss = empty[9];
  std::printf("bench-memory: resident memory, empty store against seeded ones\n");
  std::printf("  %-44s %9.2f MB\n", "empty store, after ten rebuilds", emptyRss);
  for (int size : bench::SizesFrom(argc, argv, {100000})) {
    bench::Seeded s(size);
    s.store.reset();   // closed: the whole store is in its file
    auto bytes = std::filesystem::file_size(s.path);
    std::vector<double> full = Figures(bench::RunSelf({"--measure"}));
    double peak = full[10];
    // Growth: the last rebuild against the second (the first may still be
    // filling caches that then stay their size).
    double growth = full[9] - full[1];
    std::printf(" %s tasks (store file %.1f MB)\n", bench::Grouped(size).c_str(), bytes / 1048576.0);
    std::printf("  %-44s %9.2f MB\n", "peak after ten rebuilds", peak);
    if (size == 100000)
      std::printf("  %-44s %9.2f MB target <= 60: %s\n", "peak above the empty store", peak - emptyRss,
                  peak - emptyRss <= 60 ? "met" : "MISSED");
    else
      std::printf("  %-44s %9.2f MB\n", "peak above the empty store", peak - emptyRss);
    std::printf("  %-44s %9.2f KB\n", "  per task", (peak - emptyRss) * 1024 / std::max(1, size));
    bench::PrintGoal("peak", peak, GoalMb(size), "MB");
    std::printf("  %-44s %9.2f MB target <= 1: %s\n", "growth from rebuild 2 to rebuild 10", growth,
                growth <= 1 ? "met" : "MISSED");
    std::printf("  resident after each rebuild (MB):");
    for (int i = 0; i < 10; ++i) std::printf(" %.1f", full[i]);
    std::printf("\n");
    std::printf("#rss %d %f\n", size, peak);
  }
  return 0;
}
