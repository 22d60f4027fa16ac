// Starting Tivvel while it runs: the second process finds the first by its
// class and title, steps its category filter when it is in front, brings it
// (or its open dialog) forward and ends with code 0.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "multi/device_processes.h"

using namespace tivvel::test;

namespace {

const std::vector<std::u16string> kAllRows{u"   Buy milk", u"   Write report"};

class SecondStart : public DeviceProcesses {
 protected:
  void SetUp() override {
    DeviceProcesses::SetUp();
    AddTask("Write report", "Work");
    AddTask("Buy milk");
  }
  std::string Pid(pid_t pid) { return std::to_string(pid); }
  void Ok(const std::vector<std::string>& args) {
    Result r = Spy(args);
    ASSERT_EQ(r.code, 0) << r.err;
  }
};

}  // namespace

TEST_F(SecondStart, WhileInFrontStepsTheCategoryFilter) {
  pid_t first = StartTivvel();
  Value state = Windows(first);
  ASSERT_EQ(Panes(state).at(0), u"all cat.");
  ASSERT_EQ(Rows(state), kAllRows);
  const std::u16string steps[][2] = {{u"no cat.", u"   Buy milk"}, {u"Work", u"   Write report"}};
  for (const auto& step : steps) {
    Result second = Run(TIVVEL_BIN);
    EXPECT_EQ(second.code, 0) << second.err;
    state = Windows(first);
    EXPECT_EQ(Panes(state).at(0), step[0]);
    EXPECT_EQ(Rows(state), std::vector<std::u16string>{step[1]});
    EXPECT_EQ(state.Get("foreground")->Integer(), HandleOf(FindWindowIn(state, u"TIVVEL", u"Tivvel")));
  }
  // Still one Tivvel: the second starts created nothing.
  EXPECT_EQ(Spy({"idle"}).code, 0);
}

TEST_F(SecondStart, WhileAnotherProgramIsInFrontOnlyBringsItForward) {
  pid_t first = StartTivvel();
  Ok({"--pid", Pid(first), "foreground", "none"});
  ASSERT_EQ(Windows(first).Get("foreground")->Integer(), 0);
  Result second = Run(TIVVEL_BIN);
  EXPECT_EQ(second.code, 0) << second.err;
  Value state = Windows(first);
  EXPECT_EQ(Panes(state).at(0), u"all cat.");
  EXPECT_EQ(Rows(state), kAllRows);
  EXPECT_EQ(state.Get("foreground")->Integer(), HandleOf(FindWindowIn(state, u"TIVVEL", u"Tivvel")));
  // In front now: the next start steps the filter.
  EXPECT_EQ(Run(TIVVEL_BIN).code, 0);
  EXPECT_EQ(Panes(Windows(first)).at(0), u"no cat.");
}

TEST_F(SecondStart, WhileADialogIsOpenSendsNothingAndBringsTheDialogForward) {
  pid_t first = StartTivvel();
  Ok({"--pid", Pid(first), "key", "ctrl+c"});
  Value state = Windows(first);
  int64_t dialog = HandleOf(FindWindowIn(state, u"#32770", u"Categories"));
  ASSERT_NE(dialog, 0) << "the Categories dialog did not open";
  ASSERT_EQ(state.Get("foreground")->Integer(), dialog);

  // In front with the dialog: the dialog is the foreground window.
  EXPECT_EQ(Run(TIVVEL_BIN).code, 0);
  state = Windows(first);
  EXPECT_EQ(Panes(state).at(0), u"all cat.");
  EXPECT_EQ(state.Get("foreground")->Integer(), dialog);

  // Behind another program: the dialog, not the main window, comes forward.
  Ok({"--pid", Pid(first), "foreground", "none"});
  EXPECT_EQ(Run(TIVVEL_BIN).code, 0);
  state = Windows(first);
  EXPECT_EQ(Panes(state).at(0), u"all cat.");
  EXPECT_EQ(state.Get("foreground")->Integer(), dialog);
  EXPECT_EQ(HandleOf(FindWindowIn(state, u"#32770", u"Categories")), dialog);
}

TEST_F(SecondStart, AKilledTivvelsLeftoversDoNotStopANewStart) {
  pid_t killed = StartTivvel();
  kill(killed, SIGKILL);
  WaitForExit(killed);
  struct stat st {};
  ASSERT_EQ(lstat((Runtime() + "/" + Pid(killed) + ".spy").c_str(), &st), 0) << "the socket should be left over";
  ASSERT_EQ(lstat((Runtime() + "/foreground").c_str(), &st), 0) << "the record of the front should be left over";

  pid_t next = StartTivvel();
  Value state = Windows(next);
  const Value* main = FindWindowIn(state, u"TIVVEL", u"Tivvel");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->Get("pid")->Integer(), next);
  EXPECT_EQ(state.Get("foreground")->Integer(), HandleOf(main));
  EXPECT_NE(lstat((Runtime() + "/" + Pid(killed) + ".spy").c_str(), &st), 0);
  // And it is the one a further start hands over to.
  EXPECT_EQ(Run(TIVVEL_BIN).code, 0);
  EXPECT_EQ(Panes(Windows(next)).at(0), u"no cat.");
}

TEST_F(SecondStart, ARecordOfTheFrontNamingNoDeviceProcessCountsAsNone) {
  pid_t first = StartTivvel();
  // pid 1 runs, but is no process of this device; the others are no pids.
  for (const char* record : {"1\n", "garbage\n", "-5\n", ""}) {
    {
      std::ofstream out(Runtime() + "/foreground", std::ios::trunc);
      out << record;
    }
    EXPECT_EQ(Run(TIVVEL_BIN).code, 0) << record;
    Value state = Windows(first);
    EXPECT_EQ(Panes(state).at(0), u"all cat.") << record;
    EXPECT_EQ(state.Get("foreground")->Integer(), HandleOf(FindWindowIn(state, u"TIVVEL", u"Tivvel"))) << record;
  }
}

TEST_F(SecondStart, StartsAtTheSameInstantLeaveExactlyOneRunning) {
  constexpr int kStarts = 3;
  constexpr int kRounds = 8;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<pid_t> starts;
    for (int i = 0; i < kStarts; ++i) starts.push_back(Spawn(TIVVEL_BIN));
    // Every start but one hands over and ends; the one left answers. Two
    // left running would never let the count reach kStarts - 1.
    std::vector<pid_t> running = starts;
    for (int tries = 0; tries < 1000 && running.size() > 1; ++tries) {
      std::erase_if(running, [&](pid_t pid) {
        int code = 0;
        if (!HasEnded(pid, &code)) return false;
        EXPECT_EQ(code, 0) << "round " << round << ": a start did not exit by itself with 0\n" << ErrorOutput();
        return true;
      });
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(running.size(), 1u) << "round " << round << ": " << running.size() << " instances running";
    pid_t survivor = running.front();
    EXPECT_EQ(Spy({"--pid", Pid(survivor), "idle"}).code, 0) << "round " << round;
    Value state = Windows(survivor);
    EXPECT_NE(FindWindowIn(state, u"TIVVEL", u"Tivvel"), nullptr) << "round " << round;
    kill(survivor, SIGKILL);
    WaitForExit(survivor);
  }
}
