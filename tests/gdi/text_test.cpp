// Text: fonts, measurement that matches drawing, wrapping, ellipsis,
// carets, clipping.
#include <gtest/gtest.h>

#include <string>

#include "gdi/canvas.h"
#include "gdi/dialog_font.h"
#include "gdi/rect.h"
#include "gdi/text.h"

using namespace tivvel::gdi;

namespace {

// Checks text measurement, wrapping and drawing against each other by painting a white surface,
// drawing black text on it and scanning for pixels that changed. The bounding box of those pixels
// is compared with the measured width, the target rectangle or the clip. Glyph shapes are not
// compared exactly, so bounds on ink allow a pixel or two. Tests that need no drawing check the
// offsets, widths and caret positions the text functions return, counted in UTF-16 units.
constexpr COLORREF kPaper = RGB(255, 255, 255);
constexpr COLORREF kInk = RGB(0, 0, 0);

const Font& Dialog() {
  const Font* font = DialogFont();
  EXPECT_NE(font, nullptr);
  return *font;
}

// The canvas is built from the surface, so the surface must stay declared first: members are
// initialised in declaration order. The constructor body then paints the paper, without which
// Ink() would have no known background to compare with.
struct Fixture {
  Surface surface{240, 320};
  Canvas canvas{surface};
  Fixture() { canvas.FillRect(surface.bounds(), kPaper); }
  // Where pixels are no longer paper.
  RECT Ink() const {
    // Starts empty and grows by one-pixel boxes with exclusive right and bottom edges: a single
    // changed pixel at (5, 7) gives {5, 7, 6, 8}. Union must ignore the empty start, or the origin
    // would be part of each result. With no changed pixel the result stays empty.
    RECT r{0, 0, 0, 0};
    for (int y = 0; y < surface.height(); ++y)
      for (int x = 0; x < surface.width(); ++x)
        if (surface.At(x, y) != ToPixel(kPaper)) r = Union(r, RECT{x, y, x + 1, y + 1});
    return r;
  }
};

// Start and length count UTF-16 units. A start equal to the text's size is valid and gives an
// empty string, as for the line after a final line break.
std::u16string LineText(std::u16string_view text, const TextLine& line) {
  return std::u16string(text.substr(line.start, line.length));
}

}  // namespace

TEST(Font, DialogFontIsTheSansSerifAtElevenPixelsWithSensibleUnits) {
  const Font& font = Dialog();
  EXPECT_EQ(font.pixelSize(), 11);
  EXPECT_EQ(PointsToPixels(8), 11);
  EXPECT_GE(font.height(), 12);
  EXPECT_LE(font.height(), 15);
  const BaseUnits base = DialogBaseUnits(font);
  EXPECT_GE(base.x, 5);
  EXPECT_LE(base.x, 8);
  EXPECT_EQ(base.y, font.height());
  // The conversion rounds as the device's MulDiv does.
  const BaseUnits b{6, 13};
  // Horizontal units are quarters of the base width and vertical units eighths of the base height:
  // 125 * 6 / 4 = 187.5 and 49 * 13 / 8 = 79.625.
  EXPECT_EQ(DialogXToPixels(125, b), 188);  // 187.5
  EXPECT_EQ(DialogYToPixels(49, b), 80);    // 79.6
  EXPECT_EQ(DialogXToPixels(-3, b), -5);    // -4.5, away from zero
  // 186 * 6 / 4 is exactly 279, while 90 * 13 / 8 = 146.25 rounds down to 146.
  EXPECT_TRUE(Equal(DialogRectToPixels({0, 0, 186, 90}, b), RECT{0, 0, 279, 146}));
  const Font* bold = DialogFont(Weight::Bold);
  ASSERT_NE(bold, nullptr);
  EXPECT_GT(TextWidth(*bold, u"Categories"), TextWidth(font, u"Categories"));
}

TEST(Text, MeasuredWidthIsTheDrawnExtent) {
  for (std::u16string_view text : {u"Tivvel", u"buy milk", u"Wäsche waschen", u"MMMM", u"ill"}) {
    SCOPED_TRACE(std::string(text.begin(), text.end()));
    // A fresh surface for each text, or the ink of the previous one would widen the box.
    Fixture f;
    const Font& font = Dialog();
    const int width = TextWidth(font, text);
    const int end = DrawTextRun(f.canvas, font, 20, 40, text, kInk);
    EXPECT_EQ(end, 20 + width);
    const RECT ink = f.Ink();
    EXPECT_GE(ink.left, 19);  // a glyph may lean a pixel left of its pen
    EXPECT_LE(ink.left, 22);
    // The right edge is exclusive. The last glyph may reach one pixel past the advance width or
    // leave up to two blank pixels before it.
    EXPECT_LE(ink.right, 20 + width + 1);
    EXPECT_GE(ink.right, 20 + width - 2);
    EXPECT_GE(ink.top, 40);
    EXPECT_LE(ink.bottom, 40 + font.height());
    EXPECT_TRUE(Contains(f.surface.DamageBounds(), ink));
  }
}

TEST(Text, DrawnOnlyInsideItsRectangleAndTheClip) {
  const std::u16string_view text = u"A long line of task text that cannot fit";
  struct Case {
    const char* name;
    RECT rect;
    RECT clip;  // screen
    unsigned format;
  };
  // The first rectangle is only 6 pixels high, less than a line, so it cuts glyphs vertically as
  // well as at the right. The largest rectangle is wider than an int can hold, so centring must
  // not overflow on its width.
  const Case cases[] = {
      {"cut by the rectangle", {30, 50, 90, 56}, {0, 0, 240, 320}, kTextLeft},
      {"cut by the clip", {10, 10, 230, 60}, {50, 12, 70, 20}, kTextWordWrap},
      {"centred, wider than the rectangle", {100, 100, 140, 120}, {0, 0, 240, 320}, kTextCenter | kTextVCenter},
      {"right, at the left edge", {-300, 0, 20, 14}, {0, 0, 240, 320}, kTextRight},
      {"wrapped past the bottom", {0, 300, 60, 400}, {0, 0, 240, 320}, kTextWordWrap},
      {"centred in the largest rectangle", {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {0, 0, 240, 320},
       kTextCenter | kTextVCenter | kTextEndEllipsis},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    // A second canvas on the same surface carries the clip, while Ink() scans the whole surface
    // and so sees pixels that strayed outside it.
    Canvas clipped(f.surface, {0, 0}, c.clip);
    DrawTextInRect(clipped, Dialog(), text, c.rect, c.format, kInk);
    const RECT ink = f.Ink();
    // Guards the next check, which would prove nothing if no pixel had been drawn.
    EXPECT_FALSE(IsEmpty(ink));
    EXPECT_TRUE(Contains(Intersect(c.rect, c.clip), ink));
  }
}

TEST(Text, AlignmentPlacesTheLine) {
  const Font& font = Dialog();
  const std::u16string_view text = u"Tools";
  const RECT box{20, 20, 200, 60};
  const int width = TextWidth(font, text);
  struct Case {
    unsigned format;
    int left;
  };
  // The box is 180 wide, from 20 to 200. A 30-pixel text would start at 20, at 20 + 150 / 2 = 95,
  // or at 170.
  for (const Case& c : {Case{kTextLeft, 20}, Case{kTextCenter, 20 + (180 - width) / 2},
                        Case{kTextRight, 200 - width}}) {
    Fixture f;
    DrawTextInRect(f.canvas, font, text, box, c.format | kTextVCenter, kInk);
    const RECT ink = f.Ink();
    EXPECT_NEAR(ink.left, c.left, 1) << c.format;
    // Vertically centred: the line box sits in the middle.
    const int top = 20 + (40 - font.height()) / 2;
    // With a 13-pixel font in this 40-pixel box, the line box runs from 20 + 27 / 2 = 33 to 46.
    EXPECT_GE(ink.top, top);
    EXPECT_LE(ink.bottom, top + font.height());
  }
  Fixture f;
  // The return value is the height of the text, not of the box, and bottom alignment puts the line
  // box directly above y = 60.
  EXPECT_EQ(DrawTextInRect(f.canvas, font, text, box, kTextBottom, kInk), font.height());
  EXPECT_LE(f.Ink().bottom, 60);
  EXPECT_GE(f.Ink().top, 60 - font.height());
}

TEST(Text, WrappingKeepsEveryLineWithinTheWidthAndLosesNoCharacter) {
  const Font& font = Dialog();
  const std::u16string_view texts[] = {
      u"Call the bank about the new account before Friday",
      u"Supercalifragilisticexpialidocious words break inside",
      u"first\nsecond line\r\n\nafter an empty line",
      u"emoji \U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600 pairs",
      u"   leading spaces and    runs   of spaces   ",
  };
  for (std::u16string_view text : texts) {
    // Width 1 forces lines of a single character; 1000 is meant to leave only the breaks in the
    // text itself.
    for (int width : {1, 25, 60, 120, 1000}) {
      SCOPED_TRACE(std::string(text.begin(), text.end()) + " @" + std::to_string(width));
      const auto lines = WrapText(font, text, width);
      ASSERT_FALSE(lines.empty());
      std::u16string joined, expected;
      size_t previousEnd = 0;
      for (const TextLine& line : lines) {
        // Lines may leave a gap, where spaces or a line break were dropped, but must not overlap
        // or go backwards.
        EXPECT_GE(line.start, previousEnd);
        previousEnd = line.start + line.length;
        const std::u16string s = LineText(text, line);
        EXPECT_EQ(line.width, TextWidth(font, s));
        // A line has to hold at least one character to make progress, so a single one may exceed
        // the width. A surrogate pair counts as one character of two units.
        const bool oneCharacter = s.size() == 1 || (s.size() == 2 && s[0] >= 0xd800 && s[0] < 0xdc00);
        if (!oneCharacter) {
          EXPECT_LE(line.width, width) << std::string(s.begin(), s.end());
        }
        // Empty lines are legal here, and front() and back() need a non-empty string.
        if (!s.empty()) {
          EXPECT_FALSE(s.front() >= 0xdc00 && s.front() <= 0xdfff) << "a line starts inside a pair";
          EXPECT_FALSE(s.back() >= 0xd800 && s.back() <= 0xdbff) << "a line ends inside a pair";
        }
        // Spaces are left out on both sides because wrapping may drop them at a break. Line breaks
        // are left out of the expected text only, so one kept inside a line makes the comparison
        // fail.
        for (char16_t u : s)
          if (u != u' ') joined += u;
      }
      for (char16_t u : text)
        if (u != u' ' && u != u'\n' && u != u'\r') expected += u;
      EXPECT_TRUE(joined == expected);
    }
  }
}

TEST(Text, WrappingBreaksAtSpacesAndLineEnds) {
  const Font& font = Dialog();
  const std::u16string_view text = u"buy milk today";
  const int width = TextWidth(font, u"buy milk") + 2;
  auto lines = WrapText(font, text, width);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(LineText(text, lines[0]) == u"buy milk");
  EXPECT_TRUE(LineText(text, lines[1]) == u"today");
  // "buy milk" covers units 0 to 7; the space at 8 belongs to neither line.
  EXPECT_EQ(lines[1].start, 9u);

  const std::u16string_view hard = u"one\r\ntwo\n";
  lines = WrapText(font, hard, 500);
  // CR LF counts as one break, and the final LF opens an empty third line at offset 9, the end of
  // the text.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(LineText(hard, lines[0]) == u"one");
  EXPECT_TRUE(LineText(hard, lines[1]) == u"two");
  EXPECT_EQ(lines[2].start, hard.size());
  EXPECT_EQ(lines[2].length, 0u);
  EXPECT_EQ(WrapText(font, u"", 100).size(), 1u);

  // Spaces that overflow before a line end make no empty line.
  const std::u16string_view soft = u"first line      \nsecond\n";
  lines = WrapText(font, soft, TextWidth(font, u"first line"));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(LineText(soft, lines[0]) == u"first line");
  EXPECT_TRUE(LineText(soft, lines[1]) == u"second");
  EXPECT_EQ(lines[2].start, soft.size());

  // The block is as wide as its widest line, not as the limit, which is 2 pixels larger.
  const SIZE block = MeasureWrapped(font, text, width);
  EXPECT_EQ(block.cx, TextWidth(font, u"buy milk"));
  EXPECT_EQ(block.cy, 2 * font.height());

  // A word longer than the width is cut where it stops fitting.
  lines = WrapText(font, u"abcdefghijklmnop", TextWidth(font, u"abcde"));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0].length, 5u);
}

TEST(Text, EllipsisCutsWholeCharactersToFit) {
  const Font& font = Dialog();
  const std::u16string_view text = u"Phone the garage about the winter tyres";
  for (int width : {0, 10, 40, 100}) {
    const std::u16string cut = Ellipsize(font, text, width);
    // The size is tested first so that the subtraction cannot wrap. The dots are expected even at
    // width 0.
    EXPECT_TRUE(cut.size() >= 3 && cut.substr(cut.size() - 3) == u"...");
    // Below the width of the dots themselves the result cannot fit, so the limit is checked only
    // from there up.
    if (width >= TextWidth(font, u"...")) {
      EXPECT_LE(TextWidth(font, cut), width);
    }
    EXPECT_TRUE(text.substr(0, cut.size() - 3) == std::u16string_view(cut).substr(0, cut.size() - 3));
  }
  EXPECT_TRUE(Ellipsize(font, u"short", 100) == u"short");
  // Never half a surrogate pair before the dots.
  const std::u16string pairs = u"\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600";
  // Each width here is too small for the full text, so each result ends in dots. What precedes
  // them must be an even number of units, as each character takes two.
  for (int width = 0; width < TextWidth(font, pairs); ++width) {
    const std::u16string cut = Ellipsize(font, pairs, width);
    EXPECT_EQ((cut.size() - 3) % 2, 0u) << width;
  }
  // Drawn with the flag, the line is the ellipsized text.
  Fixture f;
  // The rectangle is 100 pixels wide, the same limit as given to Ellipsize below.
  DrawTextInRect(f.canvas, font, text, {10, 10, 110, 30}, kTextEndEllipsis, kInk);
  EXPECT_LE(f.Ink().right, 10 + TextWidth(font, Ellipsize(font, text, 100)) + 1);
}

TEST(Text, CaretPositionsAndHitTestingFollowCharacters) {
  const Font& font = Dialog();
  const std::u16string text = u"a\U0001F600b c";
  const auto xs = CaretPositions(font, text);
  // Six units (a, two for the pair, b, space, c) give seven positions, one before each unit and
  // one at the end.
  ASSERT_EQ(xs.size(), text.size() + 1);
  EXPECT_EQ(xs[0], 0);
  EXPECT_EQ(xs[2], xs[1]);  // inside the pair
  EXPECT_EQ(xs.back(), TextWidth(font, text));
  for (size_t i = 1; i < xs.size(); ++i) EXPECT_GE(xs[i], xs[i - 1]);
  // Index 2 is missing because it shares its x with index 1, and the hit test must answer 1 there.
  for (size_t i : {size_t{0}, size_t{1}, size_t{3}, size_t{4}, size_t{5}, size_t{6}})
    EXPECT_EQ(HitTest(font, text, xs[i]), i);
  EXPECT_EQ(HitTest(font, text, -50), 0u);
  EXPECT_EQ(HitTest(font, text, 10000), text.size());
  // No x may put the caret between the halves of the pair.
  for (int x = 0; x < xs.back(); ++x) EXPECT_NE(HitTest(font, text, x), 2u);
}

TEST(Text, UnknownCharactersAndLoneSurrogatesStillShow) {
  const Font& font = Dialog();
  // A code point no font has, and a lone surrogate.
  for (std::u16string_view text : {std::u16string_view(u"\U0010FFFD"), std::u16string_view(u"\xd800")}) {
    Fixture f;
    EXPECT_GT(TextWidth(font, text), 0);
    DrawTextRun(f.canvas, font, 10, 10, text, kInk);
    EXPECT_FALSE(IsEmpty(f.Ink()));
  }
  // These control characters take no room, while a tab is as wide as one space.
  EXPECT_EQ(TextWidth(font, u"\x01\x02"), 0);
  EXPECT_EQ(TextWidth(font, u"\t"), TextWidth(font, u" "));
}
