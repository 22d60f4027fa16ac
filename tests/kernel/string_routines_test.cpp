// The 16-bit string routines, as tables of cases.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "kernel/utf.h"

namespace {

using namespace tivvel::kernel;

// Tests the string routines through tables of inputs and expected results, with direct checks for
// edge cases. Comparison functions promise only the sign of their result, so it is reduced to -1,
// 0 or 1 before it is matched with a table. Copy tests prefill their buffers with '#' to show what
// was written.
int Sign(int v) { return (v > 0) - (v < 0); }

TEST(StringRoutines, CaseMappingOfSingleUnits) {
  struct Case {
    WCHAR c, upper, lower;
  } cases[] = {
      {u'a', u'A', u'a'}, {u'Z', u'Z', u'z'}, {u'1', u'1', u'1'},
      {u'é', u'É', u'é'}, {u'Ä', u'Ä', u'ä'}, {u'ß', u'ß', u'ß'},   // ß has no one-unit upper case
      {u'ω', u'Ω', u'ω'}, {u'Ж', u'Ж', u'ж'}, {u'ÿ', u'Ÿ', u'ÿ'},
      {0xD83D, 0xD83D, 0xD83D},                                      // a surrogate stays
      {0x0131, u'I', 0x0131},                                         // dotless i
  };
  for (const auto& c : cases) {
    EXPECT_EQ(towupperW(c.c), c.upper) << int(c.c);
    EXPECT_EQ(towlowerW(c.c), c.lower) << int(c.c);
  }
  std::u16string text = u"Città Über ßtraße ω";
  // Both calls work in place and return their argument, so the lower-casing below starts from this
  // upper-cased text.
  EXPECT_EQ(std::u16string(_wcsupr(text.data())), u"CITTÀ ÜBER ßTRAßE Ω");
  EXPECT_EQ(std::u16string(_wcslwr(text.data())), u"città über ßtraße ω");
}

TEST(StringRoutines, Comparisons) {
  // Exact order goes by code unit, so 'A' (0x41) sorts before 'a' (0x61). Folding is to lower
  // case: "_x" sorts after "Ax" exactly, but before it once 'A' has become 'a'.
  struct Case {
    const char16_t *a, *b;
    int exact, folded;  // signs of lstrcmpW / _wcsicmp
  } cases[] = {
      {u"abc", u"abc", 0, 0},
      {u"abc", u"ABC", 1, 0},
      {u"Work", u"work", -1, 0},
      {u"ab", u"abc", -1, -1},          // a proper prefix sorts first
      {u"ABC", u"ab", -1, 1},
      {u"", u"a", -1, -1},
      {u"Über", u"über", -1, 0},
      {u"Zebra", u"apple", -1, 1},      // by code unit after folding: z > a
      {u"_x", u"Ax", 1, -1},            // '_' (0x5F) against 'a' (0x61) after folding
      {u"ÉTÉ", u"été", -1, 0},
  };
  for (const auto& c : cases) {
    std::string which = ToUtf8(c.a) + " / " + ToUtf8(c.b);
    EXPECT_EQ(Sign(lstrcmpW(c.a, c.b)), c.exact) << which;
    EXPECT_EQ(Sign(wcscmp(c.a, c.b)), c.exact) << which;
    EXPECT_EQ(Sign(_wcsicmp(c.a, c.b)), c.folded) << which;
    EXPECT_EQ(Sign(lstrcmpiW(c.a, c.b)), c.folded) << which;
  }
  // The first six units, up to and including the space, match after folding; the seventh decides.
  EXPECT_EQ(_wcsnicmp(u"HELLO world", u"hello there", 6), 0);
  EXPECT_GT(_wcsnicmp(u"HELLO world", u"hello there", 7), 0);  // w after t
  EXPECT_EQ(wcsncmp(u"abcX", u"abcY", 3), 0);
  // Null compares as an empty string.
  EXPECT_EQ(lstrcmpW(nullptr, u""), 0);
}

TEST(StringRoutines, CopyNeverSplitsASurrogatePair) {
  // The count includes the terminator. For "ab" and a pair, a count of 4 leaves room for three
  // units, which would split the pair, so only "ab" is copied.
  struct Case {
    const char16_t* src;
    int count;
    std::u16string expected;
  } cases[] = {
      {u"hello", 6, u"hello"},
      {u"hello", 5, u"hell"},
      {u"hello", 1, u""},
      {u"ab\xD83D\xDE00", 4, u"ab"},              // the pair does not fit whole
      {u"ab\xD83D\xDE00", 5, u"ab\xD83D\xDE00"},
      {u"ab\xD83D" u"c", 4, u"ab\xD83D"},          // a lone high surrogate is not half a pair
      {u"a\xDE00" u"bc", 2, u"a"},
  };
  for (const auto& c : cases) {
    WCHAR buffer[16];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(lstrcpynW(buffer, c.src, c.count), buffer);
    EXPECT_EQ(std::u16string(buffer), c.expected) << ToUtf8(c.src) << " " << c.count;
  }
  WCHAR untouched[2] = {u'#', 0};
  // A count of 0 writes nothing, not even a terminator.
  lstrcpynW(untouched, u"abc", 0);
  EXPECT_EQ(untouched[0], u'#');
}

TEST(StringRoutines, LengthCopyConcatenateSearch) {
  WCHAR buffer[32];
  EXPECT_EQ(lstrlenW(u"Tivvel"), 6);
  EXPECT_EQ(lstrlenW(nullptr), 0);
  EXPECT_EQ(wcslen(u"ab\xD83D\xDE00"), 4u);
  lstrcpyW(buffer, u"Task");
  lstrcatW(buffer, u" list");
  EXPECT_EQ(std::u16string(buffer), u"Task list");
  wcscpy(buffer, u"a");
  wcscat(buffer, u"bc");
  EXPECT_EQ(std::u16string(buffer), u"abc");

  WCHAR padded[6] = {u'#', u'#', u'#', u'#', u'#', u'#'};
  wcsncpy(padded, u"ab", 5);
  // The copy fills up with zeros to the count of 5 and leaves the sixth unit alone. The explicit
  // length of 6 keeps the comparison from stopping at the first zero.
  EXPECT_EQ(std::u16string(padded, 6), std::u16string(u"ab\0\0\0#", 6));
  wcsncpy(padded, u"abcdefg", 3);  // no terminator when the source is longer
  // The two zeros are left over from the previous call.
  EXPECT_EQ(std::u16string(padded, 6), std::u16string(u"abc\0\0#", 6));

  const WCHAR* text = u"buy milk and bread";
  EXPECT_EQ(wcsstr(text, u"milk"), text + 4);
  EXPECT_EQ(wcsstr(text, u""), text);
  EXPECT_EQ(wcsstr(text, u"cheese"), nullptr);
  EXPECT_EQ(wcschr(text, u'k'), text + 7);
  EXPECT_EQ(wcschr(text, u'z'), nullptr);
  // Searching for 0 finds the terminator, at offset 18.
  EXPECT_EQ(wcschr(text, 0), text + 18);
}

}  // namespace
