// Store changes reach a logged-on window as messages, from another process,
// through the window system's queue on the window's own thread.
#include <sqlite3.h>
#include "automation/driver.h"
#include "run_tool.h"
#include "store_fixture.h"
#include "windbase.h"

namespace {

// One captured message. A plain copy of the parameters is enough because both carry object ids as
// integers, not pointers.
struct Notice {
  UINT message;
  WPARAM record;
  LPARAM database;
};
std::vector<Notice> notices;   // UI thread only

// Runs on the thread that created the window, which is why notices needs no lock. The test is a
// numeric range, so DB_CEOID_RECORD_DELETED is captured only because its value lies between the
// two bounds; everything else gets default handling.
LRESULT CALLBACK SinkProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message >= DB_CEOID_CREATED && message <= DB_CEOID_CHANGED) {
    notices.push_back({message, wParam, lParam});
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Must be called through Driver::Run: a window's messages go to the queue of the thread that
// created it, and that thread has to be the one pumping them. A failure shows up as a null handle.
HWND MakeSink() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = SinkProc;
  wc.lpszClassName = u"StoreSink";
  RegisterClassW(&wc);
  return CreateWindowExW(0, u"StoreSink", u"Sink", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

class NotificationTest : public StoreTest {
 public:
  // Runs the tool on the fixture's folder and returns the first line of its output, so "12\nmore"
  // gives "12"; output without a newline comes back whole. A nonzero exit is recorded as a failure
  // but does not stop the test, and std::stoi on an empty result then throws.
  std::string Tool(std::vector<std::string> args) {
    ToolResult r = RunTool(args, folder_);
    EXPECT_EQ(r.exit, 0) << r.err;
    return r.out.substr(0, r.out.find('\n'));
  }
  // The returned pointer carries one reference that the caller owns. Each test ends by calling
  // Logoff and then Release on the UI thread, where the object was created. A null window logs on
  // without a receiver for messages.
  IPOutlookApp* LogOnOnUi(tivvel::automation::Driver& d, HWND window) {
    return d.Run([&] {
      IPOutlookApp* app = nullptr;
      EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
      EXPECT_EQ(CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp,
                                 reinterpret_cast<void**>(&app)),
                S_OK);
      EXPECT_EQ(app->Logon(window), S_OK);
      return app;
    });
  }
};

TEST_F(NotificationTest, AnotherProcessesChangesArriveAsMessagesWithOidAndDatabase) {
  tivvel::automation::Driver d;
  HWND sink = d.Run(MakeSink);
  ASSERT_NE(sink, nullptr);
  IPOutlookApp* app = LogOnOnUi(d, sink);

  LONG task = std::stoi(Tool({"tasks", "add", "from elsewhere"}));
  Tool({"tasks", "set", std::to_string(task), "--importance", "high"});
  Tool({"tasks", "delete", std::to_string(task)});
  LONG record = std::stoi(Tool({"db", "write", "Notes"}));
  // Waits for at least four, while the later size check demands exactly four, so a surplus message
  // already delivered fails the test.
  ASSERT_TRUE(d.WaitFor([] { return notices.size() >= 4; }));

  // Copies the vector on the UI thread, so the test thread never reads it while SinkProc may be
  // appending.
  auto seen = d.Run([] { return notices; });
  ASSERT_EQ(seen.size(), 4u);
  const UINT expected[] = {DB_CEOID_CREATED, DB_CEOID_CHANGED, DB_CEOID_RECORD_DELETED, DB_CEOID_CREATED};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(seen[i].message, expected[i]);
  // The first three messages concern one task: created, changed, deleted. The database id still
  // resolves for the deleted record because it names the containing database, not the record.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(static_cast<LONG>(seen[i].record), task);
    CEOIDINFO info{};
    ASSERT_TRUE(CeOidGetInfo(static_cast<CEOID>(seen[i].database), &info));
    EXPECT_EQ(std::u16string(info.infDatabase.szDbaseName), u"Tasks Database");
  }
  EXPECT_EQ(static_cast<LONG>(seen[3].record), record);
  CEOIDINFO info{};
  ASSERT_TRUE(CeOidGetInfo(static_cast<CEOID>(seen[3].database), &info));
  EXPECT_EQ(std::u16string(info.infDatabase.szDbaseName), u"Notes");

  d.Run([&] {
    app->Logoff();
    app->Release();
  });
}

TEST_F(NotificationTest, NothingForARolledBackChangeOrAfterLogoff) {
  tivvel::automation::Driver d;
  HWND sink = d.Run(MakeSink);
  IPOutlookApp* app = LogOnOnUi(d, sink);

  // A failed import writes nothing, so it announces nothing.
  std::ofstream(folder_ + "/bad.ics") << "BEGIN:VCALENDAR\nBEGIN:VTODO\nPRIORITY:99\nEND:VTODO\nEND:VCALENDAR\n";
  // Calls RunTool directly because Tool would report the expected exit code 1 as a failure.
  EXPECT_EQ(RunTool({"import", folder_ + "/bad.ics"}, folder_).exit, 1);
  // Another connection's transaction that is rolled back.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other,
                         "BEGIN IMMEDIATE; INSERT INTO changes(message, record, database) VALUES (1025, 777, 1);"
                         "ROLLBACK;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(other);
  // Serves as a marker: a message from the failed import or from the rolled-back row 777 would
  // push this record out of seen[0] or raise the count above two.
  LONG first = std::stoi(Tool({"tasks", "add", "first"}));
  ASSERT_TRUE(d.WaitFor([] { return !notices.empty(); }));

  d.Run([&] { app->Logoff(); });   // stops and joins the watcher
  // Committed while nobody is logged on. The next Logon must not replay it, so the second message
  // has to belong to "last".
  Tool({"tasks", "add", "unseen"});
  d.Run([&] { EXPECT_EQ(app->Logon(sink), S_OK); });
  LONG last = std::stoi(Tool({"tasks", "add", "last"}));
  ASSERT_TRUE(d.WaitFor([] { return notices.size() >= 2; }));
  ASSERT_TRUE(d.WaitIdle());

  auto seen = d.Run([] { return notices; });
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(static_cast<LONG>(seen[0].record), first);
  EXPECT_EQ(static_cast<LONG>(seen[1].record), last);
  d.Run([&] {
    app->Logoff();
    app->Release();
  });
}

TEST_F(NotificationTest, AWindowHearsNothingOfItsOwnConnectionsChanges) {
  tivvel::automation::Driver d;
  HWND sink = d.Run(MakeSink);
  IPOutlookApp* app = LogOnOnUi(d, sink);
  IPOutlookApp* other = LogOnOnUi(d, nullptr);   // another connection of this process
  // Does the whole save on the UI thread and returns the new record's id, which is read only after
  // Save has succeeded.
  auto addTask = [&](IPOutlookApp* through, LPCWSTR subject) {
    return d.Run([&] {
      IFolder* folder = nullptr;
      IPOutlookItemCollection* items = nullptr;
      IDispatch* item = nullptr;
      EXPECT_EQ(through->GetDefaultFolder(olFolderTasks, &folder), S_OK);
      EXPECT_EQ(folder->get_Items(&items), S_OK);
      EXPECT_EQ(items->Add(&item), S_OK);
      // The same object under another interface type, with no extra reference taken, so the single
      // task->Release() also settles item.
      auto* task = static_cast<ITask*>(item);
      task->put_Subject(subject);
      EXPECT_EQ(task->Save(), S_OK);
      LONG oid = 0;
      task->get_Oid(&oid);
      task->Release();
      items->Release();
      folder->Release();
      return oid;
    });
  };
  // The own change goes first on purpose: if it were reported, it would sit ahead of the other one
  // and fail the checks on size and record.
  addTask(app, u"mine");
  LONG theirs = addTask(other, u"theirs");
  // Changes are reported in commit order: a report of the own change would
  // come before the other's.
  ASSERT_TRUE(d.WaitFor([] { return !notices.empty(); }));
  auto seen = d.Run([] { return notices; });
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(static_cast<LONG>(seen[0].record), theirs);
  d.Run([&] {
    app->Logoff();
    app->Release();
    other->Logoff();
    other->Release();
  });
}

TEST_F(NotificationTest, ARestoreAnnouncesEachRecordThatDiffersAndNoOther) {
  // Four records cover the cases against the backup: "same" is identical, "changed" differs in
  // importance, "restored" is in the backup but gone from the store, and "later" is in the store
  // but not in the backup.
  LONG same = std::stoi(Tool({"tasks", "add", "same"}));
  LONG changed = std::stoi(Tool({"tasks", "add", "changed"}));
  LONG restored = std::stoi(Tool({"tasks", "add", "deleted, then restored"}));
  std::string backup = folder_ + "/backup.sqlite";
  Tool({"backup", backup});
  Tool({"tasks", "set", std::to_string(changed), "--importance", "high"});
  Tool({"tasks", "delete", std::to_string(restored)});
  LONG later = std::stoi(Tool({"tasks", "add", "made after the backup"}));

  tivvel::automation::Driver d;
  HWND sink = d.Run(MakeSink);
  // Logging on only after the setup keeps the setup's own adds, edits and deletes out of the
  // expected count.
  IPOutlookApp* app = LogOnOnUi(d, sink);
  Tool({"restore", backup});
  ASSERT_TRUE(d.WaitFor([] { return notices.size() >= 3; }));
  Tool({"tasks", "add", "after the restore"});   // a change after it: the restore's are all in by then
  ASSERT_TRUE(d.WaitFor([] { return notices.size() >= 4; }));

  auto seen = d.Run([] { return notices; });
  ASSERT_EQ(seen.size(), 4u);
  // Comparing whole pairs in sequence checks the order as well as the content: the edited record
  // is changed back, the deleted one is created again, the newer one is deleted.
  std::vector<std::pair<UINT, LONG>> got;
  for (int i = 0; i < 3; ++i) got.push_back({seen[i].message, static_cast<LONG>(seen[i].record)});
  EXPECT_EQ(got, (std::vector<std::pair<UINT, LONG>>{
                     {DB_CEOID_CHANGED, changed}, {DB_CEOID_CREATED, restored}, {DB_CEOID_RECORD_DELETED, later}}));
  // The last message comes from the task added after the restore. With the other three matched
  // exactly, this leaves no message for the untouched record.
  EXPECT_NE(static_cast<LONG>(seen[3].record), same);
  d.Run([&] {
    app->Logoff();
    app->Release();
  });
}
