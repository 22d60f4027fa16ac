// Change messages: which databases count, and the three kinds arriving from
// another process.
#include <windbase.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/task_list.h"
#include "core/task_list_view.h"
#include "store/task_store.h"
#include "program/program_fixture.h"

using namespace program_test;

namespace {

class NotificationTest : public ProgramTest {};

// The oid of the database of this name, looked up through the object store.
LONG DatabaseNamed(const std::u16string& name) {
  for (LONG oid = 1; oid < 64; ++oid) {
    CEOIDINFO info;
    if (CeOidGetInfo(static_cast<CEOID>(oid), &info) && info.wObjType == OBJTYPE_DATABASE &&
        name == info.infDatabase.szDbaseName)
      return oid;
  }
  return 0;
}

std::vector<std::u16string> Texts() {
  std::vector<std::u16string> texts;
  for (const auto& row : ReadList().rows) texts.push_back(row.text);
  return texts;
}

TEST_F(NotificationTest, OnlyTheTasksDatabaseCounts) {
  LONG task = Seed({.subject = u"a"});
  Open();
  LONG tasks = DatabaseNamed(u"Tasks Database");
  LONG contacts = DatabaseNamed(u"Contacts Database");
  ASSERT_NE(tasks, 0);
  ASSERT_NE(contacts, 0);
  EXPECT_TRUE(IsTasksDatabase(tasks));
  EXPECT_FALSE(IsTasksDatabase(contacts));
  EXPECT_FALSE(IsTasksDatabase(task)) << "a record is no database";
  EXPECT_FALSE(IsTasksDatabase(0x7ffffff0));
  d().Run([&] {
    AddSentinelRow();
    for (UINT message : {DB_CEOID_CREATED, DB_CEOID_RECORD_DELETED, DB_CEOID_CHANGED})
      SendMessageW(mainWindow, message, static_cast<WPARAM>(task), contacts);
    SendMessageW(mainWindow, DB_CEOID_CHANGED, static_cast<WPARAM>(task), 0x7ffffff0);
    EXPECT_TRUE(SentinelRowPresent()) << "rebuilt for another database";
    SendMessageW(mainWindow, DB_CEOID_CHANGED, static_cast<WPARAM>(task), tasks);
    EXPECT_FALSE(SentinelRowPresent());
  });
}

TEST_F(NotificationTest, ChangesFromAnotherProcessRebuildWithTheirSelection) {
  for (const char16_t* subject : {u"a", u"c", u"e"}) Seed({.subject = subject});
  LONG last = Seed({.subject = u"g"});
  Open();

  // Created: a listed task becomes the selected row.
  LONG created = RunWriter("add d 1");
  ASSERT_TRUE(d().WaitFor([] { return Texts().size() == 5; }));
  d().Run([&] {
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"   a", u"   c", u"   d", u"   e", u"   g"}));
    EXPECT_EQ(SelectedOid(), created);
  });

  // Changed: completed elsewhere, it leaves the list; its oid is not listed, so row 0.
  RunWriter("complete " + std::to_string(created));
  ASSERT_TRUE(d().WaitFor([] { return Texts().size() == 4; }));
  d().Run([] { EXPECT_EQ(ReadList().selected, 0); });

  // Deleted: the remembered row index stays, clamped to the last row.
  d().Run([] {
    SelectTaskRow(3);
    selectedRow = 3;
  });
  RunWriter("delete " + std::to_string(last));
  ASSERT_TRUE(d().WaitFor([] { return Texts().size() == 3; }));
  d().Run([] {
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"   a", u"   c", u"   e"}));
    EXPECT_EQ(ReadList().selected, 2);
  });
}

// Counts the list's clearings: one per rebuild.
int clearings = 0;
WNDPROC listProc = nullptr;
LRESULT CALLBACK CountingListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == LB_RESETCONTENT) ++clearings;
  return CallWindowProcW(listProc, hwnd, message, wParam, lParam);
}

struct Outcome {
  ListState list;
  std::vector<std::u16string> panes;
  int selectedRow;
};

Outcome ReadOutcome() { return {ReadList(), ReadPanes(), selectedRow}; }

void ExpectSameOutcome(const Outcome& burst, const Outcome& one, const std::string& round) {
  EXPECT_EQ(burst.list.rows, one.list.rows) << round;
  EXPECT_EQ(burst.list.selected, one.list.selected) << round;
  EXPECT_EQ(burst.selectedRow, one.selectedRow) << round;
  EXPECT_EQ(burst.panes, one.panes) << round;
}

// Another process's random burst: creates, renames, completions and
// deletions of the live tasks (or deletions only), each its own commit.
// *kinds gets the message each one must bring, *records the record (0 for a
// creation: not known yet).
std::string RandomBurst(std::mt19937& random, bool deletionsOnly, std::vector<LONG>& live,
                        std::vector<UINT>* kinds, std::vector<LONG>* records) {
  std::string script;
  int count = deletionsOnly ? 2 + static_cast<int>(random() % 3) : 4 + static_cast<int>(random() % 10);
  for (int i = 0; i < count; ++i) {
    int pick = deletionsOnly ? 3 : static_cast<int>(random() % 4);
    if (live.empty()) pick = 0;
    size_t victim = live.empty() ? 0 : random() % live.size();
    std::string oid = live.empty() ? "" : std::to_string(live[victim]);
    std::string subject = std::string(1, static_cast<char>('a' + random() % 26)) + std::to_string(i);
    if (pick == 0) {
      script += " add " + subject + " " + std::to_string(random() % 3);
      kinds->push_back(DB_CEOID_CREATED);
      records->push_back(0);
      continue;
    }
    records->push_back(live[victim]);
    if (pick == 3) {
      script += " delete " + oid;
      kinds->push_back(DB_CEOID_RECORD_DELETED);
      live.erase(live.begin() + static_cast<long>(victim));
    } else {
      script += (pick == 1 ? " rename " + oid + " " + subject : " complete " + oid);
      kinds->push_back(DB_CEOID_CHANGED);
    }
  }
  return script;
}

}  // namespace

// A burst that arrives while the program is busy is rebuilt once, and ends in
// the rows, panes and selection that one rebuild per change gives.
TEST_F(NotificationTest, BurstIsRebuiltOnceAndEndsAsOneRebuildPerChange) {
  std::vector<LONG> live;
  for (int i = 0; i < 10; ++i)
    live.push_back(Seed({.subject = std::u16string(1, static_cast<char16_t>(u'b' + 2 * i)),
                         .importance = i % 3,
                         .categories = i % 2 ? u"Work" : u""}));
  Open();
  LONG tasks = DatabaseNamed(u"Tasks Database");
  d().Run([] { listProc = reinterpret_cast<WNDPROC>(SetWindowLongW(taskList, GWL_WNDPROC,
                                                                      reinterpret_cast<LONG_PTR>(CountingListProc))); });
  for (int round = 0; round < 12; ++round) {
    std::string name = "round " + std::to_string(round);
    std::mt19937 random(static_cast<unsigned>(round));
    std::vector<UINT> kinds;
    std::vector<LONG> records;
    std::string script = RandomBurst(random, round % 4 == 3, live, &kinds, &records);
    int startRow = static_cast<int>(random() % 8) - 1;
    std::vector<MSG> burst;
    // The UI thread is busy while the other process writes: its changes
    // wait in the queue. Taken out to be replayed both ways.
    d().Run([&] {
      std::string added = std::to_string(RunWriter(script));
      auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (burst.size() < kinds.size() && std::chrono::steady_clock::now() < deadline) {
        MSG m;
        if (PeekMessageW(&m, mainWindow, DB_CEOID_CREATED, DB_CEOID_CHANGED, PM_REMOVE))
          burst.push_back(m);
        else
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    ASSERT_EQ(burst.size(), kinds.size()) << name;
    for (size_t i = 0; i < burst.size(); ++i) {
      EXPECT_EQ(burst[i].message, kinds[i]) << name;
      if (records[i]) {
        EXPECT_EQ(static_cast<LONG>(burst[i].wParam), records[i]) << name;
      }
      EXPECT_EQ(static_cast<LONG>(burst[i].lParam), tasks) << name;
      if (kinds[i] == DB_CEOID_CREATED) live.push_back(static_cast<LONG>(burst[i].wParam));
    }

    auto start = [&] {
      SelectTaskRow(startRow < listedCount ? startRow : listedCount - 1);
      selectedRow = startRow;
      clearings = 0;
    };
    Outcome coalesced = d().Run([&] {
      start();
      for (const MSG& m : burst) PostMessageW(mainWindow, m.message, m.wParam, m.lParam);
      // A message behind the burst: the queue is not empty after it, and
      // paint messages wait for an empty queue.
      PostMessageW(mainWindow, WM_NULL, 0, 0);
      MSG first;
      EXPECT_TRUE(PeekMessageW(&first, mainWindow, 0, 0, PM_REMOVE));
      DispatchMessageW(&first);
      EXPECT_EQ(clearings, 1) << name << ": one rebuild for the burst";
      EXPECT_FALSE(GetUpdateRect(taskList, nullptr, FALSE)) << name << ": the new rows wait to be painted";
      return ReadOutcome();
    });
    ASSERT_TRUE(d().WaitIdle());

    Outcome perChange = d().Run([&] {
      start();
      for (const MSG& m : burst) SendMessageW(mainWindow, m.message, m.wParam, m.lParam);
      EXPECT_EQ(clearings, static_cast<int>(burst.size())) << name;
      return ReadOutcome();
    });
    ExpectSameOutcome(coalesced, perChange, name);
  }
}
