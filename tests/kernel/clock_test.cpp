// The device clock. Each case runs in a process of its own, so the setting
// is read afresh at the first call of each.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "kernel/clock.h"

namespace {

using namespace tivvel::kernel;

void Fix(const char* value, const char* zone = "UTC0") {
  setenv("TIVVEL_CLOCK", value, 1);
  setenv("TZ", zone, 1);
  tzset();
}

TEST(Clock, FixedClockGivesThatMinuteAndStandsStill) {
  Fix("2026-12-24T18:05");
  SYSTEMTIME first{}, later{};
  GetLocalTime(&first);
  Sleep(20);
  GetLocalTime(&later);
  EXPECT_EQ(first.wYear, 2026);
  EXPECT_EQ(first.wMonth, 12);
  EXPECT_EQ(first.wDay, 24);
  EXPECT_EQ(first.wDayOfWeek, 4);  // a Thursday
  EXPECT_EQ(first.wHour, 18);
  EXPECT_EQ(first.wMinute, 5);
  EXPECT_EQ(first.wSecond, 0);
  EXPECT_EQ(first.wMilliseconds, 0);
  EXPECT_EQ(std::memcmp(&first, &later, sizeof first), 0);
}

TEST(Clock, FixedLocalTimeGivesTheMatchingSystemTime) {
  Fix("2024-02-29T00:30", "CET-1");  // one hour east of UTC: the day before in UTC
  SYSTEMTIME utc{};
  GetSystemTime(&utc);
  EXPECT_EQ(utc.wYear, 2024);
  EXPECT_EQ(utc.wMonth, 2);
  EXPECT_EQ(utc.wDay, 28);
  EXPECT_EQ(utc.wDayOfWeek, 3);  // a Wednesday
  EXPECT_EQ(utc.wHour, 23);
  EXPECT_EQ(utc.wMinute, 30);
  EXPECT_EQ(std::chrono::system_clock::to_time_t(DeviceNow()), 1709163000);
}

TEST(Clock, BadSettingsFallBackToTheRealClock) {
  for (const char* bad : {"2026-02-30T10:00", "2026-12-24 18:05", "2026-12-24T24:00", "tomorrow",
                          "2026-12-24T18:05x"}) {
    SCOPED_TRACE(bad);
    // Each value is parsed on first use only, so run it in a child process.
    EXPECT_EXIT(
        {
          Fix(bad);
          SYSTEMTIME now{};
          GetLocalTime(&now);
          auto real = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
          std::tm fields{};
          gmtime_r(&real, &fields);
          std::exit(now.wYear == fields.tm_year + 1900 && now.wMonth == fields.tm_mon + 1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "is not a date-time");
  }
}

TEST(Clock, TicksAdvanceWithRealTimeEvenWhenTheClockIsFixed) {
  Fix("2026-12-24T18:05");
  DWORD before = GetTickCount();
  Sleep(30);
  EXPECT_GE(GetTickCount() - before, 30u);
}

TEST(LastError, IsPerThread) {
  SetLastError(ERROR_BUSY);
  DWORD other = 1;
  std::thread([&] { other = GetLastError(); SetLastError(ERROR_DISK_FULL); }).join();
  EXPECT_EQ(other, DWORD(ERROR_SUCCESS));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_BUSY));
}

}  // namespace
