// A store that cannot be reached: one "Warning" box, then the process ends
// with exit code 0. Each case runs in a child process of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "objbase.h"
#include "program/connect_and_answer.h"
#include "temp_folder.h"

namespace {

using tivvel::test::ConnectAndAnswer;

class ConnectionDeathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    setenv("TIVVEL_STORE", (folder_ + "/pim.sqlite").c_str(), 1);
    setenv("TIVVEL_DISPLAY", "headless", 1);
  }
  TempFolder temp_;
  const std::string& folder_ = temp_.Path();
};

TEST_F(ConnectionDeathTest, ADamagedStoreFailsTheLogon) {
  std::ofstream(folder_ + "/pim.sqlite") << "this is no store, and it must stay as it is";
  EXPECT_EXIT(ConnectAndAnswer([] {}), ::testing::ExitedWithCode(0),
              "boxes=1 caption=\\[Warning\\] text=\\[Logon failed\\.\\] owner=none");
  std::ifstream in(folder_ + "/pim.sqlite");
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(bytes, "this is no store, and it must stay as it is");
}

TEST_F(ConnectionDeathTest, ACOMThatCannotStartInThisModeFailsTheInitialisation) {
  // The thread already runs COM apartment-threaded, so the multithreaded start is refused.
  EXPECT_EXIT(ConnectAndAnswer([] { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }),
              ::testing::ExitedWithCode(0),
              "boxes=1 caption=\\[Warning\\] text=\\[CoInitializeEx failed\\.\\] owner=none");
}

}  // namespace
