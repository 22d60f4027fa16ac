// The string routines under the filters and the category table.
#include <gtest/gtest.h>

#include <string>

#include "core/text.h"

namespace {

// One call and its expected result; either text may be null, which has to count as an empty text.
struct ContainsCase {
  const char16_t* text;
  const char16_t* part;
  bool expected;
};

// An empty or null part is found in any text, while an empty or null text contains nothing but an
// empty part. The last row needs case folding beyond ASCII.
TEST(ContainsNoCase, MatchesAnyCaseAndTreatsEmptyTextsAsTheRulesSay) {
  const ContainsCase cases[] = {
      {u"", u"", true},
      {u"anything", u"", true},
      {nullptr, nullptr, true},
      {u"", u"a", false},
      {nullptr, u"a", false},
      {u"Call the PLUMBER", u"plumb", true},
      {u"Call the PLUMBER", u"the pl", true},
      {u"Call the PLUMBER", u"plumbers", false},
      {u"\u00e9t\u00e9", u"\u00c9T\u00c9", true},
  };
  for (const auto& c : cases) {
    // A failure prints the lengths of the two texts. The null checks are needed because a
    // std::u16string must not be built from a null pointer.
    EXPECT_EQ(ContainsNoCase(c.text, c.part), c.expected)
        << "text " << (c.text ? std::u16string(c.text).size() : 0) << " part " << (c.part ? std::u16string(c.part).size() : 0);
  }
}

// Uses writable arrays, so a version that folded the case in place would be caught here.
TEST(ContainsNoCase, LeavesItsArgumentsAlone) {
  char16_t text[] = u"Buy Milk";
  char16_t part[] = u"milk";
  EXPECT_TRUE(ContainsNoCase(text, part));
  EXPECT_EQ(std::u16string(text), u"Buy Milk");
  EXPECT_EQ(std::u16string(part), u"milk");
}

// Each space of the run becomes a comma of its own, so the length never changes: two spaces after
// a comma give three commas in all. Spaces before a comma, or at the start or end without a comma
// before them, stay.
TEST(FoldCommaSpace, TurnsEverySpaceRunAfterACommaIntoCommas) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"Work, Home", u"Work,,Home"},
      {u"Work,  Home", u"Work,,,Home"},
      {u"Work , Home", u"Work ,,Home"},
      {u" Work,Home ", u" Work,Home "},
      {u"a, ", u"a,,"},
      {u"", u""},
  };
  for (const auto& [in, out] : cases) {
    std::u16string text = in;
    FoldCommaSpace(text.data());
    EXPECT_EQ(text, out);
  }
}

// The character at position n of the first set becomes the one at position n of the second: ',' is
// at 0 and turns into U+0001, ';' is at 1 and turns into '-'.
TEST(MapCharacters, ReplacesByPositionInTheSet) {
  std::u16string text = u"a,b;c,";
  MapCharacters(text.data(), u",;", u"\u0001-");
  EXPECT_EQ(text, u"a\u0001b-c\u0001");
}

TEST(CopyCut, CutsAtTheLimitButNeverInsideASurrogatePair) {
  // Room for the limit of 7 units used below plus the terminating zero.
  char16_t target[8];
  EXPECT_EQ(std::u16string(CopyCut(target, u"abcdefghij", 7)), u"abcdefg");
  EXPECT_EQ(std::u16string(CopyCut(target, u"abc", 7)), u"abc");
  EXPECT_EQ(std::u16string(CopyCut(target, nullptr, 7)), u"");
  // U+1F600 as a pair at units 6 and 7: the pair goes whole.
  EXPECT_EQ(std::u16string(CopyCut(target, u"abcdef\U0001F600", 7)), u"abcdef");
  // Here the pair takes the sixth and seventh unit, so it fits the limit and only the x is cut.
  EXPECT_EQ(std::u16string(CopyCut(target, u"abcde\U0001F600x", 7)), u"abcde\U0001F600");
  // A pair that fits exactly is kept.
  EXPECT_EQ(std::u16string(CopyCut(target, u"abcde\U0001F600", 7)), u"abcde\U0001F600");
}

TEST(CompareCategoryNames, IgnoresCaseAndPutsPrefixesAndTheFixedEntriesFirst) {
  EXPECT_EQ(CompareCategoryNames(u"work", u"WORK"), 0);
  // Comparing raw units would put 'B' (0x42) before 'a' (0x61); the expected order holds only when
  // case is ignored.
  EXPECT_LT(CompareCategoryNames(u"apple", u"Banana"), 0);
  EXPECT_LT(CompareCategoryNames(u"Work", u"workshop"), 0);
  EXPECT_LT(CompareCategoryNames(u"", u"\u0001"), 0);
  // U+0001 is below the space (0x20), so an entry of that text sorts after the empty one but
  // before names made of printable characters.
  EXPECT_LT(CompareCategoryNames(u"\u0001", u" a"), 0);
  EXPECT_GT(CompareCategoryNames(u"b", u"A"), 0);
}

}  // namespace
