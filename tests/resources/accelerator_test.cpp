/*
 * Checks accelerator tables loaded from the program's resources and tables created from an array.
 * Both kinds are read back through AcceleratorEntries, which also shows whether a handle is still
 * known. The tests follow a table from loading or creation to its destruction, after which the
 * handle must be refused.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <tuple>
#include <vector>

#include "user/accelerator_table.h"

namespace {

using namespace tivvel::user;

using Entry = std::tuple<int, int, int>;  // flags, key, command

// An unknown handle gives an empty list, the same as a table without entries, so the tests check
// the handle itself separately.
std::vector<Entry> EntriesOf(HACCEL table) {
  std::vector<Entry> out;
  if (auto entries = AcceleratorEntries(table))
    for (const ACCEL& a : *entries) out.emplace_back(a.fVirt, a.key, a.cmd);
  return out;
}

TEST(Accelerators, LoadGivesTheScriptsEntriesInOrder) {
  HACCEL table = LoadAcceleratorsW(nullptr, MAKEINTRESOURCE(3));
  ASSERT_NE(table, nullptr);
  std::vector<Entry> expected = {
      {FNOINVERT, '+', 40011},
      {FNOINVERT, '-', 40012},
      {FVIRTKEY | FCONTROL | FNOINVERT, 'A', 40020},
      {FVIRTKEY | FNOINVERT, VK_BACK, 40006},
      {FVIRTKEY | FNOINVERT, VK_RETURN, 40013},
      {FVIRTKEY | FNOINVERT, VK_SPACE, 40014},
  };
  EXPECT_EQ(EntriesOf(table), expected);
  EXPECT_TRUE(DestroyAcceleratorTable(table));
  // Once destroyed, the handle is no longer found, and a second destroy reports failure instead of
  // freeing again.
  EXPECT_FALSE(AcceleratorEntries(table));
  EXPECT_FALSE(DestroyAcceleratorTable(table));
}

TEST(Accelerators, CreateCopiesTheEntries) {
  ACCEL entries[] = {{FVIRTKEY | FSHIFT, VK_F2, 9}, {0, 'x', 10}};
  HACCEL table = CreateAcceleratorTableW(entries, 2);
  // Changed after the table was made: the table must still show command 9, which proves that it
  // holds its own copy.
  entries[0].cmd = 99;
  EXPECT_EQ(EntriesOf(table), (std::vector<Entry>{{FVIRTKEY | FSHIFT, VK_F2, 9}, {0, 'x', 10}}));
  EXPECT_EQ(CreateAcceleratorTableW(entries, 0), nullptr);
  EXPECT_EQ(CreateAcceleratorTableW(nullptr, 2), nullptr);
  DestroyAcceleratorTable(table);
}

TEST(Accelerators, UnknownTablesFail) {
  EXPECT_EQ(LoadAcceleratorsW(nullptr, MAKEINTRESOURCE(4)), nullptr);
  EXPECT_EQ(LoadAcceleratorsW(nullptr, MAKEINTRESOURCE(134)), nullptr);  // a menu
  EXPECT_FALSE(AcceleratorEntries(nullptr));
  // A value that no call handed out has to be looked up and refused, not followed as a pointer.
  EXPECT_FALSE(AcceleratorEntries(reinterpret_cast<HACCEL>(uintptr_t{0x42})));
}

}  // namespace
