// Change notifications through the watcher's own interface (a callback):
// commits by this process and by others, in order, none for a rollback.
#include <sqlite3.h>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
#include <sys/stat.h>
#include "pim/store.h"
#include "pim/watcher.h"
#include "run_tool.h"
#include "store_fixture.h"

namespace {

class Collector {
 public:
  pim::ChangeWatcher::Callback Callback() {
    return [this](const pim::Change& change) {
      std::lock_guard guard(lock_);
      changes_.push_back(change);
      arrived_.notify_all();
    };
  }
  // The changes once count have arrived, or what came within a generous bound.
  std::vector<pim::Change> WaitFor(size_t count) {
    std::unique_lock guard(lock_);
    arrived_.wait_for(guard, std::chrono::seconds(20), [&] { return changes_.size() >= count; });
    return changes_;
  }

 private:
  std::mutex lock_;
  std::condition_variable arrived_;
  std::vector<pim::Change> changes_;
};

// How often the watcher's thread (named "store watcher") has been switched
// to so far; -1 when there is no such thread.
long WatcherWakeUps() {
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    if (!std::getline(comm, name) || name != "store watcher") continue;
    long switches = 0;
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
        switches += std::stol(line.substr(line.find(':') + 1));
    return switches;
  }
  return -1;
}

}  // namespace

class WatcherTest : public StoreTest {
 public:
  void SetUp() override {
    StoreTest::SetUp();
    // Every report below must come from a wake-up, none from the slow poll.
    setenv("TIVVEL_WATCH_BACKSTOP_MS", "600000", 1);
    HRESULT hr;
    store_ = pim::Store::Open(path_, &hr, nullptr);
    ASSERT_TRUE(store_);
  }
  std::shared_ptr<pim::Store> store_;
};

TEST_F(WatcherTest, ReportsEachCommittedChangeInOrderWithItsDatabase) {
  Collector seen;
  LONG before = 0;
  ASSERT_EQ(store_->CreateTask({}, &before), S_OK);   // committed before the watcher: not reported
  auto watcher = pim::ChangeWatcher::Start(*store_, seen.Callback());
  ASSERT_TRUE(watcher);
  pim::TaskFields fields;
  fields.subject = u"watched";
  LONG oid = 0, record = 0;
  ASSERT_EQ(store_->CreateTask(fields, &oid), S_OK);
  ASSERT_EQ(store_->UpdateTask(oid, pim::kSubject, fields, nullptr, nullptr), S_OK);
  ASSERT_EQ(store_->DeleteTask(oid), S_OK);
  ASSERT_EQ(store_->WriteRecord(u"Notes", u"", &record), S_OK);
  auto changes = seen.WaitFor(4);
  ASSERT_EQ(changes.size(), 4u);
  LONG tasks = store_->TasksDatabase();
  EXPECT_EQ(changes[0].message, static_cast<UINT>(DB_CEOID_CREATED));
  EXPECT_EQ(changes[1].message, static_cast<UINT>(DB_CEOID_CHANGED));
  EXPECT_EQ(changes[2].message, static_cast<UINT>(DB_CEOID_RECORD_DELETED));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(changes[i].record, oid);
    EXPECT_EQ(changes[i].database, tasks);
  }
  EXPECT_EQ(changes[3].message, static_cast<UINT>(DB_CEOID_CREATED));
  EXPECT_EQ(changes[3].record, record);
  CEOIDINFO info{};
  ASSERT_TRUE(CeOidGetInfo(static_cast<CEOID>(changes[3].database), &info));
  EXPECT_EQ(std::u16string(info.infDatabase.szDbaseName), u"Notes");
}

TEST_F(WatcherTest, RolledBackChangesAreNeverReported) {
  Collector seen;
  auto watcher = pim::ChangeWatcher::Start(*store_, seen.Callback());
  ASSERT_TRUE(watcher);
  LONG dropped = 0;
  EXPECT_EQ(store_->InTransaction([&] {
    EXPECT_EQ(store_->CreateTask({}, &dropped), S_OK);
    return E_ABORT;
  }), E_ABORT);
  // Another connection's rolled-back write of the change log itself.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other,
                         "BEGIN IMMEDIATE; INSERT INTO changes(message, record, database) VALUES (1025, 999, 1);"
                         "ROLLBACK;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(other);
  LONG kept = 0;
  ASSERT_EQ(store_->CreateTask({}, &kept), S_OK);
  auto changes = seen.WaitFor(1);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].record, kept);
  int tasks = 0;
  ASSERT_EQ(store_->ForEachTask([&](const pim::Store::TaskView&) { ++tasks; }), S_OK);
  EXPECT_EQ(tasks, 1);
}

TEST_F(WatcherTest, SeveralWriterProcessesLoseNothingAndEveryCommitIsReported) {
  Collector seen;
  auto watcher = pim::ChangeWatcher::Start(*store_, seen.Callback());
  ASSERT_TRUE(watcher);
  constexpr int kWriters = 4, kEach = 30;
  std::vector<pid_t> writers;
  for (int w = 0; w < kWriters; ++w) {
    // Each writer is a shell loop of tool runs: add a task, then change it
    // (a read, then a write), as scripts beside the program would.
    std::string loop = "i=0; while [ $i -lt " + std::to_string(kEach) + " ]; do oid=$(\"$0\" tasks add w" +
                       std::to_string(w) + "-$i) || exit 1; \"$0\" tasks set $oid --importance high || exit 1;"
                       " i=$((i+1)); done";
    std::vector<std::string> argv = {"/bin/sh", "-c", loop, TIVVEL_PIM_PATH};
    std::vector<char*> raw;
    for (auto& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, "/bin/sh", nullptr, nullptr, raw.data(), environ), 0);
    writers.push_back(pid);
  }
  for (pid_t pid : writers) EXPECT_EQ(WaitTool(pid), 0);

  std::set<LONG> stored;
  ASSERT_EQ(store_->ForEachTask([&](const pim::Store::TaskView& task) {
    EXPECT_EQ(task.importance, olImportanceHigh);
    stored.insert(task.oid);
  }), S_OK);
  EXPECT_EQ(stored.size(), static_cast<size_t>(kWriters * kEach));

  auto changes = seen.WaitFor(2 * kWriters * kEach);
  ASSERT_EQ(changes.size(), static_cast<size_t>(2 * kWriters * kEach));
  std::set<LONG> created, changed;
  for (size_t i = 0; i < changes.size(); ++i) {
    if (i > 0) {
      EXPECT_GT(changes[i].sequence, changes[i - 1].sequence);
    }
    if (changes[i].message == DB_CEOID_CREATED) {
      created.insert(changes[i].record);
    } else {
      EXPECT_EQ(changes[i].message, static_cast<UINT>(DB_CEOID_CHANGED));
      EXPECT_TRUE(created.count(changes[i].record)) << "changed before created";
      changed.insert(changes[i].record);
    }
  }
  EXPECT_EQ(created, stored);
  EXPECT_EQ(changed, stored);
}

TEST_F(WatcherTest, StoppingIsPromptAndReportsNothingAfterwards) {
  Collector seen;
  auto watcher = pim::ChangeWatcher::Start(*store_, seen.Callback());
  ASSERT_TRUE(watcher);
  watcher.reset();   // joins the thread
  LONG oid = 0;
  ASSERT_EQ(store_->CreateTask({}, &oid), S_OK);
  // A new watcher sees the next change only: the one above is already past.
  Collector later;
  auto next = pim::ChangeWatcher::Start(*store_, later.Callback());
  ASSERT_EQ(store_->DeleteTask(oid), S_OK);
  auto changes = later.WaitFor(1);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].message, static_cast<UINT>(DB_CEOID_RECORD_DELETED));
  EXPECT_TRUE(seen.WaitFor(0).empty());
}

// Between a commit of this process and the next commit (of another process)
// the watcher sleeps: it is woken by the commits, not by a clock.
TEST_F(WatcherTest, SleepsFromOneCommitToTheNext) {
  Collector seen;
  auto watcher = pim::ChangeWatcher::Start(*store_, seen.Callback());
  ASSERT_TRUE(watcher);
  LONG own = 0;
  ASSERT_EQ(store_->CreateTask({}, &own), S_OK);
  ASSERT_EQ(seen.WaitFor(1).size(), 1u);
  long before = WatcherWakeUps();
  ASSERT_GE(before, 0);
  // Other programs look at the store (and write files beside it) first.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(RunTool({"tasks", "list"}, folder_).exit, 0);
  ToolResult added = RunTool({"tasks", "add", "elsewhere"}, folder_);
  ASSERT_EQ(added.exit, 0) << added.err;
  auto changes = seen.WaitFor(2);
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_NE(changes[1].record, own);
  EXPECT_LE(WatcherWakeUps() - before, 12) << "the watcher polled while nothing was committed";
}

// A writer that has begun writing its transaction (its pages spill into the
// -wal) and then holds the store a while before it commits is still reported
// as soon as it commits.
TEST_F(WatcherTest, ReportsAWriterThatHoldsTheStoreLongBeforeItCommits) {
  Collector seen;
  auto watcher = pim::ChangeWatcher::Start(*store_, seen.Callback());
  ASSERT_TRUE(watcher);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
  constexpr int kRows = 3000;
  ASSERT_EQ(sqlite3_exec(other,
                         "PRAGMA cache_size = 2; BEGIN IMMEDIATE;"
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)"
                         " INSERT INTO changes(message, record, database) SELECT 1030, i, 1 FROM n;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  struct stat wal{};
  ASSERT_EQ(stat((path_ + "-wal").c_str(), &wal), 0);
  EXPECT_GT(wal.st_size, 0) << "nothing spilled before the commit";
  std::this_thread::sleep_for(std::chrono::milliseconds(100));   // a slow writer
  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  EXPECT_EQ(seen.WaitFor(kRows).size(), static_cast<size_t>(kRows));
}
