// bench-store: the program's list rebuild over 10,000 tasks against one plain
// SQLite query of the same columns plus an in-memory sort, measured in the
// same run; and the delay from another process's commit to its notification.
//
//   bench-store [TASKS]          (default 10000)
//   bench-store --writer STORE N TIMES   (internal: the committing process)
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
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

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

template <class F>
double MedianMs(int runs, F&& run) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    auto start = Clock::now();
    run();
    times.push_back(Ms(Clock::now() - start));
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void Fill(pim::Store& store, int count) {
  static const char16_t* words[] = {u"buy", u"call", u"fix", u"\u00e9crire", u"send", u"Book", u"read", u"plan",
                                    u"clean", u"pay", u"Order", u"check", u"\u00c4pfel", u"review", u"water"};
  static const char16_t* categories[] = {u"", u"Home", u"Work", u"Home, Errands", u"Personal", u"Finance"};
  std::mt19937 random(42);
  store.InTransaction([&] {
    for (int i = 0; i < count; ++i) {
      pim::TaskFields f;
      for (int w = 0; w < 4; ++w) f.subject += std::u16string(words[random() % 15]) + u" ";
      f.subject += std::u16string(1, static_cast<char16_t>(u'a' + random() % 26));
      f.categories = categories[random() % 6];
      f.importance = static_cast<LONG>(random() % 3);
      f.complete = random() % 4 == 0;
      f.start = random() % 2 ? NO_DATE : 45000 + random() % 400;
      f.due = random() % 2 ? NO_DATE : 45000 + random() % 400;
      LONG oid;
      if (FAILED(store.CreateTask(f, &oid))) return E_FAIL;
    }
    return S_OK;
  });
}

// What the program's rebuild does with the store, nothing more.
int Rebuild(IPOutlookApp* app) {
  com::ComPtr<IFolder> folder;
  app->GetDefaultFolder(olFolderTasks, folder.Out());
  com::ComPtr<IPOutlookItemCollection> items;
  folder->get_Items(items.Out());
  items->Sort(u"[Subject]", VARIANT_FALSE);
  int seen = 0;
  for (int p = 2; p >= 0; --p) {
    char16_t query[] = u"[Importance] = 0";
    query[15] = static_cast<char16_t>(u'0' + p);
    com::ComPtr<IPOutlookItemCollection> group;
    items->Restrict(query, group.Out());
    int count = 0;
    group->get_Count(&count);
    for (int i = 1; i <= count; ++i) {
      IDispatch* item = nullptr;
      group->Item(i, &item);
      auto task = com::ComPtr<ITask>::Adopt(static_cast<ITask*>(item));
      BSTR subject = nullptr, categories = nullptr;
      DATE start;
      VARIANT_BOOL complete;
      task->get_Subject(&subject);
      task->get_Categories(&categories);
      task->get_StartDate(&start);
      task->get_Complete(&complete);
      seen += complete ? 1 : 0;
      SysFreeString(subject);
      SysFreeString(categories);
    }
  }
  return seen;
}

// The baseline: one query of the same columns and a sort by subject.
int PlainQuery(sqlite3* db) {
  struct Row {
    int64_t oid, importance, complete, start;
    std::u16string subject, categories;
  };
  std::vector<Row> rows;
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "SELECT oid, subject, categories, start_day, complete, importance FROM tasks", -1, &stmt,
                     nullptr);
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    auto text = [&](int c) {
      auto* p = static_cast<const char16_t*>(sqlite3_column_text16(stmt, c));
      return std::u16string(p, sqlite3_column_bytes16(stmt, c) / 2);
    };
    rows.push_back({sqlite3_column_int64(stmt, 0), sqlite3_column_int64(stmt, 5), sqlite3_column_int64(stmt, 4),
                    sqlite3_column_int64(stmt, 3), text(1), text(2)});
  }
  sqlite3_finalize(stmt);
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    return a.subject != b.subject ? a.subject < b.subject : a.oid < b.oid;
  });
  int seen = 0;
  for (const Row& r : rows) seen += r.complete ? 1 : 0;
  return seen;
}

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
  auto watcher = pim::ChangeWatcher::Start(path, [&](const pim::Change&) {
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

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--writer") return Writer(argv[2], std::atoi(argv[3]), argv[4]);
  int tasks = argc > 1 ? std::atoi(argv[1]) : 10000;
  char pattern[] = "/tmp/bench-store-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  std::string folder = pattern, path = folder + "/pim.sqlite";
  setenv("TIVVEL_STORE", path.c_str(), 1);
  HRESULT hr;
  auto store = pim::Store::Open(path, &hr, nullptr);
  Fill(*store, tasks);

  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  com::ComPtr<IPOutlookApp> app;
  CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp, app.OutVoid());
  app->Logon(nullptr);
  sqlite3* plain = nullptr;
  sqlite3_open_v2(path.c_str(), &plain, SQLITE_OPEN_READONLY, nullptr);

  constexpr int kRuns = 21;
  double baseline = MedianMs(kRuns, [&] { PlainQuery(plain); });
  double cold = MedianMs(3, [&] {
    com::ComPtr<IPOutlookApp> fresh;   // a new session: no sort key is known yet
    CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp, fresh.OutVoid());
    fresh->Logon(nullptr);
    Rebuild(fresh.Get());
  });
  Rebuild(app.Get());
  int round = 0;
  std::vector<double> afterChange;
  for (int i = 0; i < kRuns; ++i) {
    pim::TaskFields f;
    f.subject = u"renamed " + std::u16string(1, static_cast<char16_t>(u'a' + round++ % 26));
    store->UpdateTask(100 + i, pim::kSubject, f, nullptr, nullptr);
    auto start = Clock::now();
    Rebuild(app.Get());
    afterChange.push_back(Ms(Clock::now() - start));
  }
  std::sort(afterChange.begin(), afterChange.end());
  double rebuild = afterChange[afterChange.size() / 2];
  std::printf("tasks: %d\n", tasks);
  std::printf("baseline (one query + sort):   %7.2f ms\n", baseline);
  std::printf("rebuild after a change:        %7.2f ms  ratio %.2f (target <= 2.00), frame share %.2f (target <= 1.00 of 16.7 ms)\n",
              rebuild, rebuild / baseline, rebuild / (1000.0 / 60));
  std::printf("rebuild in a new session:      %7.2f ms  ratio %.2f\n", cold, cold / baseline);
  sqlite3_close(plain);
  app->Logoff();
  NotificationDelay(folder, path);
  std::filesystem::remove_all(folder);
  return 0;
}
