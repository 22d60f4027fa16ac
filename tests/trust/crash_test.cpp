// Killing a writer at random moments loses nothing it was told is stored:
// after each SIGKILL the store passes integrity_check, opens, and holds every
// change the writers' logs acknowledge (the one change in flight may be
// there or not, never twice), and nothing they do not.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "objbase.h"
#include "trust/ledger.h"

namespace {

namespace fs = std::filesystem;

int OkLines(const std::string& log) {
  std::ifstream in(log);
  int n = 0;
  for (std::string line; std::getline(in, line);) n += line.rfind("ok ", 0) == 0;
  return n;
}

class CrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tivvel-crash-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    path_ = folder_ + "/pim.sqlite";
    setenv("TIVVEL_STORE", path_.c_str(), 1);
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  }
  void TearDown() override {
    CoUninitialize();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  std::string folder_, path_;
};

TEST_F(CrashTest, EveryAcknowledgedChangeSurvivesSigkill) {
  const int kills = 24;
  std::mt19937 random(2026);
  trust::Ledger ledger;
  int killedInTheAct = 0;
  for (int round = 0; round < kills; ++round) {
    SCOPED_TRACE("kill " + std::to_string(round + 1));
    std::string log = folder_ + "/writer-" + std::to_string(round) + ".log";
    pid_t writer = trust::Spawn({TASK_WRITER_PATH, log, "r" + std::to_string(round), "0",
                                 std::to_string(random())});
    ASSERT_GT(writer, 0);
    // Some rounds die while starting and logging on, most after some changes.
    int changes = round % 6 == 5 ? 0 : static_cast<int>(random() % 40) + 1;
    while (OkLines(log) < changes) {
      int status;
      ASSERT_EQ(waitpid(writer, &status, WNOHANG), 0) << "the writer ended by itself";
      usleep(500);
    }
    usleep(random() % 3000);
    ASSERT_EQ(kill(-writer, SIGKILL), 0);
    EXPECT_EQ(trust::Wait(writer), -1);

    std::string problem;
    ASSERT_TRUE(ledger.Apply(log, &problem)) << problem;
    EXPECT_EQ(trust::IntegrityCheck(path_), "ok");
    trust::StoreContents store = trust::ReadStore();
    for (const std::string& mismatch : ledger.Check(store)) ADD_FAILURE() << mismatch;
    std::ifstream in(log);
    std::string last, line;
    while (std::getline(in, line)) last = line;
    killedInTheAct += last.rfind("try ", 0) == 0;
    ledger.Settle(store);
  }
  EXPECT_EQ(ledger.failed, 0);
  std::printf("%d kills survived, %ld acknowledged changes checked, %d kills inside a change\n", kills,
              ledger.acknowledged, killedInTheAct);
}

}  // namespace
