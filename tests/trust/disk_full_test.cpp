// A full disk under the store: a small tmpfs as its folder. The change that
// does not fit fails with STG_E_MEDIUMFULL, every change acknowledged before
// it is still there, the file passes integrity_check, and the process goes
// on reading, and writing again once there is room.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "store/store_fixture.h"
#include "trust/ledger.h"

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
    if (mounted_) umount2(mount_.c_str(), MNT_DETACH);
    StoreTest::TearDown();
  }
  std::string mount_;
  bool mounted_ = false;
};

TEST_F(DiskFullTest, TheChangeThatDoesNotFitFailsAndTheRestStays) {
  auto app = LogOn();
  auto items = Items(app.Get());
  std::u16string note(3000, u'n');
  std::vector<LONG> acknowledged;
  HRESULT failure = S_OK;
  for (int i = 0; i < 1000 && failure == S_OK; ++i) {
    IDispatch* item = nullptr;
    ASSERT_EQ(items->Add(&item), S_OK);
    auto task = AsTask(item);
    task->put_Subject(Number(static_cast<size_t>(i)).c_str());
    task->put_Note(note.c_str());
    failure = task->Save();
    LONG oid = 0;
    if (failure == S_OK && task->get_Oid(&oid) == S_OK) acknowledged.push_back(oid);
  }
  ASSERT_EQ(failure, STG_E_MEDIUMFULL) << "the disk never filled";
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

}  // namespace
