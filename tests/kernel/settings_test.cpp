// Timing settings: a whole number of milliseconds in range is taken; anything
// else keeps the default.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "kernel/settings.h"

using std::chrono::milliseconds;

TEST(Settings, MillisecondsAreTakenOnlyWhenWholeAndInRange) {
  struct Case {
    const char* text;   // nullptr: not set
    long expected;
  } cases[] = {
      {nullptr, 500}, {"", 500},      {"40", 40},      {"1", 1},        {"600000", 600000}, {"0", 500},
      {"-5", 500},    {"600001", 500}, {"12ms", 500},  {" 12", 500},    {"1e3", 500},       {"99999999999999999999", 500},
  };
  for (const Case& c : cases) {
    if (c.text)
      setenv("TIVVEL_TEST_MS", c.text, 1);
    else
      unsetenv("TIVVEL_TEST_MS");
    EXPECT_EQ(tivvel::kernel::MillisecondsSetting("TIVVEL_TEST_MS", milliseconds{500}).count(), c.expected)
        << (c.text ? c.text : "(unset)");
  }
}
