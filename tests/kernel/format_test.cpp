// swprintf and wsprintfW: conversions, flags, and the bounded output.
#include <gtest/gtest.h>
#include <windows.h>

#include <climits>
#include <string>

#include "kernel/utf.h"

namespace {

// Runs swprintf into a fixed buffer and returns the result as a string, so that conversions,
// widths and flags can be tested as pairs of format and text. The tests of cutting call swprintf
// and wsprintfW directly, since they need the return value and the units behind the output.
template <class... Args>
std::u16string Format(LPCWSTR format, Args... args) {
  WCHAR buffer[128];
  int n = swprintf(buffer, 128, format, args...);
  // A result cut at 128 units would give -1 and fail here.
  EXPECT_GE(n, 0);
  return std::u16string(buffer);
}

TEST(Format, Conversions) {
  EXPECT_EQ(Format(u"%d", 1200), u"1200");
  EXPECT_EQ(Format(u"%d|%i", -7, 0), u"-7|0");
  EXPECT_EQ(Format(u"%d", INT_MIN), u"-2147483648");
  EXPECT_EQ(Format(u"%u", 4000000000u), u"4000000000");
  EXPECT_EQ(Format(u"%x %X", 0xBEEFu, 0xBEEFu), u"beef BEEF");
  EXPECT_EQ(Format(u"%ld %lu", LONG(-5), ULONG(6)), u"-5 6");
  // The h prefix keeps the low 16 bits: 70000 - 65536 = 4464, and 0x12345 becomes 0x2345.
  EXPECT_EQ(Format(u"%hd %hu %hx", 70000, 70000, 0x12345), u"4464 4464 2345");
  EXPECT_EQ(Format(u"%c%c", u'ä', u'!'), u"ä!");
  EXPECT_EQ(Format(u"%s and %ls", u"Città", u"\xD83D\xDE00"), u"Città and \xD83D\xDE00");
  EXPECT_EQ(Format(u"%s", static_cast<const WCHAR*>(nullptr)), u"(null)");
  EXPECT_EQ(Format(u"100%%"), u"100%");
  // The 5 still reaches %d, which shows that %q consumed nothing.
  EXPECT_EQ(Format(u"%q %d", 5), u"%q 5");  // unknown: copied, no argument taken
  EXPECT_EQ(Format(u"end %"), u"end %");
}

TEST(Format, WidthAndFlags) {
  EXPECT_EQ(Format(u"[%5d]", 42), u"[   42]");
  EXPECT_EQ(Format(u"[%-5d]", 42), u"[42   ]");
  // The sign counts towards the width and comes before the zeros.
  EXPECT_EQ(Format(u"[%05d]", -42), u"[-0042]");
  EXPECT_EQ(Format(u"[%-05d]", 42), u"[42   ]");   // '-' wins over '0'
  EXPECT_EQ(Format(u"[%04X]", 0xAu), u"[000A]");
  EXPECT_EQ(Format(u"[%6s]", u"ab"), u"[    ab]");
  EXPECT_EQ(Format(u"[%-4s]", u"ab"), u"[ab  ]");
  EXPECT_EQ(Format(u"[%06s]", u"ab"), u"[    ab]");  // no zeros for text
  EXPECT_EQ(Format(u"[%1d]", 123), u"[123]");
  EXPECT_EQ(Format(u"[%3c]", u'x'), u"[  x]");
}

TEST(Format, OutputIsBoundedAndACutIsReported) {
  // "1200 t" needs 7 units with its terminator. A count of 6 keeps five characters and returns -1.
  struct Case {
    size_t count;
    int result;
    std::u16string text;
  } cases[] = {
      {20, 6, u"1200 t"},
      {7, 6, u"1200 t"},          // exactly fits with its terminator
      {6, -1, u"1200 "},
      {1, -1, u""},
  };
  for (const auto& c : cases) {
    WCHAR buffer[32];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(swprintf(buffer, c.count, u"%d %s", 1200, u"t"), c.result) << c.count;
    EXPECT_EQ(std::u16string(buffer), c.text) << c.count;
    EXPECT_EQ(buffer[c.count], u'#') << "nothing written past count " << c.count;
  }
  WCHAR pair[4];
  // Three units are free before the terminator, but the pair would need the third and a fourth, so
  // the cut falls before it.
  EXPECT_EQ(swprintf(pair, 4, u"a%s", u"b\xD83D\xDE00"), -1);
  EXPECT_EQ(std::u16string(pair), u"ab");
  WCHAR untouched = u'#';
  // With a count of 0 not even a terminator is written.
  EXPECT_EQ(swprintf(&untouched, 0, u"x"), -1);
  EXPECT_EQ(untouched, u'#');
}

TEST(Format, WsprintfStopsAt1024Units) {
  std::u16string longText(2000, u'x');
  std::u16string buffer(1100, u'#');
  // The limit of 1024 includes the terminator, at index 1023.
  EXPECT_EQ(wsprintfW(buffer.data(), u"%s", longText.c_str()), 1023);
  EXPECT_EQ(buffer[1023], 0);
  EXPECT_EQ(buffer[1024], u'#');
  EXPECT_EQ(wsprintfW(buffer.data(), u"%d-%d", 3, 4), 3);
  EXPECT_EQ(std::u16string(buffer.c_str()), u"3-4");
}

}  // namespace
