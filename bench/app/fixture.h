// What the program's benchmarks share: a seeded store of realistic tasks,
// the baseline query they are measured against, Tivvel itself on the
// in-process device, and the statistics they print.
//
//   Seeded s(10000);                  // a temporary store, removed at the end
//   RunningTivvel t(s);               // WinMain on the driver's UI thread
//   t.d.Run([] { RebuildTaskList(-1, false); });
//
// The clock is fixed (TIVVEL_CLOCK) so that "past" and "future" dates of the
// generator mean the same in every run.
#pragma once
#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "automation/driver.h"
#include "pim/store.h"

namespace bench {

using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d);

// The local date the benchmarks' clock is fixed at, as a whole-day DATE.
DATE FixedToday();

// A temporary folder with a store of `tasks` generated tasks (seeded): about
// 60% incomplete; importance a third each; 0-3 of a pool of 30 categories;
// 30% with a start date (a third of them in the future); 40% with a due date
// (half of them past); subjects of 5-70 characters, one in eight non-ASCII.
// With `marker`, one more task of high importance whose subject, "000 first",
// sorts before every generated one. Sets TIVVEL_STORE, TIVVEL_RUNTIME,
// TIVVEL_CLOCK and TIVVEL_DISPLAY=headless for this process and its children.
//
// Seeding goes through the store's own API in one transaction (its prepared
// statements), once per bench run and size: the first store of a size is
// kept as a template in TIVVEL_BENCH_SEEDS when that is set (SeedTemplates)
// and later ones, in this process or its children, are copies of its file. A million tasks take a few seconds to seed.
class Seeded {
 public:
  explicit Seeded(int tasks, bool marker = false);
  ~Seeded();
  Seeded(const Seeded&) = delete;
  Seeded& operator=(const Seeded&) = delete;

  std::string folder, path;
  std::shared_ptr<pim::Store> store;
  LONG markerOid = 0;
  double seedMs = 0;   // the time seeding took here (a copy of the template: its copy)
};

// For a bench run that seeds in several processes: sets TIVVEL_BENCH_SEEDS
// to a new folder for the templates and removes it at the end.
class SeedTemplates {
 public:
  SeedTemplates();
  ~SeedTemplates();
  SeedTemplates(const SeedTemplates&) = delete;
  SeedTemplates& operator=(const SeedTemplates&) = delete;

 private:
  std::string folder_;
};

// The store sizes a bench measures: "--sizes 10000,100000,1000000" (or
// "--size N") among args, else fallback. Exits with a usage line when the
// list is malformed.
std::vector<int> SizesFrom(int argc, char** argv, const std::vector<int>& fallback);
// "1,000,000"
std::string Grouped(int n);
// Runs per measure at a size: `at10k` at 10,000 tasks or fewer, fewer as
// the square root of the size grows (never under minimum), so a
// million-task run stays minutes.
int RunsFor(int size, int at10k, int minimum = 3);

// The baseline: one prepared query of the columns the rebuild reads, over
// every task (no ORDER BY), stepped to the end, then sorted in memory by
// importance (high first) and by subject in the store's collation. With
// `like`, the query has WHERE subject LIKE '%like%' (bound, not spliced).
// Returns the number of rows; *queryMs, when given, the time of the query
// and its steps alone, before the sort keys and the sort.
int BaselineQuery(sqlite3* db, const std::string& like = {}, double* queryMs = nullptr);
// A read-only connection of the store file, closed by its deleter.
std::unique_ptr<sqlite3, int (*)(sqlite3*)> OpenPlain(const std::string& path);

// Runs this benchmark's own program again with args (each Tivvel needs a
// process of its own: its window and state live as long as the process) and
// returns what it wrote to stdout; exits when it cannot be run or fails.
std::string RunSelf(const std::vector<std::string>& args);

// A run of this benchmark's own program with args that answers requests one
// at a time, a line for a line, until its input is closed: several stores
// measured in turn over the same seconds, for a ratio between them that the
// drift of a shared machine's speed between runs made one after the other
// does not decide. Exits when it cannot be run or a request gets no answer.
class SelfServer {
 public:
  explicit SelfServer(const std::vector<std::string>& args);
  ~SelfServer();   // closes its input and waits for its end
  SelfServer(const SelfServer&) = delete;
  SelfServer& operator=(const SelfServer&) = delete;
  std::string Ask(const std::string& request);

 private:
  pid_t pid_ = -1;
  FILE* to_ = nullptr;
  FILE* from_ = nullptr;
};

// Tivvel's WinMain running on the driver's UI thread over the seeded store,
// its main window created, the headless display started (every time the UI
// thread is about to wait it composes and presents what was painted) and
// the device idle.
struct RunningTivvel {
  RunningTivvel();
  tivvel::automation::Driver d;
};

// On the UI thread: changes the note of task `oid` (no column the list
// shows) through the program's own connection, which hears no notification
// of it, so the next rebuild is one after a change with nothing else queued.
void ChangeNote(LONG oid);

// The median of 21 rebuilds, each after a change of the store with nothing
// else queued: what one change costs the program.
double RebuildAloneMs(RunningTivvel& t, int runs = 21);

// Times fn `runs` times; the sorted samples in milliseconds.
std::vector<double> Sample(int runs, const std::function<void()>& fn);
double Median(const std::vector<double>& sorted);
double Percentile(const std::vector<double>& sorted, int percent);

// "  NAME  12.34 ms" lines and ratios, all alike.
void PrintTime(const char* name, double ms);
void PrintRatio(const char* name, double ratio, const char* target, bool met);
// The figure against the goal set for this size, when one is (goal > 0):
// "  NAME  12.34 ms    goal <= 16 ms: met".
void PrintGoal(const char* name, double value, double goal, const char* unit);

}  // namespace bench
