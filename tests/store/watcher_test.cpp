// Change notifications through the watcher's own interface (a callback):
// commits by this process and by others, in order, none for a rollback.
#include <sqlite3.h>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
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

}  // namespace

class WatcherTest : public StoreTest {
 public:
  void SetUp() override {
    StoreTest::SetUp();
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
  auto watcher = pim::ChangeWatcher::Start(path_, seen.Callback());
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
  auto watcher = pim::ChangeWatcher::Start(path_, seen.Callback());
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
  auto watcher = pim::ChangeWatcher::Start(path_, seen.Callback());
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
  auto watcher = pim::ChangeWatcher::Start(path_, seen.Callback());
  ASSERT_TRUE(watcher);
  watcher.reset();   // joins the thread
  LONG oid = 0;
  ASSERT_EQ(store_->CreateTask({}, &oid), S_OK);
  // A new watcher sees the next change only: the one above is already past.
  Collector later;
  auto next = pim::ChangeWatcher::Start(path_, later.Callback());
  ASSERT_EQ(store_->DeleteTask(oid), S_OK);
  auto changes = later.WaitFor(1);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].message, static_cast<UINT>(DB_CEOID_RECORD_DELETED));
  EXPECT_TRUE(seen.WaitFor(0).empty());
}
