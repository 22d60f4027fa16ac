// A full disk under the store: a small tmpfs as its folder. The change that
// does not fit fails with STG_E_MEDIUMFULL, every change acknowledged before
// it is still there, the file passes integrity_check, and the process goes
// on reading, and writing again once there is room. Tivvel, running on the
// store as it fills, keeps answering and listing what is stored; its own
// change that does not fit is told to the user and kept to save again.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "store/store_fixture.h"
#include "trust/ledger.h"
#include "trust/process.h"
#include "trust/tivvel_rows.h"

namespace {

namespace fs = std::filesystem;

std::u16string Number(size_t i) {
  std::string digits = std::to_string(i);
  return std::u16string(digits.begin(), digits.end());
}

class DiskFullTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    mount_ = folder_ + "/small";
    ASSERT_TRUE(fs::create_directory(mount_));
    if (mount("tivvel-full", mount_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=384k,mode=0700") != 0)
      GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno) << "); run as root to test";
    mounted_ = true;
    path_ = mount_ + "/pim.sqlite";
    setenv("TIVVEL_STORE", path_.c_str(), 1);
  }
  void TearDown() override {
    if (tivvel_ > 0) {
      kill(-tivvel_, SIGKILL);
      trust::Wait(tivvel_);
    }
    if (mounted_) umount2(mount_.c_str(), MNT_DETACH);
  }
  // Starts the built Tivvel, headless, on the store.
  void StartTivvel() {
    setenv("TIVVEL_DISPLAY", "headless", 1);
    mkdir((folder_ + "/run").c_str(), 0700);
    setenv("TIVVEL_RUNTIME", (folder_ + "/run").c_str(), 1);
    tivvel_ = trust::Spawn({TIVVEL_PATH}, "/dev/null", folder_ + "/tivvel.err");
    ASSERT_GT(tivvel_, 0);
  }
  // The rows of Tivvel's list once they are `rows` (or what they are after
  // ten seconds of waiting).
  int WaitRows(int rows) {
    for (int tries = 0; tries < 500 && trust::TivvelRows(tivvel_, folder_) != rows; ++tries) usleep(20000);
    return trust::TivvelRows(tivvel_, folder_);
  }
  void StopTivvel() {
    kill(-tivvel_, SIGKILL);
    trust::Wait(tivvel_);
    tivvel_ = -1;
  }
  std::string mount_;
  bool mounted_ = false;
  pid_t tivvel_ = -1;
};

// Adds tasks with long notes until the store refuses one, then tasks of a
// subject alone until it refuses one of those too, so that no task fits
// whatever room the last long one left; the oids of those it took, and the
// refusal.
HRESULT FillStore(IPOutlookApp* app, std::vector<LONG>* acknowledged) {
  auto items = StoreTest::Items(app);
  std::u16string note(3000, u'n');
  HRESULT failure = S_OK;
  bool small = false;
  for (int i = 0; i < 2000 && (failure == S_OK || !small); ++i) {
    if (failure != S_OK) small = true;
    IDispatch* item = nullptr;
    if (items->Add(&item) != S_OK) return E_FAIL;
    auto task = StoreTest::AsTask(item);
    task->put_Subject(Number(acknowledged->size()).c_str());
    if (!small) task->put_Note(note.c_str());
    failure = task->Save();
    LONG oid = 0;
    if (failure == S_OK && task->get_Oid(&oid) == S_OK) acknowledged->push_back(oid);
  }
  return failure;
}

TEST_F(DiskFullTest, TheChangeThatDoesNotFitFailsAndTheRestStays) {
  auto app = LogOn();
  std::vector<LONG> acknowledged;
  ASSERT_EQ(FillStore(app.Get(), &acknowledged), STG_E_MEDIUMFULL) << "the disk never filled";
  ASSERT_FALSE(acknowledged.empty());

  // An edit that needs more room fails the same way and changes nothing.
  auto first = TaskOf(app.Get(), acknowledged.front());
  std::u16string bigger(60000, u'b');
  ASSERT_EQ(first->put_Note(bigger.c_str()), S_OK);
  EXPECT_EQ(first->Save(), STG_E_MEDIUMFULL);

  // Still readable through this connection and a new one, and sound.
  EXPECT_EQ(Subject(TaskOf(app.Get(), acknowledged.back()).Get()), Number(acknowledged.size() - 1));
  trust::StoreContents store = trust::ReadStore();
  EXPECT_EQ(store.size(), acknowledged.size());
  for (size_t i = 0; i < acknowledged.size(); ++i) EXPECT_EQ(store[acknowledged[i]].subject, Number(i));
  EXPECT_EQ(trust::IntegrityCheck(path_), "ok");

  // Room made outside the store (the tmpfs grown): writing works again.
  ASSERT_EQ(mount(nullptr, mount_.c_str(), nullptr, MS_REMOUNT | MS_NOSUID | MS_NODEV, "size=4m"), 0);
  EXPECT_EQ(first->Save(), S_OK);
  EXPECT_EQ(trust::IntegrityCheck(path_), "ok");
  std::printf("%zu tasks acknowledged before the disk was full\n", acknowledged.size());
}

using trust::TivvelRows;

TEST_F(DiskFullTest, TivvelTellsWhyItsAddDoesNotFitAndKeepsTheText) {
  StartTivvel();
  pid_t tivvel = tivvel_;
  EXPECT_EQ(WaitRows(0), 0) << trust::ReadFile(folder_ + "/tivvel.err");

  // Another client fills the disk; Tivvel lists what was stored.
  std::vector<LONG> acknowledged;
  {
    auto app = LogOn();
    ASSERT_EQ(FillStore(app.Get(), &acknowledged), STG_E_MEDIUMFULL) << "the disk never filled";
  }
  int stored = static_cast<int>(acknowledged.size());
  EXPECT_EQ(WaitRows(stored), stored);

  // Tivvel's own add does not fit: the user is told why, nothing changes,
  // and the text stays in Quick Insert to be saved again.
  auto spy = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {TIVVEL_SPY_PATH, "--pid", std::to_string(tivvel)});
    return trust::Run(args, folder_).code;
  };
  EXPECT_EQ(spy({"type", "no room"}), 0);
  EXPECT_EQ(spy({"key", "Enter"}), 0);
  EXPECT_EQ(trust::TivvelDialogText(tivvel, folder_, u"Warning", u"STATIC"),
            u"The change was not saved. There is insufficient disk space to complete operation.");
  EXPECT_EQ(spy({"key", "Enter"}), 0);   // OK
  EXPECT_EQ(trust::TivvelDialogText(tivvel, folder_, u"Warning", u"STATIC"), std::nullopt);
  EXPECT_EQ(trust::TivvelDialogText(tivvel, folder_, u"Quick Insert", u"EDIT", 1012), u"no room");
  EXPECT_EQ(TivvelRows(tivvel, folder_), stored);
  EXPECT_EQ(trust::IntegrityCheck(path_), "ok");

  // With room again, the kept text is stored by OK, and the next add too.
  ASSERT_EQ(mount(nullptr, mount_.c_str(), nullptr, MS_REMOUNT | MS_NOSUID | MS_NODEV, "size=4m"), 0);
  EXPECT_EQ(spy({"key", "Enter"}), 0);
  EXPECT_EQ(trust::TivvelDialogText(tivvel, folder_, u"Quick Insert", u"EDIT", 1012), std::nullopt);
  EXPECT_EQ(WaitRows(stored + 1), stored + 1);
  EXPECT_EQ(spy({"type", "room again"}), 0);
  EXPECT_EQ(spy({"key", "Enter"}), 0);
  EXPECT_EQ(WaitRows(stored + 2), stored + 2);
  StopTivvel();
  EXPECT_EQ(trust::IntegrityCheck(path_), "ok");
  trust::StoreContents store = trust::ReadStore();
  EXPECT_EQ(store.size(), acknowledged.size() + 2);
  int later = 0, kept = 0;
  for (const auto& [oid, task] : store) {
    later += task.subject == u"room again";
    kept += task.subject == u"no room";
  }
  EXPECT_EQ(later, 1);
  EXPECT_EQ(kept, 1);
}

// The last connection cannot fold its WAL back into the full disk: the file
// stays behind (and, part written, torn) while its WAL holds what was
// committed. Every fresh open sees the store as SQLite does, WAL included,
// while the disk is full and after it has room again.
TEST_F(DiskFullTest, FreshOpensFindEveryTaskTheWalHolds) {
  std::vector<LONG> acknowledged;
  {
    auto app = LogOn();
    ASSERT_EQ(FillStore(app.Get(), &acknowledged), STG_E_MEDIUMFULL) << "the disk never filled";
  }
  ASSERT_TRUE(fs::exists(path_ + "-wal"));
  EXPECT_NE(trust::MainFileCheck(path_), "ok") << "the WAL was folded back: nothing here needs it";
  auto expectEveryTask = [&] {
    trust::StoreContents store = trust::ReadStore();
    EXPECT_EQ(store.size(), acknowledged.size());
    for (size_t i = 0; i < acknowledged.size(); ++i) EXPECT_EQ(store[acknowledged[i]].subject, Number(i));
  };
  int stored = static_cast<int>(acknowledged.size());
  expectEveryTask();
  StartTivvel();
  EXPECT_EQ(WaitRows(stored), stored) << trust::ReadFile(folder_ + "/tivvel.err");
  StopTivvel();

  ASSERT_EQ(mount(nullptr, mount_.c_str(), nullptr, MS_REMOUNT | MS_NOSUID | MS_NODEV, "size=4m"), 0);
  expectEveryTask();
  {
    auto app = LogOn();
    AddTask(app.Get(), u"room again");
  }
  StartTivvel();
  EXPECT_EQ(WaitRows(stored + 1), stored + 1) << trust::ReadFile(folder_ + "/tivvel.err");
  StopTivvel();
  EXPECT_EQ(trust::IntegrityCheck(path_), "ok");
}

}  // namespace
