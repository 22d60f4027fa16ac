// Four writer processes change one store at once, 500 changes each, while the
// program's core is logged on with a window here and the built Tivvel runs
// beside it, both rebuilding their lists for the change messages. No change
// is lost or doubled, none that failed is reported done, every change message
// arrives exactly once at a window logged on here, and both lists show the
// store and answer keys at the end.
#include <windbase.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/filters.h"
#include "core/task_list.h"
#include "core/task_list_view.h"
#include "program/program_fixture.h"
#include "trust/ledger.h"
#include "trust/process.h"
#include "trust/tivvel_rows.h"

namespace program_test {
namespace {

std::vector<std::pair<UINT, LONG>> received;   // UI thread

// A window of its own logon that counts each change message (the program
// takes a burst of them in one go).
LRESULT CALLBACK CountingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == DB_CEOID_CREATED || message == DB_CEOID_CHANGED || message == DB_CEOID_RECORD_DELETED) {
    received.emplace_back(message, static_cast<LONG>(wParam));
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

using trust::TivvelRows;

class ConcurrencyTest : public ProgramTest {
 protected:
  void TearDown() override {
    if (counter_) d().Run([&] {
      counter_->Logoff();
      counter_->Release();
    });
    if (tivvel_ > 0) {
      kill(-tivvel_, SIGKILL);
      trust::Wait(tivvel_);
    }
    ProgramTest::TearDown();
  }
  pid_t tivvel_ = -1;
  IPOutlookApp* counter_ = nullptr;
};

TEST_F(ConcurrencyTest, FourWritersLoseNothingAndEveryChangeIsReported) {
  const int writers = 4, operations = 500;
  Open();
  d().Run([&] {
    received.clear();
    WNDCLASSW wc{};
    wc.lpfnWndProc = CountingProc;
    wc.lpszClassName = u"ChangeCounter";
    RegisterClassW(&wc);
    HWND counting = CreateWindowExW(0, u"ChangeCounter", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp,
                               reinterpret_cast<LPVOID*>(&counter_)), S_OK);
    ASSERT_EQ(counter_->Logon(counting), S_OK);
  });

  ASSERT_EQ(mkdir((folder_ + "/run").c_str(), 0700), 0);
  setenv("TIVVEL_RUNTIME", (folder_ + "/run").c_str(), 1);
  tivvel_ = trust::Spawn({TIVVEL_PATH}, "/dev/null", folder_ + "/tivvel.err");
  for (int tries = 0; tries < 500 && TivvelRows(tivvel_, folder_) != 0; ++tries) usleep(20000);
  ASSERT_EQ(TivvelRows(tivvel_, folder_), 0) << trust::ReadFile(folder_ + "/tivvel.err");

  std::vector<pid_t> pids;
  for (int w = 0; w < writers; ++w) {
    std::string log = folder_ + "/writer-" + std::to_string(w) + ".log";
    pids.push_back(trust::Spawn({TASK_WRITER_PATH, log, "w" + std::to_string(w), std::to_string(operations),
                                 std::to_string(100 + w)}));
    ASSERT_GT(pids.back(), 0);
  }
  for (pid_t pid : pids) EXPECT_EQ(trust::Wait(pid), 0);

  trust::Ledger ledger;
  for (int w = 0; w < writers; ++w) {
    std::string problem;
    ASSERT_TRUE(ledger.Apply(folder_ + "/writer-" + std::to_string(w) + ".log", &problem)) << problem;
  }
  EXPECT_EQ(ledger.acknowledged + ledger.failed, writers * operations);
  trust::StoreContents store = trust::ReadStore();
  for (const std::string& mismatch : ledger.Check(store)) ADD_FAILURE() << mismatch;
  EXPECT_EQ(store.size(), ledger.LiveCount());

  // Every acknowledged change is reported once; a failed one is not.
  auto expected = ledger.notifications;
  std::sort(expected.begin(), expected.end());
  d().WaitFor([&] { return d().Run([] { return received.size(); }) >= expected.size(); },
              std::chrono::seconds(30));
  auto got = d().Run([] { return received; });
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got.size(), expected.size());
  EXPECT_TRUE(got == expected);

  // Each logon has its own watcher, so the counter having every message does
  // not mean the program's window has them all: one more write, reported to
  // both in commit order, shows the window has taken everything before it.
  LONG fence = RunWriter("add Fence 1");
  ASSERT_GT(fence, 0);
  ASSERT_TRUE(d().WaitFor([&] {
    ListState now = ReadList();
    return std::any_of(now.rows.begin(), now.rows.end(), [&](const Row& row) { return row.oid == fence; });
  }));

  // The last rebuild shows what the store holds, and the list answers keys.
  ListState list = d().Run([] {
    ResetFilters();
    SendMessageW(taskList, LB_SETCURSEL, 0, 0);
    return ReadList();
  });
  EXPECT_EQ(list.rows.size(), store.size() + 1);
  ASSERT_GE(list.rows.size(), 2u);
  d().Key("down");
  EXPECT_EQ(d().Run([] { return static_cast<int>(SendMessageW(taskList, LB_GETCURSEL, 0, 0)); }), 1);
  // Tivvel lists the incomplete tasks (none has a start date) and answers.
  int incomplete = 1;   // the fence
  for (const auto& [oid, task] : store) incomplete += !task.complete;
  for (int tries = 0; tries < 300 && TivvelRows(tivvel_, folder_) != incomplete; ++tries) usleep(20000);
  EXPECT_EQ(TivvelRows(tivvel_, folder_), incomplete);
  EXPECT_EQ(trust::Run({TIVVEL_SPY_PATH, "--pid", std::to_string(tivvel_), "key", "Down"}, folder_).code, 0);
  std::printf("%ld changes acknowledged, %ld failed, %zu change messages checked\n", ledger.acknowledged,
              ledger.failed, got.size());
}

}  // namespace
}  // namespace program_test
