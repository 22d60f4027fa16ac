#include <gtest/gtest.h>

#include "kernel/utf.h"

namespace {

using namespace tivvel::kernel;

TEST(Utf, ToUtf8ReplacesLoneSurrogates) {
  struct Case {
    std::u16string in;
    std::string out;
  } cases[] = {
      {u"plain", "plain"},
      {u"Caffè ✓", "Caff\xC3\xA8 \xE2\x9C\x93"},
      {u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
      {u"a\xD83D", "a\xEF\xBF\xBD"},                          // high at the end
      {u"\xD83D" u"b", "\xEF\xBF\xBD" "b"},                   // high before a non-surrogate
      {u"\xDE00\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"},          // reversed pair: two lone halves
      {u"\xD83D\xD83D\xDE00", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
      {std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) EXPECT_EQ(ToUtf8(c.in), c.out);
}

TEST(Utf, FromUtf8ReplacesEachIllFormedPart) {
  struct Case {
    std::string in;
    std::u16string out;
  } cases[] = {
      {"Caff\xC3\xA8 \xE2\x9C\x93", u"Caffè ✓"},
      {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
      {"\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},                // U+10FFFF
      {"a\x80" "b", u"a\uFFFDb"},                            // stray continuation
      {"\xC3", u"\uFFFD"},                                   // cut short at the end
      {"\xE2\x9C" "x", u"\uFFFDx"},                          // cut short before ASCII
      {"\xC0\xAF", u"\uFFFD\uFFFD"},                         // overlong '/'
      {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},               // overlong, found at the second byte
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},               // an encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},     // past U+10FFFF
      {"\xFF\xFE", u"\uFFFD\uFFFD"},
      {"\xF0\x9F\x98", u"\uFFFD"},                           // one part, one replacement
  };
  for (const auto& c : cases) EXPECT_EQ(FromUtf8(c.in), c.out) << c.in;
}

TEST(Utf, SurrogateSafeCut) {
  std::u16string_view text = u"ab\xD83D\xDE00" u"c";
  EXPECT_EQ(SurrogateSafeCut(text, 10), 5u);
  EXPECT_EQ(SurrogateSafeCut(text, 4), 4u);
  EXPECT_EQ(SurrogateSafeCut(text, 3), 2u);
  EXPECT_EQ(SurrogateSafeCut(text, 2), 2u);
  EXPECT_EQ(SurrogateSafeCut(text, 0), 0u);
}

}  // namespace
