// Opening a store that is not at rest: locked by another program, with a
// -wal left behind, written by many processes at once, or beside the files
// of a creation that was cut off.
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include "pim/store.h"
#include "run_tool.h"
#include "store_fixture.h"

namespace {

namespace fs = std::filesystem;

class StoreOpenTest : public StoreTest {
 public:
  void SetUp() override {
    StoreTest::SetUp();
    setenv("TIVVEL_BUSY_TIMEOUT_MS", "200", 1);
  }
  ToolResult Run(std::vector<std::string> args) { return RunTool(args, folder_); }
  std::string Ok(std::vector<std::string> args) {
    ToolResult r = Run(args);
    EXPECT_EQ(r.exit, 0) << r.err;
    return r.out;
  }
  int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }
};

void Sql(sqlite3* db, const char* sql) {
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
}

// Another program (not SQLite) holds a POSIX lock on the whole store file.
// A write lock keeps everyone out: busy, after one busy timeout, and never
// "damaged". A read lock keeps out nobody who uses the store in WAL mode.
TEST_F(StoreOpenTest, AFileLockOfAnotherProgramIsBusyNeverDamage) {
  Ok({"tasks", "add", "first"});
  struct Case {
    short type;
    bool usable;
  };
  for (Case c : {Case{F_WRLCK, false}, Case{F_RDLCK, true}}) {
    SCOPED_TRACE(c.type == F_WRLCK ? "write lock" : "read lock");
    int fd = open(path_.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct flock lock{};
    lock.l_type = c.type;
    lock.l_whence = SEEK_SET;   // from 0 to the end, however far it grows
    ASSERT_EQ(fcntl(fd, F_SETLK, &lock), 0);
    for (std::vector<std::string> command : {std::vector<std::string>{"tasks", "list"}, {"tasks", "add", "second"}}) {
      ToolResult r = Run(command);
      EXPECT_EQ(r.exit, c.usable ? 0 : 1) << r.err;
      if (!c.usable) {
        EXPECT_NE(r.err.find(path_ + " is busy"), std::string::npos) << r.err;
      }
      EXPECT_EQ(r.err.find("damaged"), std::string::npos) << r.err;
    }
    close(fd);
  }
  std::string list = Ok({"tasks", "list"});
  EXPECT_EQ(Lines(list), 2) << list;   // the add under the read lock, not the one under the write lock
  EXPECT_EQ(Run({"tasks", "list"}).err, "");
}

// A store whose -wal was left behind by a connection that did not close
// (killed: its -shm stays too) or that was restored from a copy without its
// -shm. What the WAL's committed frames hold is what SQLite will see: tasks
// the main file does not hold yet, or a trigger that deletes every other task
// on the next insert. The store is judged with its WAL, also when it is
// reached through a symbolic link (its -wal is beside the file the link
// leads to); one that fails is left byte for byte, -wal included.
TEST_F(StoreOpenTest, AStoreIsJudgedWithTheFramesOfItsLeftOverWal) {
  const char* trigger = "CREATE TRIGGER purge AFTER INSERT ON tasks BEGIN DELETE FROM tasks WHERE oid <> new.oid; END";
  struct Case {
    const char* name;
    const char* sql;
    bool keepShm;
    bool throughLink;
    bool sound;
  };
  const Case cases[] = {
      {"tasks, -shm kept", nullptr, true, false, true},
      {"tasks, no -shm", nullptr, false, false, true},
      {"a trigger, -shm kept", trigger, true, false, false},
      {"a trigger, no -shm", trigger, false, false, false},
      {"a trigger, -shm kept, through a link", trigger, true, true, false},
  };
  std::string link = folder_ + "/link.sqlite";
  fs::create_symlink(path_, link);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path_ + suffix);
    Ok({"tasks", "add", "one"});
    Ok({"tasks", "add", "two"});
    // Another connection commits into the WAL; the files are copied as they
    // are then, and put back after it has closed (and folded the WAL back).
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    Sql(other, "PRAGMA wal_autocheckpoint = 0; SELECT count(*) FROM tasks");   // its lock keeps the WAL
    if (c.sql) {
      Sql(other, c.sql);
    } else {
      Ok({"tasks", "add", "three"});   // its own WAL frames, under the other connection's open WAL
    }
    std::string saved = folder_ + "/saved";
    fs::create_directory(saved);
    for (std::string suffix : {"", "-wal", "-shm"}) {
      if (suffix != "-shm" || c.keepShm) fs::copy_file(path_ + suffix, saved + "/s" + suffix);
    }
    sqlite3_close(other);
    for (const char* suffix : {"", "-wal", "-shm"}) {
      fs::remove(path_ + suffix);
      if (fs::exists(saved + "/s" + suffix)) fs::copy_file(saved + "/s" + suffix, path_ + suffix);
    }
    fs::remove_all(saved);
    ASSERT_GT(fs::file_size(path_ + "-wal"), 0u);
    std::string file = ReadBytes(path_), wal = ReadBytes(path_ + "-wal");

    std::vector<std::string> store = {"--store", c.throughLink ? link : path_};
    auto command = [&](std::vector<std::string> words) {
      words.insert(words.begin(), store.begin(), store.end());
      return words;
    };
    ToolResult add = Run(command({"tasks", "add", "four"}));
    if (c.sound) {
      EXPECT_EQ(add.exit, 0) << add.err;
      EXPECT_EQ(Lines(Ok(command({"tasks", "list"}))), 4);
    } else {
      EXPECT_EQ(add.exit, 1);
      EXPECT_NE(add.err.find("unknown schema"), std::string::npos) << add.err;
      EXPECT_TRUE(ReadBytes(path_) == file);
      EXPECT_TRUE(ReadBytes(path_ + "-wal") == wal);
      EXPECT_EQ(fs::exists(path_ + "-shm"), c.keepShm);
      EXPECT_EQ(Run(command({"tasks", "list"})).exit, 1);
    }
  }
}

// Eight processes add tasks at once, each add a process of its own that opens
// and checks the store while the others commit and fold the WAL back. No
// add is refused, and every one is stored.
TEST_F(StoreOpenTest, EightProcessesAddingAtOnceNeverFindTheStoreDamaged) {
  const int writers = 8, adds = 150;
  setenv("TIVVEL_BUSY_TIMEOUT_MS", "5000", 1);   // eight writers may keep each other waiting a while
  Ok({"tasks", "add", "first"});
  std::string loop =
      "i=0; while [ $i -lt $2 ]; do \"$0\" tasks add \"$1-$i\" >/dev/null 2>>\"$1.err\" || echo \"$i\" >> \"$1.failed\";"
      " i=$((i+1)); done";
  std::vector<pid_t> pids;
  for (int w = 0; w < writers; ++w) {
    pids.push_back(SpawnToolScript(loop, {folder_ + "/w" + std::to_string(w), std::to_string(adds)}));
    ASSERT_GT(pids.back(), 0);
  }
  for (pid_t pid : pids) EXPECT_EQ(WaitTool(pid), 0);
  for (int w = 0; w < writers; ++w) {
    std::string tag = folder_ + "/w" + std::to_string(w);
    EXPECT_FALSE(fs::exists(tag + ".failed")) << ReadBytes(tag + ".err");
  }
  EXPECT_EQ(Lines(Ok({"tasks", "list"})), 1 + writers * adds);
}

// A creation of the store cut off by a kill leaves its temporary file (with
// -wal, -shm or -journal). The next open removes those whose creator is
// gone, and leaves an attempt that is still at work (it holds the flock of
// its temporary file) and every file not of that exact naming alone.
TEST_F(StoreOpenTest, TheNextOpenRemovesTheFilesOfDeadCreationsOnly) {
  auto make = [&](const std::string& name) { std::ofstream(folder_ + "/" + name) << "x"; };
  const std::vector<std::string> dead = {"pim.sqlite.new-a1B2c3",     "pim.sqlite.new-a1B2c3-wal",
                                         "pim.sqlite.new-a1B2c3-shm", "pim.sqlite.new-ZZZZZZ",
                                         "pim.sqlite.new-ZZZZZZ-journal", "pim.sqlite.new-qqqqqq-wal"};
  const std::vector<std::string> kept = {"pim.sqlite.new-L1ve00", "pim.sqlite.new-L1ve00-wal",
                                         "pim.sqlite.new-12345",  "pim.sqlite.new-a1B2c3.bak",
                                         "pim.sqlite.new-a1B2c3-wal2", "other.sqlite.new-a1B2c3",
                                         "pim.sqlite.new-a1-2c3"};
  for (const auto& name : dead) make(name);
  for (const auto& name : kept) make(name);
  int live = open((folder_ + "/pim.sqlite.new-L1ve00").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(live, 0);
  ASSERT_EQ(flock(live, LOCK_EX), 0);   // a creation still at work

  Ok({"tasks", "add", "first"});
  for (const auto& name : dead) EXPECT_FALSE(fs::exists(folder_ + "/" + name)) << name;
  for (const auto& name : kept) EXPECT_TRUE(fs::exists(folder_ + "/" + name)) << name;
  close(live);
  EXPECT_EQ(Lines(Ok({"tasks", "list"})), 1);
}

// A creation killed part way through leaves its temporary file (and maybe
// its -wal or -journal) beside the store's place: the next open removes them.
TEST_F(StoreOpenTest, TheFilesOfAKilledCreationGoWithTheNextOpen) {
  auto leftovers = [&] {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder_))
      count += entry.path().filename().string().rfind("pim.sqlite.new-", 0) == 0;
    return count;
  };
  bool cut = false;
  for (int attempt = 0; attempt < 20 && !cut; ++attempt) {
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path_ + suffix);
    pid_t tool = SpawnTool({"tasks", "list"});
    ASSERT_GT(tool, 0);
    while (leftovers() == 0 && waitpid(tool, nullptr, WNOHANG) == 0) {
    }
    kill(tool, SIGKILL);
    WaitTool(tool);
    cut = leftovers() > 0;
  }
  ASSERT_TRUE(cut) << "no kill landed inside a creation";
  Ok({"tasks", "add", "after"});
  EXPECT_EQ(leftovers(), 0);
  EXPECT_EQ(Lines(Ok({"tasks", "list"})), 1);
}

}  // namespace

// A second connection beside an open store is not judged again, but a file
// put in the store's place since is not taken for it.
TEST_F(StoreOpenTest, ASecondConnectionBesideAStoreTakesOnlyThatStore) {
  HRESULT hr = S_OK;
  auto first = pim::Store::Open(path_, &hr, nullptr);
  ASSERT_TRUE(first);
  LONG oid = 0;
  ASSERT_EQ(first->CreateTask({}, &oid), S_OK);
  auto beside = first->OpenBeside(&hr, nullptr);
  ASSERT_TRUE(beside);
  pim::TaskRecord read;
  EXPECT_EQ(beside->GetTask(oid, &read), S_OK);

  fs::rename(path_, path_ + ".moved");
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
  Sql(other, "PRAGMA journal_mode = WAL; CREATE TABLE t(x); PRAGMA user_version = 2;");
  sqlite3_close(other);
  std::string message;
  EXPECT_FALSE(first->OpenBeside(&hr, &message));
  EXPECT_EQ(hr, E_FAIL);
  EXPECT_NE(message.find("no longer the store"), std::string::npos) << message;
  // Nor a path where nothing is any more: nothing is made there.
  fs::remove(path_);
  EXPECT_FALSE(first->OpenBeside(&hr, nullptr));
  EXPECT_FALSE(fs::exists(path_));
}
