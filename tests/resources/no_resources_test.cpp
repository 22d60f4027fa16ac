/*
 * Checks a program whose module exists but has nothing to find: lookups of data, strings and menus
 * all fail.
 */
#include <gtest/gtest.h>
#include <windows.h>

TEST(NoResources, ModuleExistsAndFindsNothing) {
  EXPECT_NE(GetModuleHandleW(nullptr), nullptr);
  EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCE(1), RT_RCDATA), nullptr);
  // Starts with text so the check below can show that a failed load empties the buffer.
  WCHAR buffer[8] = u"x";
  EXPECT_EQ(LoadStringW(nullptr, 1, buffer, 8), 0);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(LoadMenuW(nullptr, MAKEINTRESOURCE(1)), nullptr);
}
