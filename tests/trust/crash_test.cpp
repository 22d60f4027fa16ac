// Killing a store client at random moments loses nothing it was told is
// stored. The rounds alternate between a task writer (which logs each change
// after the store call returned) and Tivvel itself, killed while it adds a
// task typed into its list. After each SIGKILL the store passes
// integrity_check, opens, holds every acknowledged change (the one change in
// flight may be there or not, never twice) and nothing else, and Tivvel
// starts on it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "objbase.h"
#include "temp_folder.h"
#include "trust/ledger.h"
#include "trust/process.h"

namespace {


int OkLines(const std::string& log) {
  std::ifstream in(log);
  int n = 0;
  for (std::string line; std::getline(in, line);) n += line.rfind("ok ", 0) == 0;
  return n;
}

std::string LastLine(const std::string& log) {
  std::ifstream in(log);
  std::string last;
  for (std::string line; std::getline(in, line);) last = line;
  return last;
}

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

class CrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = folder_ + "/pim.sqlite";
    setenv("TIVVEL_STORE", path_.c_str(), 1);
    setenv("TIVVEL_DISPLAY", "headless", 1);
    ASSERT_EQ(mkdir((folder_ + "/run").c_str(), 0700), 0);
    setenv("TIVVEL_RUNTIME", (folder_ + "/run").c_str(), 1);
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  }
  void TearDown() override {
    CoUninitialize();
  }

  trust::Output Spy(pid_t tivvel, std::vector<std::string> args) {
    args.insert(args.begin(), {TIVVEL_SPY_PATH, "--pid", std::to_string(tivvel)});
    return trust::Run(args, folder_);
  }

  // Starts Tivvel on the store and waits until it answers with its main
  // window and no warning. The pid, or -1.
  pid_t StartTivvel() {
    pid_t pid = trust::Spawn({TIVVEL_PATH}, "/dev/null", folder_ + "/tivvel.err");
    for (int tries = 0; tries < 500; ++tries) {
      trust::Output windows = Spy(pid, {"windows"});
      if (windows.code == 0) {
        bool up = windows.out.find("\"class\":\"TIVVEL\"") != std::string::npos;
        bool warning = windows.out.find("\"text\":\"Warning\"") != std::string::npos;
        if (up && !warning) return pid;
        if (warning) break;
      }
      usleep(20000);
    }
    ADD_FAILURE() << "Tivvel did not start on the store: " << trust::ReadFile(folder_ + "/tivvel.err");
    kill(-pid, SIGKILL);
    trust::Wait(pid);
    return -1;
  }

  TempFolder temp_;
  const std::string& folder_ = temp_.Path();
  std::string path_;
};

TEST_F(CrashTest, EveryAcknowledgedChangeSurvivesSigkill) {
  const int kills = 24;
  std::mt19937 random(2026);
  trust::Ledger ledger;
  int inTheAct = 0, tivvelAdds = 0;
  for (int round = 0; round < kills; ++round) {
    SCOPED_TRACE("kill " + std::to_string(round + 1));
    std::string tag = "r" + std::to_string(round);
    std::vector<std::u16string> acknowledgedByTivvel;
    if (round % 2 == 0) {
      std::string log = folder_ + "/writer-" + std::to_string(round) + ".log";
      pid_t writer = trust::Spawn({TASK_WRITER_PATH, log, tag, "0", std::to_string(random())});
      ASSERT_GT(writer, 0);
      // Some rounds die while starting and logging on, most after some changes.
      int changes = round % 6 == 4 ? 0 : static_cast<int>(random() % 40) + 1;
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
      inTheAct += LastLine(log).rfind("try ", 0) == 0;
    } else {
      // Tivvel adds tasks typed into its list; each whose typing and Enter
      // returned is acknowledged. Then one more, killed on the way.
      pid_t tivvel = StartTivvel();
      ASSERT_GT(tivvel, 0);
      int adds = static_cast<int>(random() % 4);
      for (int i = 0; i <= adds; ++i) {
        std::string subject = tag + "-" + std::to_string(i);
        bool last = i == adds;
        std::string script = "\"$0\" --pid $1 type \"$2\" && \"$0\" --pid $1 key Enter";
        pid_t typing = trust::Spawn({"/bin/sh", "-c", script, TIVVEL_SPY_PATH, std::to_string(tivvel), subject});
        if (last) {
          usleep(random() % 20000);
          ASSERT_EQ(kill(-tivvel, SIGKILL), 0);
          trust::Wait(tivvel);
          trust::Wait(typing);
        } else if (trust::Wait(typing) == 0) {
          acknowledgedByTivvel.push_back(Wide(subject));
        }
      }
    }

    EXPECT_EQ(trust::IntegrityCheck(path_), "ok");
    trust::StoreContents store = trust::ReadStore();
    for (const std::u16string& subject : acknowledgedByTivvel) {
      int copies = 0;
      for (const auto& [oid, task] : store) copies += task.subject == subject;
      EXPECT_EQ(copies, 1) << std::string(subject.begin(), subject.end());
    }
    tivvelAdds += static_cast<int>(acknowledgedByTivvel.size());
    if (round % 2 == 1) {
      std::u16string prefix = Wide(tag + "-");
      for (const auto& [oid, task] : store)
        if (task.subject.rfind(prefix, 0) == 0) ledger.Adopt(oid, task);
    }
    for (const std::string& mismatch : ledger.Check(store)) ADD_FAILURE() << mismatch;
    ledger.Settle(store);
  }
  pid_t last = StartTivvel();
  EXPECT_GT(last, 0);
  if (last > 0) {
    kill(-last, SIGKILL);
    trust::Wait(last);
  }
  EXPECT_EQ(ledger.failed, 0);
  std::printf("%d kills survived (%d of writers, %d inside a change; %d of Tivvel), %ld writer changes and %d "
              "Tivvel adds checked\n",
              kills, (kills + 1) / 2, inTheAct, kills / 2, ledger.acknowledged, tivvelAdds);
}

// The import of 20,000 tasks commits them in one transaction; closing, the
// tool folds the WAL back into the file, and is killed in the middle of it.
// The file is then torn and only the WAL makes it whole: every fresh open
// must see the store through its WAL and find every imported task.
TEST_F(CrashTest, AKillWhileAnImportIsFoldedBackLosesNothing) {
  const int tasks = 20000;
  std::string calendar = folder_ + "/tasks.ics";
  {
    std::ofstream out(calendar, std::ios::binary);
    out << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Tivvel tests//EN\r\n";
    for (int i = 0; i < tasks; ++i)
      out << "BEGIN:VTODO\r\nUID:import-" << i << "@tivvel.test\r\nSUMMARY:import-" << i << "\r\nEND:VTODO\r\n";
    out << "END:VCALENDAR\r\n";
  }
  // The file grows only when the WAL is folded back into it: the kill comes
  // as soon as it does. Where it lands a moment late, another try.
  bool torn = false;
  int attempts = 0;
  for (; attempts < 10 && !torn; ++attempts) {
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path_ + suffix);
    ASSERT_EQ(trust::Run({TIVVEL_PIM_PATH, "tasks", "add", "seed"}, folder_).code, 0);
    auto before = std::filesystem::file_size(path_);
    pid_t import = trust::Spawn({TIVVEL_PIM_PATH, "import", calendar});
    ASSERT_GT(import, 0);
    std::error_code error;
    while (std::filesystem::file_size(path_, error) <= before && waitpid(import, nullptr, WNOHANG) == 0) {
    }
    kill(-import, SIGKILL);
    trust::Wait(import);
    torn = std::filesystem::exists(path_ + "-wal") && trust::MainFileCheck(path_) != "ok";
  }
  ASSERT_TRUE(torn) << "no kill landed while the WAL was folded back";
  std::printf("killed while folding the WAL back at try %d\n", attempts);

  trust::StoreContents store = trust::ReadStore();
  EXPECT_EQ(store.size(), static_cast<size_t>(tasks) + 1);
  int imported = 0;
  for (const auto& [oid, task] : store) imported += task.subject.rfind(u"import-", 0) == 0;
  EXPECT_EQ(imported, tasks);
  EXPECT_EQ(trust::Run({TIVVEL_PIM_PATH, "tasks", "add", "after"}, folder_).code, 0);
  pid_t tivvel = StartTivvel();
  EXPECT_GT(tivvel, 0);
  if (tivvel > 0) {
    kill(-tivvel, SIGKILL);
    trust::Wait(tivvel);
  }
  EXPECT_EQ(trust::IntegrityCheck(path_), "ok");
}

}  // namespace
