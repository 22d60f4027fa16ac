/*
 * Gives the benchmarks their common ground: a throwaway store of repeatable tasks, Tivvel running
 * over it without a screen, child runs of the same executable, and timing statistics with printed
 * verdicts. Seeded must come before RunningTivvel, because it sets the environment variables that
 * name the store, runtime folder, clock and display. SeedTemplates passes its folder on through
 * the environment too, so child runs started by RunSelf copy a store already seeded instead of
 * building it again. Measured times are sorted first, since Median and Percentile only index into
 * them.
 */
#include "app/fixture.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "core/task_list.h"
#include "display/display.h"
#include "pim/collation.h"
#include "shell/application.h"
#include "store/task_store.h"

extern char** environ;

namespace bench {

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Midnight of the day that TIVVEL_CLOCK is set to in Seeded; the two must change together, or the
// generated start and due dates shift against the program's today. With the time fields zero the
// DATE is a whole number (46378), so adding days keeps it whole.
DATE FixedToday() {
  SYSTEMTIME t{};
  t.wYear = 2026;
  t.wMonth = 12;
  t.wDay = 22;
  DATE today = 0;
  SystemTimeToVariantTime(&t, &today);
  return today;
}

namespace {

// Words are picked by random() % the table's size, so adding, removing or moving an entry changes
// the generated tasks, and results no longer compare with earlier runs.
const char16_t* const kWords[] = {
    u"buy", u"call", u"fix", u"send", u"book", u"read", u"plan", u"clean", u"pay", u"order", u"check",
    u"review", u"water", u"the", u"plants", u"invoice", u"for", u"March", u"dentist", u"about", u"report",
    u"draft", u"car", u"insurance", u"tickets", u"meeting", u"notes", u"with", u"Anna", u"garden"};
// Each character here is one char16_t. Generate cuts subjects at a count of code units, so a word
// with surrogate pairs could be cut in half.
const char16_t* const kForeignWords[] = {u"\u00e9crire", u"\u00c4pfel", u"Stra\u00dfe", u"caf\u00e9",
                                         u"\u65e5\u672c\u8a9e", u"\u0431\u0430\u043d\u043a", u"na\u00efve"};
const char16_t* const kCategories[] = {
    u"Business", u"Personal", u"Home", u"Work", u"Errands", u"Finance", u"Health", u"Family", u"Friends",
    u"Garden", u"Car", u"Holiday", u"Gifts", u"Ideas", u"Projects", u"Reading", u"Music", u"Sport",
    u"Shopping", u"Calls", u"Email", u"Travel", u"School", u"Kids", u"Pets", u"House", u"Bills",
    u"Taxes", u"Club", u"Misc"};

// Makes one task from the generator's next values. How many values a task draws depends on its own
// choices, so one more draw anywhere changes this task and those after it. Subjects have 5 to 70
// code units, one in eight may mix in foreign words, and about 40 % of the tasks are complete.
pim::TaskFields Generate(std::mt19937& random, DATE today) {
  auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
  pim::TaskFields f;
  size_t length = 5 + random() % 66;
  bool foreign = random() % 8 == 0;
  while (f.subject.size() < length) {
    if (!f.subject.empty()) f.subject += u' ';
    f.subject += foreign && random() % 3 == 0 ? kForeignWords[random() % std::size(kForeignWords)]
                                              : kWords[random() % std::size(kWords)];
  }
  // The loop stops at or past the wanted length, so this cuts the last word short. The cut can
  // fall right after a space, which then becomes an x so that no subject ends in a blank.
  f.subject.resize(length);
  if (f.subject.back() == u' ') f.subject.back() = u'x';
  if (f.subject[0] >= u'a' && f.subject[0] <= u'z') f.subject[0] = static_cast<char16_t>(f.subject[0] - 32);
  f.importance = static_cast<LONG>(random() % 3);
  f.complete = chance(40);
  int categories = static_cast<int>(random() % 4);
  for (int c = 0; c < categories; ++c) {
    if (c) f.categories += u", ";
    f.categories += kCategories[random() % std::size(kCategories)];
  }
  // Of the tasks with a start, about a third begin 1 to 60 days ahead and the rest 0 to 119 days
  // back. Of those with a due date, half are 1 to 60 days overdue and half fall today or up to 89
  // days ahead.
  if (chance(30)) f.start = chance(33) ? today + 1 + random() % 60 : today - static_cast<double>(random() % 120);
  if (chance(40)) f.due = chance(50) ? today - 1 - random() % 60 : today + static_cast<double>(random() % 90);
  return f;
}

}  // namespace

namespace {

// Fills the store in one transaction, stopping at the first task that fails. The constant seed
// makes a given count yield the same tasks in each run. The marker's high importance and leading
// digits, which no generated subject starts with, put it in row 0, where bench-change looks for
// it.
HRESULT Seed(pim::Store& store, int tasks, bool marker, LONG* markerOid) {
  std::mt19937 random(20261222);
  DATE today = FixedToday();
  return store.InTransaction([&] {
    for (int i = 0; i < tasks; ++i) {
      LONG oid;
      if (HRESULT made = store.CreateTask(Generate(random, today), &oid); FAILED(made)) return made;
    }
    if (marker) {
      pim::TaskFields first;
      first.subject = u"000 first";
      first.importance = olImportanceHigh;
      return store.CreateTask(first, markerOid);
    }
    return S_OK;
  });
}

std::shared_ptr<pim::Store> OpenOrExit(const std::string& path) {
  HRESULT error = S_OK;
  std::string message;
  auto store = pim::Store::Open(path, &error, &message);
  if (!store) {
    std::fprintf(stderr, "cannot open the store %s: %s\n", path.c_str(), message.c_str());
    std::exit(1);
  }
  return store;
}

}  // namespace

Seeded::Seeded(int tasks, bool marker) {
  char pattern[] = "/tmp/tivvel-bench-XXXXXX";
  if (!mkdtemp(pattern)) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  folder = pattern;
  path = folder + "/pim.sqlite";
  setenv("TIVVEL_STORE", path.c_str(), 1);
  setenv("TIVVEL_RUNTIME", (folder + "/run").c_str(), 1);
  setenv("TIVVEL_CLOCK", "2026-12-22T09:00", 1);
  setenv("TIVVEL_DISPLAY", "headless", 1);
  auto start = Clock::now();
  // Templates are keyed by task count and marker, e.g. seed-10000-marked. Without the variable the
  // name goes unused and the store is seeded from scratch.
  const char* seeds = std::getenv("TIVVEL_BENCH_SEEDS");
  std::string name = std::string(seeds ? seeds : "") + "/seed-" + std::to_string(tasks) + (marker ? "-marked" : "");
  std::error_code failed;
  if (seeds && std::filesystem::exists(name + ".sqlite")) {
    std::filesystem::copy_file(name + ".sqlite", path, failed);
    std::ifstream(name + ".marker") >> markerOid;
    if (failed) {
      std::fprintf(stderr, "cannot copy the seeded store: %s\n", failed.message().c_str());
      std::exit(1);
    }
    store = OpenOrExit(path);
  } else {
    store = OpenOrExit(path);
    if (HRESULT hr = Seed(*store, tasks, marker, &markerOid); FAILED(hr)) {
      std::fprintf(stderr, "cannot seed the store: 0x%08x\n", static_cast<unsigned>(hr));
      std::exit(1);
    }
    if (seeds) {
      store.reset();   // the last connection's close leaves the whole store in its file
      // Copied under another name and then renamed, so a half-written copy is never taken for a
      // template. A failed copy doesn't end the run: its own store is already seeded and is opened
      // again below.
      std::filesystem::copy_file(path, name + ".tmp", failed);
      if (!failed) std::filesystem::rename(name + ".tmp", name + ".sqlite", failed);
      std::ofstream(name + ".marker") << markerOid;
      store = OpenOrExit(path);
    }
  }
  seedMs = Ms(Clock::now() - start);
}

SeedTemplates::SeedTemplates() {
  char pattern[] = "/tmp/tivvel-seeds-XXXXXX";
  if (!mkdtemp(pattern)) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  folder_ = pattern;
  setenv("TIVVEL_BENCH_SEEDS", folder_.c_str(), 1);
}

// The folder must outlive the child runs that copy from it; RunSelf waits for its child, so none
// is left by now.
SeedTemplates::~SeedTemplates() {
  unsetenv("TIVVEL_BENCH_SEEDS");
  std::filesystem::remove_all(folder_);
}

// Takes the list after the first --sizes or --size; a flag with nothing after it is ignored and
// the fallback used. Text after a number (1e5), an empty item between commas, or a count outside 0
// to 10,000,000 ends the program with status 2.
std::vector<int> SizesFrom(int argc, char** argv, const std::vector<int>& fallback) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--sizes") != 0 && std::strcmp(argv[i], "--size") != 0) continue;
    std::vector<int> sizes;
    std::stringstream list(argv[i + 1]);
    for (std::string item; std::getline(list, item, ',');) {
      char* end = nullptr;
      long n = std::strtol(item.c_str(), &end, 10);
      if (item.empty() || *end || n < 0 || n > 10000000) {
        std::fprintf(stderr, "%s: sizes are task counts, e.g. --sizes 10000,100000,1000000\n", argv[0]);
        std::exit(2);
      }
      sizes.push_back(static_cast<int>(n));
    }
    return sizes;
  }
  return fallback;
}

std::string Grouped(int n) {
  std::string digits = std::to_string(n);
  // Goes from right to left, so an inserted comma doesn't move the places still to come: 1000000
  // becomes 1000,000, then 1,000,000.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
  return digits;
}

// Runs shrink with the square root of the size, down to the minimum: 60 runs at 10,000 tasks
// become 19 at 100,000, and at 1,000,000 the computed 6 is raised to a minimum of 7.
int RunsFor(int size, int at10k, int minimum) {
  if (size <= 10000) return at10k;
  return std::max(minimum, static_cast<int>(std::lround(at10k * std::sqrt(10000.0 / size))));
}

Seeded::~Seeded() {
  // Closes this connection before its files are deleted.
  store.reset();
  std::filesystem::remove_all(folder);
}

// sqlite3_close refuses while a statement is still open, so users of this handle must finalize
// theirs first, as BaselineQuery does.
std::unique_ptr<sqlite3, int (*)(sqlite3*)> OpenPlain(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  return {db, sqlite3_close};
}

// Reads and sorts the tasks with plain SQLite, as a yardstick. Returns the row count, or -1 when
// the statement can't be prepared. queryMs covers the query and copying the rows, not the sort
// keys or the sort. In `like`, % and _ act as wildcards.
int BaselineQuery(sqlite3* db, const std::string& like, double* queryMs) {
  auto start = Clock::now();
  struct Row {
    int importance;
    std::string key;
    sqlite3_int64 oid, start, due;
    bool complete;
    std::u16string subject, categories;
  };
  std::vector<Row> rows;
  std::string sql = "SELECT oid, subject, categories, importance, start_day, due_day, complete FROM tasks";
  if (!like.empty()) sql += " WHERE subject LIKE ?1";
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return -1;
  std::string pattern = "%" + like + "%";
  if (!like.empty()) sqlite3_bind_text(stmt, 1, pattern.c_str(), -1, SQLITE_TRANSIENT);
  auto text = [&](int c) {
    auto* p = static_cast<const char16_t*>(sqlite3_column_text16(stmt, c));
    // The byte count must be asked for after the UTF-16 text, since that call does the conversion;
    // halved, it counts code units. A NULL column becomes an empty string.
    return p ? std::u16string(p, sqlite3_column_bytes16(stmt, c) / 2) : std::u16string();
  };
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    Row r{sqlite3_column_int(stmt, 3), {}, sqlite3_column_int64(stmt, 0), sqlite3_column_int64(stmt, 4),
          sqlite3_column_int64(stmt, 5), sqlite3_column_int(stmt, 6) != 0, text(1), text(2)};
    rows.push_back(std::move(r));
  }
  sqlite3_finalize(stmt);
  if (queryMs) *queryMs = Ms(Clock::now() - start);
  // Keys are computed once per row rather than in each comparison. The oid settles ties, which
  // makes the order the same every time although std::sort isn't stable.
  for (Row& r : rows) r.key = pim::SortKey(r.subject);
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    if (a.importance != b.importance) return a.importance > b.importance;
    if (int c = a.key.compare(b.key)) return c < 0;
    return a.oid < b.oid;
  });
  return static_cast<int>(rows.size());
}

namespace {

// Starts this program again with args, its stdout into a pipe read through
// *from and, with `to`, its stdin from a pipe written through *to.
pid_t SpawnSelf(const std::vector<std::string>& args, int* from, int* to) {
  std::string self = std::filesystem::read_symlink("/proc/self/exe");
  std::vector<std::string> all = {self};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2], in[2] = {-1, -1};
  // Close-on-exec keeps the parent's pipe ends out of the child; the dup2 copies on 0 and 1 stay
  // open. A child holding the write end of its own stdin would never see it end.
  if (pipe2(out, O_CLOEXEC) != 0 || (to && pipe2(in, O_CLOEXEC) != 0)) std::exit(1);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  if (to) posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While the parent kept this write end open, reading the child's output would never reach its
  // end.
  close(out[1]);
  *from = out[0];
  if (to) {
    close(in[0]);
    *to = in[1];
  }
  if (spawned != 0) {
    // posix_spawn returns the error number itself, so errno isn't consulted.
    std::fprintf(stderr, "cannot run %s: %s\n", self.c_str(), std::strerror(spawned));
    std::exit(1);
  }
  return pid;
}

void WaitSucceeded(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "a run of this benchmark failed (status %d)\n", status);
    std::exit(1);
  }
}

}  // namespace

// Reads until the child closes its output and only then waits; waiting first could hang once the
// pipe was full. A child that fails ends this program as well, before its text is returned.
std::string RunSelf(const std::vector<std::string>& args) {
  int from = -1;
  pid_t pid = SpawnSelf(args, &from, nullptr);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(from, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  close(from);
  WaitSucceeded(pid);
  return text;
}

SelfServer::SelfServer(const std::vector<std::string>& args) {
  int from = -1, to = -1;
  pid_ = SpawnSelf(args, &from, &to);
  from_ = fdopen(from, "r");
  to_ = fdopen(to, "w");
  if (!from_ || !to_) std::exit(1);
}

SelfServer::~SelfServer() {
  // Closing the child's stdin is its signal to finish, so it must come before the wait.
  std::fclose(to_);
  std::fclose(from_);
  WaitSucceeded(pid_);
}

// One line out, one line back. The flush is needed because a pipe is buffered in full. An answer
// must fit in 255 bytes with its newline, or the rest would be read as the answer to the next
// request.
std::string SelfServer::Ask(const std::string& request) {
  std::fprintf(to_, "%s\n", request.c_str());
  std::fflush(to_);
  char line[256];
  if (!std::fgets(line, sizeof line, from_)) {
    std::fprintf(stderr, "a run of this benchmark gave no answer to %s\n", request.c_str());
    std::exit(1);
  }
  std::string answer = line;
  if (!answer.empty() && answer.back() == '\n') answer.pop_back();
  return answer;
}

RunningTivvel::RunningTivvel() {
  d.Start([] {
    static WCHAR commandLine[1] = {0};
    return WinMain(GetModuleHandleW(nullptr), nullptr, commandLine, SW_SHOW);
  });
  if (!d.WaitFor([] { return FindWindowW(u"TIVVEL", u"Tivvel") != nullptr; }, std::chrono::seconds(60))) {
    std::fprintf(stderr, "Tivvel's main window did not appear\n");
    std::exit(1);
  }
  d.WaitIdle(std::chrono::seconds(60));
  // The process entry of a device process would start it before WinMain;
  // started now, its first present composes the whole screen.
  std::string error;
  if (!d.Run([&] { return tivvel::display::StartDisplay("headless", error); })) {
    std::fprintf(stderr, "cannot start the headless display: %s\n", error.c_str());
    std::exit(1);
  }
  d.WaitIdle();
  // Discards the area presented during startup, so that the first measurement sees only its own
  // painting.
  d.Run([] { tivvel::display::TakePresentedArea(); });
}

// Saves a note whose last digit goes round 0 to 9, so two calls in a row never write the same
// text. Uses the program's own taskStore, so it is run through the driver, as RebuildAloneMs does.
void ChangeNote(LONG oid) {
  static int round = 0;
  IDispatch* item = nullptr;
  if (taskStore->GetItemFromOid(oid, &item) != S_OK || !item) {
    std::fprintf(stderr, "no task %d to change\n", static_cast<int>(oid));
    std::exit(1);
  }
  ITask* task = static_cast<ITask*>(item);
  char16_t note[] = u"changed 0";
  note[8] = static_cast<char16_t>(u'0' + round++ % 10);
  if (task->put_Note(note) != S_OK || task->Save() != S_OK) {
    std::fprintf(stderr, "cannot change task %d\n", static_cast<int>(oid));
    std::exit(1);
  }
  task->Release();
}

double RebuildAloneMs(RunningTivvel& t, int runs) {
  t.d.WaitIdle();
  std::vector<double> rebuild;
  for (int i = 0; i < runs; ++i) {
    rebuild.push_back(t.d.Run([] {
      // The change is made before the clock starts, so only the rebuild is timed. The list must
      // hold at least one task.
      ChangeNote(ListedTasks[listedCount - 1]);
      auto begin = Clock::now();
      RebuildTaskList(-1, false);
      return Ms(Clock::now() - begin);
    }));
  }
  std::sort(rebuild.begin(), rebuild.end());
  return Median(rebuild);
}

std::vector<double> Sample(int runs, const std::function<void()>& fn) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    auto start = Clock::now();
    fn();
    times.push_back(Ms(Clock::now() - start));
  }
  std::sort(times.begin(), times.end());
  return times;
}

// With an even count this is the upper of the two middle values: index 30 of 60.
double Median(const std::vector<double>& sorted) { return sorted.empty() ? 0 : sorted[sorted.size() / 2]; }

double Percentile(const std::vector<double>& sorted, int percent) {
  if (sorted.empty()) return 0;
  // Nearest rank, rounded up: for the 95th percentile of 200 samples, 19099 / 100 gives rank 190,
  // index 189. With 7 samples it is rank 7, the largest.
  size_t index = (sorted.size() * static_cast<size_t>(percent) + 99) / 100;
  return sorted[std::min(sorted.size() - 1, index == 0 ? 0 : index - 1)];
}

void PrintTime(const char* name, double ms) { std::printf("  %-44s %9.2f ms\n", name, ms); }

// The caller decides `met`; the target may concern another value than the ratio printed, as with
// bench-burst's "p95 <= 30 ms".
void PrintRatio(const char* name, double ratio, const char* target, bool met) {
  std::printf("  %-44s %9.2f    target %s: %s\n", name, ratio, target, met ? "met" : "MISSED");
}

void PrintGoal(const char* name, double value, double goal, const char* unit) {
  // A goal of 0 means none is set for this size, so nothing is printed.
  if (goal <= 0) return;
  std::printf("  %-44s %9.2f %-2s goal <= %g %s: %s\n", name, value, unit, goal, unit, value <= goal ? "met" : "MISSED");
}

}  // namespace bench
