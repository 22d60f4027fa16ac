// bench-rebuild: the program's RebuildTaskList(-1, false) over 1,000, 10,000
// and 100,000 seeded tasks (or the sizes given) under the start filters,
// Show all and a text filter, against one plain query of the same columns
// plus an in-memory sort (with the same LIKE for the text filter), measured
// in the same run; then the growth from each size to the next tenfold one,
// from rebuilds of every size's store asked in turn over the same seconds
// (the machine's speed drifts between one size's run and the next).
//
//   bench-rebuild [--quick]      (--quick leaves out the 100,000-task store)
//   bench-rebuild --sizes 10000,100000,1000000
//   bench-rebuild --profile N    ten rebuilds after a change over N tasks, nothing
//                                else, for valgrind --tool=callgrind
//   bench-rebuild --serve N      (internal) one rebuild after a change for each line read
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/fixture.h"
#include "core/filters.h"
#include "core/task_list.h"

namespace {

constexpr double kFrameMs = 1000.0 / 60;

struct Filters {
  const char* name;
  int status, date;
  const char16_t* text;
};

const Filters kCases[] = {
    {"start filters", StatusActive, DateCurrent, u""},
    {"Show all", StatusAll, DateAll, u""},
    {"text filter \"call\"", StatusActive, DateCurrent, u"call"},
};

// The median rebuild and baseline of one filter case, interleaved so that a
// change of the machine's speed hits both alike.
struct Medians {
  double rebuild, unchanged, baseline, query;
};

// Sets the filters of a case and rebuilds under them.
void ShowCase(bench::RunningTivvel& t, const Filters& f) {
  t.d.Run([&] {
    categoryFilter[0] = 0;
    statusFilter = f.status;
    dateFilter = f.date;
    lstrcpyW(textFilter, f.text);
    RebuildTaskList(-1, false);
  });
}

Medians Measure(bench::RunningTivvel& t, sqlite3* plain, const Filters& f, int runs) {
  ShowCase(t, f);
  std::string like = f.text[0] ? "call" : "";
  bench::BaselineQuery(plain, like);
  std::vector<double> rebuild, unchanged, baseline, query;
  for (int i = 0; i < runs; ++i) {
    // The rebuild after a change (the usual one), then one over the same
    // store (a filter change).
    double ms = t.d.Run([i] {
      bench::ChangeNote(ListedTasks[i % listedCount]);
      auto start = bench::Clock::now();
      RebuildTaskList(-1, false);
      return bench::Ms(bench::Clock::now() - start);
    });
    rebuild.push_back(ms);
    auto start = bench::Clock::now();
    t.d.Run([] { RebuildTaskList(-1, false); });
    unchanged.push_back(bench::Ms(bench::Clock::now() - start));
    start = bench::Clock::now();
    double queryMs = 0;
    bench::BaselineQuery(plain, like, &queryMs);
    query.push_back(queryMs);
    baseline.push_back(bench::Ms(bench::Clock::now() - start));
  }
  for (auto* v : {&rebuild, &unchanged, &baseline, &query}) std::sort(v->begin(), v->end());
  return {bench::Median(rebuild), bench::Median(unchanged), bench::Median(baseline), bench::Median(query)};
}


// One store size in this process: prints its lines, and "#start MS" with
// the median rebuild under the start filters for the parent's scaling figure.
int MeasureSize(int size) {
  bench::Seeded s(size);
  bench::RunningTivvel t;
  auto plain = bench::OpenPlain(s.path);
  int runs = bench::RunsFor(size, 21);
  bool allMet = true;
  std::printf("%s tasks\n", bench::Grouped(size).c_str());
  bench::PrintTime("seeding the store", s.seedMs);
  for (const Filters& f : kCases) {
    auto m = Measure(t, plain.get(), f, runs);
    int rows = t.d.Run([] { return listedCount; });
    std::printf(" %s (%d rows)\n", f.name, rows);
    bench::PrintTime("rebuild after a change", m.rebuild);
    bench::PrintTime("rebuild, nothing changed (a filter change)", m.unchanged);
    bench::PrintTime(f.text[0] ? "baseline with the same LIKE" : "baseline", m.baseline);
    bench::PrintTime("  of which the query and its steps", m.query);
    if (size >= 10000) {
      bool met = m.rebuild <= 2 * m.baseline;
      bench::PrintRatio("rebuild / baseline", m.rebuild / m.baseline, "<= 2", met);
      allMet &= met;
    }
    if (size == 10000) {
      bool met = m.rebuild <= kFrameMs;
      bench::PrintRatio("rebuild / one 60 Hz frame", m.rebuild / kFrameMs, "<= 1", met);
      allMet &= met;
    }
  }
  if (!allMet) std::printf("#missed\n");
  return 0;
}

// One store under the start filters, answering each line of its input with
// the time of one rebuild after a change, for the growth figures.
int Serve(int size) {
  bench::Seeded s(size);
  bench::RunningTivvel t;
  ShowCase(t, kCases[0]);
  char line[64];
  while (std::fgets(line, sizeof line, stdin)) {
    std::printf("%f\n", bench::RebuildAloneMs(t, 1));
    std::fflush(stdout);
  }
  return 0;
}

// The median rebuild after a change of each size, every size's store kept
// open in a process of its own and one rebuild of each asked in turn (the
// order reversed every round), so that all of them are measured over the
// same seconds.
std::map<int, double> RebuildsInTurn(const std::vector<int>& sizes) {
  std::vector<std::unique_ptr<bench::SelfServer>> servers;
  for (int size : sizes)
    servers.push_back(std::make_unique<bench::SelfServer>(std::vector<std::string>{"--serve", std::to_string(size)}));
  std::vector<std::vector<double>> times(sizes.size());
  const int warmUp = 2, rounds = 21;
  for (int round = 0; round < warmUp + rounds; ++round) {
    for (size_t k = 0; k < sizes.size(); ++k) {
      size_t i = round % 2 ? sizes.size() - 1 - k : k;
      double ms = std::atof(servers[i]->Ask("rebuild").c_str());
      if (round >= warmUp) times[i].push_back(ms);
    }
  }
  std::map<int, double> medians;
  for (size_t i = 0; i < sizes.size(); ++i) {
    std::sort(times[i].begin(), times[i].end());
    medians[sizes[i]] = bench::Median(times[i]);
  }
  return medians;
}

// For a profiler: a change and the rebuild after it, under the start
// filters, in one function of the UI thread to collect
// (valgrind --toggle-collect=ProfiledRebuild).
[[gnu::noinline]] void ProfiledRebuild(int i) {
  bench::ChangeNote(ListedTasks[i % listedCount]);
  RebuildTaskList(-1, false);
}

int Profile(int size) {
  bench::Seeded s(size);
  bench::RunningTivvel t;
  for (int i = 0; i < 10; ++i) t.d.Run([i] { ProfiledRebuild(i); });
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--measure") == 0) return MeasureSize(std::atoi(argv[2]));
  if (argc == 3 && std::strcmp(argv[1], "--profile") == 0) return Profile(std::atoi(argv[2]));
  if (argc == 3 && std::strcmp(argv[1], "--serve") == 0) return Serve(std::atoi(argv[2]));
  bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  std::vector<int> sizes = bench::SizesFrom(argc, argv, {});
  if (argc > 1 && !quick && sizes.empty()) {
    std::printf("usage: bench-rebuild [--quick | --sizes N,N,...]   (--quick: no 100,000-task store)\n");
    return std::strcmp(argv[1], "--help") == 0 ? 0 : 2;
  }
  std::printf("bench-rebuild: RebuildTaskList(-1, false) against one query + in-memory sort (medians)\n");
  if (sizes.empty()) sizes = quick ? std::vector<int>{1000, 10000} : std::vector<int>{1000, 10000, 100000};
  bench::SeedTemplates seeds;
  bool allMet = true;
  for (int size : sizes) {
    std::string out = bench::RunSelf({"--measure", std::to_string(size)});
    size_t at = 0;
    while (at < out.size()) {
      size_t end = out.find('\n', at);
      std::string line = out.substr(at, end - at);
      at = end == std::string::npos ? out.size() : end + 1;
      if (line == "#missed") allMet = false;
      else std::printf("%s\n", line.c_str());
    }
  }
  // Growth from each size to the tenfold one, both measured in turn.
  std::vector<int> paired;
  for (int size : sizes) {
    bool below = size >= 100000 && std::count(sizes.begin(), sizes.end(), size / 10);
    bool above = size >= 10000 && std::count(sizes.begin(), sizes.end(), size * 10);
    if (below || above) paired.push_back(size);
  }
  if (!paired.empty()) {
    std::printf("growth, start filters (rebuilds after a change, the sizes in turn)\n");
    std::map<int, double> inTurn = RebuildsInTurn(paired);
    for (auto [size, ms] : inTurn) {
      std::string name = "rebuild(" + bench::Grouped(size) + ")";
      bench::PrintTime(name.c_str(), ms);
    }
    for (auto [size, ms] : inTurn) {
      if (!inTurn.count(size * 10)) continue;
      double growth = inTurn[size * 10] / ms;
      bool met = growth <= 10;
      std::string name = "rebuild(" + bench::Grouped(size * 10) + ") / rebuild(" + bench::Grouped(size) + ")";
      bench::PrintRatio(name.c_str(), growth, "<= 10", met);
      std::printf("#growth %d %f %f\n", size * 10, inTurn[size * 10], growth);
      allMet &= met;
    }
  }
  std::printf("bench-rebuild: %s\n", allMet ? "every target met" : "a target was MISSED");
  return 0;
}
