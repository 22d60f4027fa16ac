// LoadStringW: exact texts and the bounds of the copy.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

// The buffer holds one unit more than LoadStringW is told about and starts out as '#', so a zero
// at buffer[n] must have been written by the call, and the index stays in range even if n came
// back equal to count.
std::u16string Load(UINT id, int count = 100) {
  std::u16string buffer(count + 1, u'#');
  int n = LoadStringW(nullptr, id, buffer.data(), count);
  EXPECT_EQ(buffer[n], 0) << "terminator after the copy";
  return buffer.substr(0, n);
}

TEST(StringTable, GivesTheScriptsTexts) {
  EXPECT_EQ(Load(1), u"Tivvel");
  EXPECT_EQ(Load(3), u"TIVVEL");
  EXPECT_EQ(Load(104), u"Tools");
  EXPECT_EQ(Load(105), u"Caffè ✓ für Ärger");
  EXPECT_EQ(Load(106), u"abcd\xD83D\xDE00");
}

TEST(StringTable, CopiesAtMostCountMinusOneUnits) {
  struct Case {
    UINT id;
    int count;
    std::u16string expected;
  } cases[] = {
      {1, 1, u""},                      // room for the terminator only
      {1, 2, u"T"},
      {1, 6, u"Tivve"},
      {1, 7, u"Tivvel"},                // exactly fits
      {106, 6, u"abcd"},                // would end on the pair's high half
      {106, 7, u"abcd\xD83D\xDE00"},
      {105, 5, u"Caff"},
  };
  for (const auto& c : cases) EXPECT_EQ(Load(c.id, c.count), c.expected) << "id " << c.id << " count " << c.count;
}

TEST(StringTable, CountZeroGivesTheResourceTextItself) {
  const WCHAR* text = nullptr;
  // With a count of 0 the buffer argument is really the address of a pointer, hence the cast. The
  // text is then read by its returned length, without relying on a terminator.
  int length = LoadStringW(nullptr, 105, reinterpret_cast<LPWSTR>(&text), 0);
  ASSERT_EQ(length, 17);
  EXPECT_EQ(std::u16string(text, length), u"Caffè ✓ für Ärger");
  const WCHAR* again = nullptr;
  EXPECT_EQ(LoadStringW(nullptr, 105, reinterpret_cast<LPWSTR>(&again), 0), 17);
  EXPECT_EQ(again, text);
}

TEST(StringTable, MissingStringsGiveZeroAndAnEmptyBuffer) {
  // 2 shares a block with 1 and 3; 107 one with 104-106; 500 has no block.
  for (UINT id : {2u, 0u, 107u, 500u, 0x10000u}) {
    // The junk makes the next check meaningful: a failed load has to write the terminator itself,
    // not leave the buffer as it was.
    WCHAR buffer[8] = u"junk";
    EXPECT_EQ(LoadStringW(nullptr, id, buffer, 8), 0) << id;
    EXPECT_EQ(buffer[0], 0) << id;
    const WCHAR* text = nullptr;
    EXPECT_EQ(LoadStringW(nullptr, id, reinterpret_cast<LPWSTR>(&text), 0), 0) << id;
  }
  EXPECT_EQ(LoadStringW(nullptr, 1, nullptr, 8), 0);
}

}  // namespace
