// Store files that are not a usable store, met by the program: each gives one
// "Warning" box saying "Logon failed.", the process ends with exit code 0,
// and the file is left byte for byte as it was. Each case is met twice: by
// the program's connection in a child process of this test (the connection
// ends the process), and by the built tivvel, driven through tivvel-spy.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "automation/driver.h"
#include "ipc/json.h"
#include "objbase.h"
#include "pimstore.h"
#include "program/connect_and_answer.h"
#include "store/task_store.h"
#include "temp_folder.h"
#include "trust/process.h"
#include "trust/tivvel_rows.h"

namespace {

namespace fs = std::filesystem;


std::string ReadBytes(const std::string& path) {
  if (!fs::is_regular_file(path)) return "(not a file)";
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Sql(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// A real store of `tasks` tasks at path, made through the store itself.
void MakeStore(const std::string& path, int tasks) {
  setenv("TIVVEL_STORE", path.c_str(), 1);
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  IPOutlookApp* app = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp,
                             reinterpret_cast<LPVOID*>(&app)),
            S_OK);
  ASSERT_EQ(app->Logon(nullptr), S_OK);
  IFolder* folder = nullptr;
  IPOutlookItemCollection* items = nullptr;
  ASSERT_EQ(app->GetDefaultFolder(olFolderTasks, &folder), S_OK);
  ASSERT_EQ(folder->get_Items(&items), S_OK);
  std::u16string note(300, u'n');
  for (int i = 0; i < tasks; ++i) {
    IDispatch* item = nullptr;
    ASSERT_EQ(items->Add(&item), S_OK);
    auto* task = static_cast<ITask*>(item);
    task->put_Subject(u"kept");
    task->put_Note(note.c_str());
    EXPECT_EQ(task->Save(), S_OK);
    task->Release();
  }
  items->Release();
  folder->Release();
  app->Logoff();
  app->Release();
  CoUninitialize();
  fs::remove(path + "-wal");
  fs::remove(path + "-shm");
}

// The user the restricted cases run as: nobody when we are root (whom modes
// do not stop), else ourselves.
struct User {
  uid_t uid;
  gid_t gid;
};
std::optional<User> RestrictedUser() {
  if (geteuid() != 0) return User{geteuid(), getegid()};
  if (const passwd* nobody = getpwnam("nobody")) return User{nobody->pw_uid, nobody->pw_gid};
  return std::nullopt;
}

// In the child: becomes user (when it is another one), then connects and
// answers the box (program/connect_and_answer.h).
void ConnectAndAnswerAs(std::optional<User> user) {
  if (user && user->uid != geteuid()) {
    if (setgroups(0, nullptr) != 0 || setgid(user->gid) != 0 || setuid(user->uid) != 0) return;
  }
  tivvel::test::ConnectAndAnswer();
}

struct BadStore {
  const char* name;
  void (*make)(const std::string& path);
  bool restricted;   // made for, and run as, the restricted user
};

const BadStore kBadStores[] = {
    {"Empty", [](const std::string& p) { std::ofstream(p).flush(); }, false},
    {"RandomBytes", [](const std::string& p) {
       std::mt19937 random(11);
       std::string bytes(16384, '\0');
       for (char& c : bytes) c = static_cast<char>(random());
       std::ofstream(p, std::ios::binary) << bytes;
     }, false},
    {"RandomBytesAfterTheSqliteHeader", [](const std::string& p) {
       std::mt19937 random(12);
       std::string bytes(8192, '\0');
       for (char& c : bytes) c = static_cast<char>(random());
       std::ofstream(p, std::ios::binary) << std::string("SQLite format 3", 16) << bytes;
     }, false},
    {"Truncated", [](const std::string& p) {
       MakeStore(p, 400);
       ASSERT_EQ(truncate(p.c_str(), static_cast<off_t>(fs::file_size(p) / 3)), 0);
     }, false},
    {"AnotherSchema", [](const std::string& p) {
       Sql(p, "CREATE TABLE tasks(id INTEGER PRIMARY KEY, title TEXT); INSERT INTO tasks(title) VALUES ('x');");
     }, false},
    {"NewerSchemaVersion", [](const std::string& p) {
       MakeStore(p, 2);
       Sql(p, "PRAGMA user_version = 6");
     }, false},
    {"ADirectory", [](const std::string& p) { fs::create_directory(p); }, false},
    {"UnreadableFile", [](const std::string& p) {
       MakeStore(p, 2);
       ASSERT_EQ(chmod(p.c_str(), 0200), 0);
     }, true},
    {"ReadOnlyFolder", [](const std::string& p) {
       // A store the user owns and may write, in a folder the user may not
       // write: its -wal and -shm cannot be made.
       MakeStore(p, 2);
       ASSERT_EQ(chmod(fs::path(p).parent_path().c_str(), 0555), 0);
     }, true},
};

void PrintTo(const BadStore& bad, std::ostream* out) { *out << bad.name; }

class BadStoreFiles : public ::testing::TestWithParam<BadStore> {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    folder_ = base_ + "/data";
    path_ = folder_ + "/pim.sqlite";
    ASSERT_TRUE(fs::create_directory(folder_));
    setenv("TIVVEL_STORE", path_.c_str(), 1);
    setenv("TIVVEL_DISPLAY", "headless", 1);
    setenv("TIVVEL_RUNTIME", (base_ + "/run").c_str(), 1);
  }
  // Hands the folders, and the store if there is one, to user.
  void GiveTo(const User& user) {
    ASSERT_EQ(chmod(base_.c_str(), 0755), 0);
    fs::create_directory(base_ + "/run");
    ASSERT_EQ(chmod((base_ + "/run").c_str(), 0700), 0);
    for (const std::string& p : {base_ + "/run", folder_, path_}) {
      if (fs::exists(p)) {
        ASSERT_EQ(chown(p.c_str(), user.uid, user.gid), 0) << p;
      }
    }
  }
  // Makes the case's file, for the restricted user when it asks for one
  // (nullopt then means there is none and the case is skipped).
  bool Make(const BadStore& bad, std::optional<User>* user) {
    if (bad.restricted) {
      *user = RestrictedUser();
      if (!*user) return false;
      // Made as the store's owner would have made it, then restricted.
      MakeStore(path_, 0);
      GiveTo(**user);
      fs::remove(path_);
    }
    bad.make(path_);
    if (*user) {
      EXPECT_EQ(chown(path_.c_str(), (*user)->uid, (*user)->gid), 0);
    }
    before_ = ReadBytes(path_);
    stat(path_.c_str(), &was_);
    return true;
  }
  void ExpectUnchanged() {
    struct stat now{};
    ASSERT_EQ(stat(path_.c_str(), &now), 0);
    EXPECT_EQ(now.st_mode, was_.st_mode);
    EXPECT_EQ(now.st_size, was_.st_size);
    EXPECT_EQ(ReadBytes(path_), before_);
    EXPECT_FALSE(fs::exists(path_ + "-wal"));
    EXPECT_FALSE(fs::exists(path_ + "-journal"));
  }
  TempFolder temp_;
  const std::string& base_ = temp_.Path();
  std::string folder_, path_, before_;
  struct stat was_{};
};

class BadStoreDeathTest : public BadStoreFiles {};

TEST_P(BadStoreDeathTest, LogonFailsAndTheFileStaysAsItWas) {
  std::optional<User> user;
  if (!Make(GetParam(), &user)) GTEST_SKIP() << "no second user to be refused by the file's modes";
  EXPECT_EXIT(ConnectAndAnswerAs(user), ::testing::ExitedWithCode(0),
              "boxes=1 caption=\\[Warning\\] text=\\[Logon failed\\.\\] owner=none");
  ExpectUnchanged();
}

INSTANTIATE_TEST_SUITE_P(Files, BadStoreDeathTest, ::testing::ValuesIn(kBadStores),
                         [](const auto& info) { return std::string(info.param.name); });

using tivvel::ipc::json::Value;

// What the device shows, as tivvel-spy reports it; null when it does not answer.
std::optional<Value> Windows(const std::vector<std::string>& as, const std::string& scratch) {
  auto args = as;
  args.insert(args.end(), {TIVVEL_SPY_PATH, "windows"});
  trust::Output spy = trust::Run(args, scratch);
  if (spy.code != 0) return std::nullopt;
  std::string error;
  return tivvel::ipc::json::Parse(spy.out, error);
}

// The message boxes the device shows, once it answers; null when it never does.
struct Boxes {
  int count = 0;
  std::u16string caption, text;
};
std::optional<Boxes> WaitForBoxes(const std::vector<std::string>& as, const std::string& scratch) {
  std::optional<Value> shown;
  for (int tries = 0; tries < 200 && !shown; ++tries) {
    shown = Windows(as, scratch);
    if (!shown) usleep(50000);
  }
  if (!shown) return std::nullopt;
  Boxes boxes;
  for (const auto& w : shown->Get("windows")->array) {
    if (w.Get("class")->string == u"#32770") {
      ++boxes.count;
      boxes.caption = w.Get("text")->string;
    }
    if (w.Get("class")->string == u"STATIC" && !w.Get("text")->string.empty()) boxes.text = w.Get("text")->string;
  }
  return boxes;
}

class BadStoreEndToEnd : public BadStoreFiles {};

TEST_P(BadStoreEndToEnd, TivvelShowsOneWarningAndEndsWithZero) {
  std::optional<User> user;
  if (!Make(GetParam(), &user)) GTEST_SKIP() << "no second user to be refused by the file's modes";
  std::vector<std::string> as;   // the restricted user runs both tivvel and tivvel-spy
  if (user && user->uid != geteuid()) {
    as = {"/usr/bin/setpriv", "--reuid=" + std::to_string(user->uid), "--regid=" + std::to_string(user->gid),
          "--clear-groups"};
    auto probe = as;
    probe.insert(probe.end(), {"/usr/bin/test", "-x", TIVVEL_PATH});
    if (access(as[0].c_str(), X_OK) != 0 || trust::Run(probe, base_).code != 0)
      GTEST_SKIP() << "the second user cannot run the built tivvel";
  }
  auto args = as;
  args.push_back(TIVVEL_PATH);
  pid_t tivvel = trust::Spawn(args, base_ + "/tivvel.out", base_ + "/tivvel.err");
  ASSERT_GT(tivvel, 0);

  // Wait for the box (the device answers once it is up).
  std::optional<Boxes> shown = WaitForBoxes(as, base_);
  ASSERT_TRUE(shown) << trust::ReadFile(base_ + "/tivvel.err");
  EXPECT_EQ(shown->count, 1);
  EXPECT_EQ(shown->caption, u"Warning");
  EXPECT_EQ(shown->text, u"Logon failed.");

  auto enter = as;
  enter.insert(enter.end(), {TIVVEL_SPY_PATH, "key", "Enter"});
  // The key ends the program: the command succeeds as it ends.
  EXPECT_EQ(trust::Run(enter, base_).code, 0);
  EXPECT_EQ(trust::WaitAtMost(tivvel, 10), 0);
  ExpectUnchanged();
}

INSTANTIATE_TEST_SUITE_P(Files, BadStoreEndToEnd, ::testing::ValuesIn(kBadStores),
                         [](const auto& info) { return std::string(info.param.name); });

// A sound store that another program (not SQLite) keeps locked: Tivvel gives
// the same one warning after one busy timeout, says why (busy, not damaged),
// and the store, untouched, serves the next start once the lock is gone.
TEST_F(BadStoreFiles, ALockedStoreIsBusyNotDamaged) {
  MakeStore(path_, 3);
  std::string before = ReadBytes(path_);
  int locked = open(path_.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(locked, 0);
  struct flock lock{};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(fcntl(locked, F_SETLK, &lock), 0);
  setenv("TIVVEL_BUSY_TIMEOUT_MS", "200", 1);
  pid_t tivvel = trust::Spawn({TIVVEL_PATH}, base_ + "/tivvel.out", base_ + "/tivvel.err");
  ASSERT_GT(tivvel, 0);
  std::optional<Boxes> shown = WaitForBoxes({}, base_);
  ASSERT_TRUE(shown) << trust::ReadFile(base_ + "/tivvel.err");
  EXPECT_EQ(shown->count, 1);
  EXPECT_EQ(shown->caption, u"Warning");
  EXPECT_EQ(shown->text, u"Logon failed.");
  trust::Run({TIVVEL_SPY_PATH, "key", "Enter"}, base_);
  EXPECT_EQ(trust::WaitAtMost(tivvel, 10), 0);
  std::string why = trust::ReadFile(base_ + "/tivvel.err");
  EXPECT_NE(why.find(path_ + " is busy"), std::string::npos) << why;
  EXPECT_EQ(why.find("damaged"), std::string::npos) << why;
  EXPECT_TRUE(ReadBytes(path_) == before);
  close(locked);

  tivvel = trust::Spawn({TIVVEL_PATH}, base_ + "/tivvel.out", base_ + "/tivvel.err");
  int rows = -1;
  for (int tries = 0; tries < 200 && rows != 3; ++tries, usleep(50000)) rows = trust::TivvelRows(tivvel, base_);
  EXPECT_EQ(rows, 3) << trust::ReadFile(base_ + "/tivvel.err");
  kill(-tivvel, SIGKILL);
  trust::Wait(tivvel);
}

}  // namespace
