/*
 * Measures, wraps, shortens and draws UTF-16 text, stepping through it one character at a time
 * with CharAt, so that all of these agree on widths and never split a surrogate pair.
 * DrawTextInRect ties the parts together: WrapText or the whole text gives the lines, Ellipsize
 * shortens them, and DrawTextRun blends the glyphs of each line that can reach the clip.
 */
#include "gdi/text.h"

#include <algorithm>
#include <cstdlib>

#include "gdi/rect.h"

namespace tivvel::gdi {

namespace {

bool IsHigh(char16_t u) { return u >= 0xd800 && u <= 0xdbff; }
bool IsLow(char16_t u) { return u >= 0xdc00 && u <= 0xdfff; }

// The character starting at unit i, and how many units it takes.
char32_t CharAt(std::u16string_view text, size_t i, size_t& units) {
  const char16_t u = text[i];
  units = 1;
  if (IsHigh(u) && i + 1 < text.size() && IsLow(text[i + 1])) {
    units = 2;
    // Each half carries ten bits, the high one first: D83D DE00 gives 0x10000 + (0x3D << 10) +
    // 0x200 = 0x1F600.
    return 0x10000 + ((char32_t{u} - 0xd800) << 10) + (text[i + 1] - 0xdc00);
  }
  if (IsHigh(u) || IsLow(u)) return 0xfffd;
  return u;
}

constexpr std::u16string_view kEllipsis = u"...";

// 2 for "\r\n", 1 for "\n", 0 when no line ends at unit i.
size_t LineEndUnits(std::u16string_view text, size_t i) {
  if (i < text.size() && text[i] == u'\n') return 1;
  // A "\r" without "\n" after it ends no line and is measured like any other character.
  if (i + 1 < text.size() && text[i] == u'\r' && text[i + 1] == u'\n') return 2;
  return 0;
}

}  // namespace

int TextWidth(const Font& font, std::u16string_view text) {
  int width = 0;
  // CharAt sets n in the body before the loop adds it to i; it is at least 1, so the loop always
  // moves on.
  for (size_t i = 0, n = 0; i < text.size(); i += n) width += font.Advance(CharAt(text, i, n));
  return width;
}

std::vector<int> CaretPositions(const Font& font, std::u16string_view text) {
  std::vector<int> xs(text.size() + 1);
  int x = 0;
  for (size_t i = 0, n = 0; i < text.size(); i += n) {
    const char32_t c = CharAt(text, i, n);
    // Both units of a pair get the same x, so a caret index inside a pair shows at its start.
    for (size_t k = 0; k < n; ++k) xs[i + k] = x;
    x += font.Advance(c);
  }
  xs[text.size()] = x;
  return xs;
}

size_t HitTest(const Font& font, std::u16string_view text, int x) {
  int left = 0;
  for (size_t i = 0, n = 0; i < text.size(); i += n) {
    const int advance = font.Advance(CharAt(text, i, n));
    // The left half of a character, rounded up, belongs to the boundary before it. With an advance
    // of 7, offsets 0 to 3 give i and 4 to 6 give the next boundary. An x left of the text gives
    // 0.
    if (x < left + (advance + 1) / 2) return i;
    left += advance;
  }
  return text.size();
}

// Each turn of the outer loop makes one line, ended by a soft break, a line end or the end of the
// text. With 10-pixel characters and width 30, "ab cd" overflows at "c"; the line is cut at the
// space to "ab", and the next starts at "c".
std::vector<TextLine> WrapText(const Font& font, std::u16string_view text, int width) {
  std::vector<TextLine> lines;
  auto emit = [&](size_t start, size_t end) {
    const std::u16string_view line = text.substr(start, end - start);
    lines.push_back(TextLine{start, end - start, TextWidth(font, line)});
  };
  size_t i = 0;
  while (true) {
    const size_t start = i;
    size_t breakAt = std::u16string_view::npos;  // a space the line can end before
    int x = 0;
    bool content = false;  // leading spaces are content, not a place to break
    bool wrapped = false;
    while (i < text.size()) {
      size_t n = 0;
      const char32_t c = CharAt(text, i, n);
      if (LineEndUnits(text, i)) break;
      const int advance = font.Advance(c);
      // Recorded before the width test, so a space that itself overflows can serve as the break.
      if (c == u' ' && content) breakAt = i;
      // The test i > start lets the first character in whatever its width; without it a very
      // narrow width would emit empty lines forever.
      if (x + advance > width && i > start) {
        if (breakAt != std::u16string_view::npos) {
          // breakAt is set only after a non-space character on this line, so the backward scan
          // stops before it reaches start.
          size_t end = breakAt;
          while (text[end - 1] == u' ') --end;  // stops at the content before the break
          emit(start, end);
          i = breakAt;
        } else {
          emit(start, i);
        }
        while (i < text.size() && text[i] == u' ') ++i;
        wrapped = true;
        break;
      }
      content = content || c != u' ';
      x += advance;
      i += n;
    }
    if (wrapped) {
      // A line end right after a soft break ends no further line.
      if (const size_t end = LineEndUnits(text, i)) {
        i += end;
        // The line end was the last thing in the text, which still calls for a final empty line.
        if (i == text.size()) emit(i, i);
      }
      // Only spaces followed the break, and they belong to no line, so nothing more is emitted.
      if (i == text.size()) return lines;
      continue;
    }
    emit(start, i);
    if (i == text.size()) return lines;
    i += LineEndUnits(text, i);
  }
}

SIZE MeasureWrapped(const Font& font, std::u16string_view text, int width) {
  const auto lines = WrapText(font, text, width);
  int widest = 0;
  for (const TextLine& line : lines) widest = std::max(widest, line.width);
  // WrapText returns at least one line, so even empty text measures one line high.
  return SIZE{widest, static_cast<LONG>(lines.size()) * font.height()};
}

std::u16string Ellipsize(const Font& font, std::u16string_view text, int width) {
  if (TextWidth(font, text) <= width) return std::u16string(text);
  const int room = width - TextWidth(font, kEllipsis);
  size_t fit = 0;
  int x = 0;
  for (size_t i = 0, n = 0; i < text.size(); i += n) {
    x += font.Advance(CharAt(text, i, n));
    if (x > room) break;
    // fit moves by whole characters, so the cut cannot fall inside a pair.
    fit = i + n;
  }
  while (fit > 0 && text[fit - 1] == u' ') --fit;
  std::u16string out(text.substr(0, fit));
  out += kEllipsis;
  return out;
}

int DrawTextRun(Canvas& canvas, const Font& font, int x, int y, std::u16string_view text,
                COLORREF color) {
  const RECT clip = canvas.LocalClip();
  // 64-bit pen positions: no start point or text length can overflow them.
  int64_t pen = x;
  const int64_t top = y, baseline = top + font.ascent();
  // Accents may reach a little above or below the line box.
  const bool visible = !IsEmpty(clip) && top - font.height() < clip.bottom && top + 2 * font.height() > clip.top;
  for (size_t i = 0, n = 0; i < text.size(); i += n) {
    const Glyph& g = font.GlyphOf(CharAt(text, i, n));
    // Glyphs wholly outside the clip cost only their advance.
    if (visible && pen + g.left < clip.right && pen + g.left + g.width > clip.left)
      canvas.BlendCoverage(static_cast<int>(pen + g.left), static_cast<int>(baseline - g.top), g.width, g.height,
                           g.coverage.data(), g.width, color);
    pen += g.advance;
  }
  return static_cast<int>(std::clamp<int64_t>(pen, INT32_MIN, INT32_MAX));
}

int DrawTextInRect(Canvas& canvas, const Font& font, std::u16string_view text, const RECT& given,
                   unsigned format, COLORREF color) {
  // Nothing this far out is ever on a screen; held within it, the
  // arithmetic below cannot overflow.
  constexpr LONG kFar = 1 << 29;
  // After clamping, the width is at most 2^30, which still fits an int.
  const RECT rect{std::clamp(given.left, -kFar, kFar), std::clamp(given.top, -kFar, kFar),
                  std::clamp(given.right, -kFar, kFar), std::clamp(given.bottom, -kFar, kFar)};
  const int width = rect.right - rect.left;
  std::vector<std::u16string> lines;
  if (format & kTextWordWrap) {
    for (const TextLine& line : WrapText(font, text, width))
      lines.emplace_back(text.substr(line.start, line.length));
  } else {
    lines.emplace_back(text);
  }
  if (format & kTextEndEllipsis)
    for (std::u16string& line : lines) line = Ellipsize(font, line, width);
  const int64_t blockHeight = static_cast<int64_t>(lines.size()) * font.height();
  int64_t y = rect.top;
  // Vertical centring wins if both flags are set. A block taller than rect starts above it: height
  // 100 with a block of 120 gives an offset of -10, and the clip cuts both ends.
  if (format & kTextVCenter)
    y = rect.top + (rect.bottom - rect.top - blockHeight) / 2;
  else if (format & kTextBottom)
    y = rect.bottom - blockHeight;
  Canvas inside = canvas;
  // The clip is narrowed on the local canvas, which is the one the lines are drawn through.
  inside.IntersectClip(rect);
  const RECT clip = inside.LocalClip();
  for (const std::u16string& line : lines) {
    // Lines only go downwards, so once one starts below the clip the rest do too.
    if (y >= clip.bottom) break;
    if (y + 2 * font.height() > clip.top) {
      const int lineWidth = TextWidth(font, line);
      int x = rect.left;
      if (format & kTextCenter)
        x = rect.left + (width - lineWidth) / 2;
      else if (format & kTextRight)
        x = rect.right - lineWidth;
      DrawTextRun(inside, font, x, static_cast<int>(y), line, color);
    }
    y += font.height();
  }
  // The height counts the lines skipped as outside the clip as well, so it does not depend on what
  // was visible.
  return static_cast<int>(std::min<int64_t>(blockHeight, INT32_MAX));
}

}  // namespace tivvel::gdi
