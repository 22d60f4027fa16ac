// TIVVEL_SCREEN as a user gets it wrong: the device refuses to start on a
// size it does not accept and says which sizes it does; tivvel-spy's
// "screen" command refuses the same sizes with the same words.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "temp_folder.h"
#include "trust/process.h"

namespace {

constexpr char kRange[] = "each side from 120 to 4096";

class ScreenSetting : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TIVVEL_STORE", (temp_.Path() + "/pim.sqlite").c_str(), 1);
    setenv("TIVVEL_RUNTIME", (temp_.Path() + "/run").c_str(), 1);
    setenv("TIVVEL_DISPLAY", "headless", 1);
  }
  void TearDown() override { unsetenv("TIVVEL_SCREEN"); }

  // Runs a program to its end: exit code and what it wrote on stderr.
  std::pair<int, std::string> Run(const std::vector<std::string>& args) {
    const std::string err = temp_.Path() + "/err";
    int code = trust::WaitAtMost(trust::Spawn(args, "/dev/null", err), 10);
    return {code, trust::ReadFile(err)};
  }

  TempFolder temp_;
};

const char* const kBadSizes[] = {"100x100", "0x0", "abc", "119x320", "240x119", "4097x320",
                                 "240x", "x320", "-240x320", "240x320x1", "240 x 320", "+240x320"};

TEST_F(ScreenSetting, TivvelRefusesABadSizeAndGivesTheRange) {
  for (const char* size : kBadSizes) {
    SCOPED_TRACE(size);
    setenv("TIVVEL_SCREEN", size, 1);
    auto [code, err] = Run({TIVVEL_PATH});
    EXPECT_EQ(code, 2);
    EXPECT_NE(err.find(std::string("TIVVEL_SCREEN=") + size), std::string::npos) << err;
    EXPECT_NE(err.find(kRange), std::string::npos) << err;
  }
}

TEST_F(ScreenSetting, TheHelpStatesTheRange) {
  const std::string out = temp_.Path() + "/help";
  ASSERT_EQ(trust::WaitAtMost(trust::Spawn({TIVVEL_PATH, "--help"}, out), 10), 0);
  const std::string help = trust::ReadFile(out);
  EXPECT_NE(help.find(std::string("TIVVEL_SCREEN    the device's screen size, WxH, ") + kRange), std::string::npos)
      << help;
}

TEST_F(ScreenSetting, TheSpyRefusesTheSameSizes) {
  for (const char* size : kBadSizes) {
    SCOPED_TRACE(size);
    auto [code, err] = Run({TIVVEL_SPY_PATH, "screen", size});
    EXPECT_EQ(code, 2);
    EXPECT_NE(err.find(std::string("usage: screen WxH (") + kRange + ")"), std::string::npos) << err;
  }
}

// Both ends of the range are taken: the device starts on the smallest size,
// and the spy changes it to the largest.
TEST_F(ScreenSetting, TheEndsOfTheRangeAreTaken) {
  setenv("TIVVEL_SCREEN", "120x120", 1);
  pid_t tivvel = trust::Spawn({TIVVEL_PATH}, "/dev/null", temp_.Path() + "/tivvel.err");
  ASSERT_GT(tivvel, 0);
  const std::string pid = std::to_string(tivvel);
  trust::Output state;
  for (int i = 0; i < 400; ++i) {
    state = trust::Run({TIVVEL_SPY_PATH, "--pid", pid, "windows"}, temp_.Path());
    if (state.code == 0) break;
    usleep(25000);
  }
  EXPECT_EQ(state.code, 0) << trust::ReadFile(temp_.Path() + "/tivvel.err");
  EXPECT_EQ(state.out.rfind("{\"screen\":[120,120]", 0), 0u) << state.out.substr(0, 40);
  EXPECT_EQ(trust::Run({TIVVEL_SPY_PATH, "--pid", pid, "screen", "4096x4096"}, temp_.Path()).code, 0);
  state = trust::Run({TIVVEL_SPY_PATH, "--pid", pid, "windows"}, temp_.Path());
  EXPECT_EQ(state.out.rfind("{\"screen\":[4096,4096]", 0), 0u) << state.out.substr(0, 40);
  kill(-tivvel, SIGKILL);
  trust::Wait(tivvel);
}

}  // namespace
