// The store file: where it lives, its modes, and files that are not a store.
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <signal.h>
#include <random>
#include "pim/store.h"
#include "pim/sync_state.h"
#include "run_tool.h"
#include "store_fixture.h"

namespace {

// The mask drops the file type and keeps the permission bits. A path that stat cannot reach gives
// 0, so a missing file fails a check for 0600 just as a wrong mode does.
mode_t ModeOf(const std::string& path) {
  struct stat info{};
  if (stat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

// Goes through a plain SQLite connection, past the store's own checks. A failed ASSERT here ends
// only this helper, not the test that called it.
void Sql(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// Root ignores file modes, so a test of them runs again in a child process
// as an unprivileged user; its exit status (0 passed, 1 failed), or -1 when
// that cannot be arranged.
int RerunUnprivileged() {
  const char* setpriv = "/usr/bin/setpriv";
  if (access(setpriv, X_OK) != 0) return -1;
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  // The child runs this same binary, filtered to the calling test. There geteuid() is no longer 0,
  // so the test takes its real body instead of starting another child.
  std::string self = std::filesystem::read_symlink("/proc/self/exe");
  std::vector<std::string> args = {setpriv, "--reuid=65534", "--regid=65534", "--clear-groups", self,
                                   std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, setpriv, nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  // A test program ends with 0 or 1; anything else means it never ran (the
  // user cannot reach the build, say).
  return WIFEXITED(status) && WEXITSTATUS(status) <= 1 ? WEXITSTATUS(status) : -1;
}

}  // namespace

using StoreFileTest = StoreTest;

TEST_F(StoreFileTest, NewStoreIsPrivateIncludingItsWalFiles) {
  // Under this umask default creation modes would give 0755 folders and a 0644 file, so the 0700
  // and 0600 expected below must come from modes the store asks for itself.
  umask(022);
  std::string nested = folder_ + "/deeper/tivvel";
  path_ = nested + "/pim.sqlite";
  setenv("TIVVEL_STORE", path_.c_str(), 1);
  auto app = LogOn();
  AddTask(app.Get(), u"first");
  EXPECT_EQ(ModeOf(folder_ + "/deeper"), 0700u);
  EXPECT_EQ(ModeOf(nested), 0700u);
  EXPECT_EQ(ModeOf(path_), 0600u);
  // While the store is open, WAL mode keeps its side files.
  EXPECT_EQ(ModeOf(path_ + "-wal"), 0600u);
  EXPECT_EQ(ModeOf(path_ + "-shm"), 0600u);
  // Nothing else was left in the folder (no temporary file).
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(nested)) entries += !entry.path().empty();
  EXPECT_EQ(entries, 3);
}

TEST_F(StoreFileTest, DefaultPlaceFollowsXdgDataHomeThenHome) {
  unsetenv("TIVVEL_STORE");
  setenv("XDG_DATA_HOME", (folder_ + "/data").c_str(), 1);
  LogOn();
  EXPECT_EQ(ModeOf(folder_ + "/data/tivvel/pim.sqlite"), 0600u);
  setenv("XDG_DATA_HOME", "relative/data", 1);   // not absolute: ignored, as the XDG rules say
  setenv("HOME", (folder_ + "/home").c_str(), 1);
  LogOn();
  EXPECT_EQ(ModeOf(folder_ + "/home/.local/share/tivvel/pim.sqlite"), 0600u);
  EXPECT_FALSE(std::filesystem::exists("relative"));
}

TEST_F(StoreFileTest, StoreKeepsItsTasksAcrossLogons) {
  {
    auto app = LogOn();
    AddTask(app.Get(), u"persisted");
    app->Logoff();
  }
  auto app = LogOn();
  EXPECT_EQ(Subjects(Items(app.Get()).Get()), std::vector<std::u16string>{u"persisted"});
}

// Each case makes a file at path_ that Logon must refuse without touching it.
struct BadFile {
  // Shown in failure traces and also compared as text: the tests below single out "a directory"
  // and "a damaged page among the tasks", so renaming either means changing them too.
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture; they reach path_ through
  // the test they are given.
  void (*make)(StoreFileTest& test);
};

// Each note is 200 units of one letter, a to z in turn, so 300 tasks hold 60,000 characters of
// notes and spread over many database pages. The session is a local and is released on return,
// before a case alters the file.
void MakeValidStore(StoreFileTest& t, int tasks) {
  auto app = t.LogOn();
  auto items = StoreTest::Items(app.Get());
  for (int i = 0; i < tasks; ++i) {
    IDispatch* item = nullptr;
    ASSERT_EQ(items->Add(&item), S_OK);
    auto task = StoreTest::AsTask(item);
    std::u16string note(200, static_cast<char16_t>(u'a' + i % 26));
    task->put_Subject(u"task");
    task->put_Note(note.c_str());
    ASSERT_EQ(task->Save(), S_OK);
  }
}

const BadFile kBadFiles[] = {
    {"empty", [](StoreFileTest& t) { std::ofstream(t.path_); }},
    {"random", [](StoreFileTest& t) {
       std::mt19937 random(7);
       std::string bytes(8192, '\0');
       for (char& c : bytes) c = static_cast<char>(random());
       std::ofstream(t.path_, std::ios::binary) << bytes;
     }},
    {"text", [](StoreFileTest& t) { std::ofstream(t.path_) << "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n"; }},
    {"truncated", [](StoreFileTest& t) {
       MakeValidStore(t, 300);
       // The first half stays as written, database header included, so the file cannot be told
       // from a store by its first bytes.
       ASSERT_EQ(truncate(t.path_.c_str(), std::filesystem::file_size(t.path_) / 2), 0);
     }},
    {"damaged page", [](StoreFileTest& t) {
       MakeValidStore(t, 300);
       std::string bytes = StoreTest::ReadBytes(t.path_);
       ASSERT_GT(bytes.size(), 20000u);
       for (size_t i = 12000; i < 12400; ++i) bytes[i] = static_cast<char>(0xA5);
       std::ofstream(t.path_, std::ios::binary | std::ios::trunc) << bytes;
     }},
    {"another program's database", [](StoreFileTest& t) {
       Sql(t.path_, "CREATE TABLE notes(id INTEGER PRIMARY KEY, body TEXT); INSERT INTO notes(body) VALUES ('x');");
     }},
    {"our id on another schema", [](StoreFileTest& t) {
       Sql(t.path_, "PRAGMA encoding = 'UTF-16le'; PRAGMA application_id = 1414092374; PRAGMA user_version = 1;"
                    "CREATE TABLE tasks(x);");
     }},
    {"our schema with a table added", [](StoreFileTest& t) {
       MakeValidStore(t, 1);
       Sql(t.path_, "CREATE TABLE extra(x)");
     }},
    {"a damaged page among the tasks", [](StoreFileTest& t) {
       MakeValidStore(t, 3000);
       std::string bytes = StoreTest::ReadBytes(t.path_);
       // Overwrites 4096 bytes from the middle on, far behind the first pages of a 3000-task file,
       // so reading can get some tasks out before it meets them.
       for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 4096; ++i) bytes[i] = static_cast<char>(0x5A);
       std::ofstream(t.path_, std::ios::binary | std::ios::trunc) << bytes;
     }},
    {"a directory", [](StoreFileTest& t) { std::filesystem::create_directory(t.path_); }},
    {"newer version", [](StoreFileTest& t) {
       MakeValidStore(t, 1);
       Sql(t.path_, "PRAGMA user_version = 99");
     }},
    {"the next version", [](StoreFileTest& t) {
       MakeValidStore(t, 1);
       Sql(t.path_, "PRAGMA user_version = 6");
     }},
    {"version 1 tables marked version 2", [](StoreFileTest& t) {
       // A copy is altered, so the fixture keeps its bytes. copy_file fails when the target
       // exists, which is why the tests empty path_ before each case.
       std::filesystem::copy_file(TIVVEL_STORE_FIXTURES "/store-v1.sqlite", t.path_);
       // Only the number goes up while the tables stay as they were, so a store that went by the
       // number alone would take old tables for new ones.
       Sql(t.path_, "PRAGMA user_version = 2");
     }},
    {"version 2 tables marked version 3", [](StoreFileTest& t) {
       std::filesystem::copy_file(TIVVEL_STORE_FIXTURES "/store-v2.sqlite", t.path_);
       Sql(t.path_, "PRAGMA user_version = 3");
     }},
    {"version 4 tables marked version 5", [](StoreFileTest& t) {
       std::filesystem::copy_file(TIVVEL_STORE_FIXTURES "/store-v4.sqlite", t.path_);
       Sql(t.path_, "PRAGMA user_version = 5");
     }},
};

// Each also with a stray -shm beside it (a -wal deleted by hand): no -wal is
// made beside it either.
TEST_F(StoreFileTest, FilesThatAreNotAStoreAreRefusedAndLeftExactlyAsTheyWere) {
  for (const BadFile& bad : kBadFiles) {
    for (bool strayShm : {false, true}) {
      SCOPED_TRACE(std::string(bad.name) + (strayShm ? ", a stray -shm" : ""));
      std::filesystem::remove_all(path_);
      bad.make(*this);
      // Side files left by the maker go first, so a -wal found at the end can only come from the
      // refused Logon.
      std::filesystem::remove(path_ + "-wal");
      std::filesystem::remove(path_ + "-shm");
      if (strayShm) std::ofstream(path_ + "-shm") << std::string(32768, '\0');
      std::string before = ReadBytes(path_);
      com::ComPtr<IPOutlookApp> app;
      // Not the fixture's LogOn, which expects Logon to succeed.
      ASSERT_EQ(CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp, app.OutVoid()),
                S_OK);
      EXPECT_TRUE(FAILED(app->Logon(nullptr)));
      app.Reset();
      EXPECT_EQ(ReadBytes(path_), before);
      // ReadBytes gives an empty string for a directory and for a missing file alike, so the
      // comparison above cannot tell whether the directory is still there.
      EXPECT_EQ(std::filesystem::is_directory(path_), std::string(bad.name) == "a directory");
      EXPECT_FALSE(std::filesystem::exists(path_ + "-wal"));
    }
  }
}

// A store read while its soundness is still being judged (the program's
// first load) is refused exactly as one judged whole first: the same error
// and message, the file as it was, no -wal left beside it.
TEST_F(StoreFileTest, ReadingDuringTheJudgementRefusesWhatTheWholeJudgementRefuses) {
  for (const BadFile& bad : kBadFiles) {
    SCOPED_TRACE(bad.name);
    std::filesystem::remove_all(path_);
    bad.make(*this);
    std::filesystem::remove(path_ + "-wal");
    std::filesystem::remove(path_ + "-shm");
    std::string before = ReadBytes(path_);
    HRESULT wholeError = S_OK, readingError = S_OK;
    std::string wholeMessage, readingMessage;
    // Without a reader the whole judgement comes first; its error and message are the measure for
    // the second Open, which gets the same unchanged file.
    EXPECT_FALSE(pim::Store::Open(path_, &wholeError, &wholeMessage));
    EXPECT_EQ(ReadBytes(path_), before);
    // Stays -1 when the file is refused before the reader is called, and becomes 0 once it is, so
    // a count above 0 means tasks were read ahead of the refusal.
    int tasksRead = -1;
    EXPECT_FALSE(pim::Store::Open(path_, &readingError, &readingMessage, [&](pim::Store& store) {
      tasksRead = 0;
      store.ForEachTask([&](const pim::Store::TaskView&) { ++tasksRead; });
    }));
    EXPECT_EQ(readingError, wholeError);
    EXPECT_EQ(readingMessage, wholeMessage);
    EXPECT_EQ(ReadBytes(path_), before);
    EXPECT_FALSE(std::filesystem::exists(path_ + "-wal"));
    EXPECT_FALSE(std::filesystem::exists(path_ + "-shm"));
    // Only there does the reading start before the verdict: the damage is
    // past everything the lighter judgement reads.
    if (std::string(bad.name) == "a damaged page among the tasks") {
      EXPECT_NE(wholeMessage.find(" is damaged: "), std::string::npos) << wholeMessage;
      EXPECT_GT(tasksRead, 0);
    }
  }
}

// A sound store read during its judgement is given out with what was read.
TEST_F(StoreFileTest, ASoundStoreReadDuringItsJudgementIsGivenOut) {
  MakeValidStore(*this, 50);
  std::filesystem::remove(path_ + "-wal");
  std::filesystem::remove(path_ + "-shm");
  HRESULT error = S_OK;
  std::string message;
  int tasksRead = 0;
  auto store = pim::Store::Open(path_, &error, &message, [&](pim::Store& s) {
    s.ForEachTask([&](const pim::Store::TaskView&) { ++tasksRead; });
  });
  ASSERT_TRUE(store) << message;
  // The counter is not reset inside the reader, so 50 also shows that it ran just once: a second
  // full pass would make it 100.
  EXPECT_EQ(tasksRead, 50);
  LONG oid = 0;
  EXPECT_EQ(store->CreateTask(pim::TaskFields{}, &oid), S_OK);
}

TEST_F(StoreFileTest, UnreadableFileIsRefused) {
  if (geteuid() == 0) {
    int result = RerunUnprivileged();
    if (result < 0) GTEST_SKIP() << "root reads a file of any mode, and no unprivileged rerun was possible";
    EXPECT_EQ(result, 0);
    return;
  }
  MakeValidStore(*this, 1);
  std::string before = ReadBytes(path_);
  ASSERT_EQ(chmod(path_.c_str(), 0), 0);
  com::ComPtr<IPOutlookApp> app;
  ASSERT_EQ(CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp, app.OutVoid()), S_OK);
  EXPECT_TRUE(FAILED(app->Logon(nullptr)));
  // The mode has to come back before the file is read, or ReadBytes could not open it and would
  // return an empty string.
  ASSERT_EQ(chmod(path_.c_str(), 0600), 0);
  EXPECT_EQ(ReadBytes(path_), before);
}

TEST_F(StoreFileTest, AReadOnlyStoreCanBeReadButRefusesChanges) {
  if (geteuid() == 0) {
    int result = RerunUnprivileged();
    if (result < 0) GTEST_SKIP() << "root writes a file of any mode, and no unprivileged rerun was possible";
    EXPECT_EQ(result, 0);
    return;
  }
  MakeValidStore(*this, 1);
  {
    HRESULT hr;
    std::string message;
    pim::SyncState state(pim::Store::Open(path_, &hr, &message));
    for (const char* name : {"home", "work"})
      ASSERT_EQ(state.SaveAccount({name, std::string("https://dav.example.com/") + name + "/", "", 0, ""}), S_OK);
    std::vector<pim::FullTask> tasks;
    ASSERT_EQ(state.store().AllTasksInFull(&tasks), S_OK);
    ASSERT_EQ(tasks.size(), 1u);
    const pim::TaskInterchange& pushed = tasks[0].interchange;
    // Records the task for home under its present sequence, as if already pushed; work gets no
    // such record. That is why home has no changes below and work has one.
    ASSERT_EQ(state.SaveItem("home", {pushed.uid, "/home/task.ics", "\"1\"", "", pushed.sequence}), S_OK);
  }
  ASSERT_EQ(chmod(path_.c_str(), 0400), 0);
  auto app = LogOn();
  auto items = Items(app.Get());
  IDispatch* item = nullptr;
  ASSERT_EQ(items->Item(1, &item), S_OK);
  auto task = AsTask(item);
  EXPECT_EQ(Subject(task.Get()), u"task");
  // Setting a property changes only the object in memory; the store is first asked to write in
  // Save, where the refusal shows.
  ASSERT_EQ(task->put_Subject(u"changed"), S_OK);
  EXPECT_EQ(task->Save(), E_ACCESSDENIED);
  EXPECT_EQ(task->Delete(), E_ACCESSDENIED);
  EXPECT_EQ(Subjects(Items(app.Get()).Get()), std::vector<std::u16string>{u"task"});
  // What waits to be synced is still told (as sync status does), though
  // that nothing does cannot be noted in the store.
  HRESULT hr;
  std::string message;
  auto store = pim::Store::Open(path_, &hr, &message);
  ASSERT_TRUE(store) << message;
  pim::SyncState state(store);
  std::vector<pim::LocalChange> changes;
  for (int look = 0; look < 2; ++look) {
    EXPECT_EQ(state.LocalChanges("home", &changes), S_OK);
    EXPECT_TRUE(changes.empty());
    ASSERT_EQ(state.LocalChanges("work", &changes), S_OK);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].task.record.fields.subject, u"task");
  }
}

TEST_F(StoreFileTest, KillingAWriterMidwayLosesNoCommittedTask) {
  // A shell loop of tool runs notes each oid after its commit returned; the
  // whole group is killed while it writes.
  std::string committed = folder_ + "/committed.txt";
  // The tool is $0 and the list file $1. An oid is appended only after the tool has ended with
  // success, and a failing add ends the loop.
  std::string loop = "while :; do oid=$(\"$0\" tasks add survivor) || exit 1; echo $oid >> \"$1\"; done";
  std::vector<std::string> args = {"/bin/sh", "-c", loop, TIVVEL_PIM_PATH, committed};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Group 0 makes the shell the leader of a new group whose id is its pid. kill(-pid) then reaches
  // the shell and the tool it is running, but not this test.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, "/bin/sh", nullptr, &attributes, argv.data(), environ), 0);
  posix_spawnattr_destroy(&attributes);
  auto lines = [&] {
    std::ifstream in(committed);
    std::vector<LONG> oids;
    for (LONG oid; in >> oid;) oids.push_back(oid);
    return oids;
  };
  while (lines().size() < 25) {
    int status;
    // With WNOHANG, 0 means the shell is still running; without this check a loop that failed
    // early would keep the test waiting for 25 lines that never come.
    ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the writer stopped by itself";
    usleep(2000);
  }
  kill(-pid, SIGKILL);
  int status;
  waitpid(pid, &status, 0);
  std::vector<LONG> noted = lines();

  auto app = LogOn();   // the store opens cleanly
  for (LONG oid : noted) EXPECT_EQ(Subject(TaskOf(app.Get(), oid).Get()), u"survivor") << oid;
  // A kill between a commit and its echo leaves a task stored but not noted, so the store may hold
  // more tasks than the list, but not fewer.
  EXPECT_GE(Subjects(Items(app.Get()).Get()).size(), noted.size());
}
