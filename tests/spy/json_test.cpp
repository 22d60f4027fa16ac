// The endpoint's JSON: UTF-16 text out as UTF-8 with nothing lost, and the
// reader's refusals.
#include <gtest/gtest.h>

#include "ipc/json.h"

using namespace tivvel;

// Drives ipc::json both ways: Writer builds text through chained calls and yields it with Take,
// and Parse gives an optional value or fills an error string. The first two tests feed the
// writer's output to the reader, so escapes, separators and numbers must agree between them. The
// others fix the reader's limits: its grammar, its nesting depth and what counts as an integer.
TEST(Json, StringsAreUtf8WithControlsQuotesAndLoneSurrogatesEscaped) {
  struct Case {
    std::u16string text;
    std::string json;
  } cases[] = {
      {u"buy milk", R"("buy milk")"},
      {u"say \"hi\" \\ there", R"("say \"hi\" \\ there")"},
      {u"a\nb\rc\td\b\f", R"("a\nb\rc\td\b\f")"},
      {std::u16string{u'\0', 0x01, 0x1F, 0x7F}, R"("\u0000\u0001\u001f\u007f")"},
      {u"caf\u00e9 \u20ac", "\"caf\xC3\xA9 \xE2\x82\xAC\""},
      {u"\U0001F600", "\"\xF0\x9F\x98\x80\""},                          // a pair is one character
      {std::u16string{u'a', 0xD83D, u'b'}, R"("a\ud83db")"},            // a high half alone
      {std::u16string{0xDE00, 0xD83D}, R"("\ude00\ud83d")"},            // halves in the wrong order
      {std::u16string{u'x', 0xD83D}, R"("x\ud83d")"},                   // cut off at the end
  };
  for (auto& c : cases) {
    ipc::json::Writer w;
    w.String(c.text);
    std::string out = w.Take();
    EXPECT_EQ(out, c.json);
    std::string error;
    auto back = ipc::json::Parse(out, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->string, c.text) << c.json;
  }
}

TEST(Json, NestedValuesAreSeparatedAndReadBackUnchanged) {
  ipc::json::Writer w;
  w.BeginObject().Key("screen").BeginArray().Number(240).Number(320).EndArray();
  // The hwnd value needs more than 32 bits, so narrowing on either side would show in the
  // comparisons below.
  w.Key("windows").BeginArray().BeginObject().Key("hwnd").Number(4503599627370496).Key("visible").Bool(true);
  w.Key("items").BeginArray().EndArray().Key("owner").Null().EndObject().BeginObject().EndObject().EndArray();
  w.Key("odd \"key\"").Number(-1).EndObject();
  std::string text = w.Take();
  EXPECT_EQ(text,
            R"({"screen":[240,320],"windows":[{"hwnd":4503599627370496,"visible":true,"items":[],"owner":null},{}],)"
            R"("odd \"key\"":-1})");
  std::string error;
  auto v = ipc::json::Parse(text, error);
  ASSERT_TRUE(v) << error;
  EXPECT_EQ(v->Get("windows")->array[0].Get("hwnd")->Integer(), 4503599627370496);
  EXPECT_EQ(v->Get("odd \"key\"")->Integer(), -1);
  EXPECT_EQ(v->Get("missing"), nullptr);
  ipc::json::Writer again;
  ipc::json::Write(again, *v);
  // The text matches only if objects keep their members in the order written; sorted keys would
  // put "odd" before "screen".
  EXPECT_EQ(again.Take(), text);
}

TEST(Json, ReaderTakesTheStandardFormsAndRefusesTheRest) {
  struct Case {
    const char* text;
    bool good;
  } cases[] = {
      {R"( ["a", 1, -0.5e+3, true, false, null, {"k": []}] )", true},
      {R"("\u00e9\/\ud83d\ude00")", true},
      {"", false},
      {"[1,]", false},
      {"[1 2]", false},
      {"{\"a\" 1}", false},
      {"{1:2}", false},
      {"\"unterminated", false},
      {"\"raw\ncontrol\"", false},
      {R"("\x")", false},
      {R"("\u12")", false},
      {R"("\u12g4")", false},
      {"01", false},
      {"-", false},
      {"1.", false},
      {"1e", false},
      {"tru", false},
      {"[1] 2", false},
      {"nan", false},
  };
  for (auto& c : cases) {
    std::string error;
    auto v = ipc::json::Parse(c.text, error);
    EXPECT_EQ(v.has_value(), c.good) << c.text << ": " << error;
    // A refusal must give a reason and a success must leave the string empty.
    EXPECT_EQ(error.empty(), c.good) << c.text;
  }
}

TEST(Json, DeepNestingIsRefusedNotRecursedInto) {
  // 64 levels are accepted. The deep text is also unterminated, so looking for "deep" in the error
  // shows that the depth stopped the reader, not the missing brackets.
  std::string ok(64, '['), deep(100000, '[');
  ok += std::string(64, ']');
  std::string error;
  EXPECT_TRUE(ipc::json::Parse(ok, error)) << error;
  EXPECT_FALSE(ipc::json::Parse(deep, error));
  EXPECT_NE(error.find("deep"), std::string::npos) << error;
}

TEST(Json, IntegersAreWholeNumbersWithinRange) {
  struct Case {
    const char* text;
    std::optional<int64_t> value;
  } cases[] = {
      {"0", 0}, {"-12", -12}, {"9223372036854775807", INT64_MAX}, {"9223372036854775808", std::nullopt},
      {"1.5", std::nullopt}, {"1e3", std::nullopt}, {"\"1\"", std::nullopt},
  };
  for (auto& c : cases) {
    std::string error;
    auto v = ipc::json::Parse(c.text, error);
    ASSERT_TRUE(v) << c.text;
    // Each text parses, but Integer is stricter: INT64_MAX passes, one more gives nullopt instead
    // of wrapping, and 1e3 is refused for its form though its value is whole.
    EXPECT_EQ(v->Integer(), c.value) << c.text;
  }
}
