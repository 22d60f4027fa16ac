// Measuring, laying out and drawing UTF-16 text in one font: what the
// controls, dialogs, message boxes and the shell all share, so that what is
// measured is exactly what is drawn.
//
// Text is UTF-16; a surrogate pair is one character, a lone surrogate shows
// as U+FFFD. Widths are whole pixels: a run is as wide as the sum of its
// characters' advances. Lines are font.height() pixels apart.
#pragma once
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "gdi/canvas.h"
#include "gdi/font.h"

namespace tivvel::gdi {

int TextWidth(const Font& font, std::u16string_view text);

// For every unit index i in 0..text.size(), the x of the boundary before
// unit i; an index inside a surrogate pair gets the pair's start.
std::vector<int> CaretPositions(const Font& font, std::u16string_view text);

// The character boundary (a unit index, never inside a pair) nearest x.
size_t HitTest(const Font& font, std::u16string_view text, int x);

// One line of wrapped text: units [start, start + length) of the text.
struct TextLine {
  size_t start = 0;
  size_t length = 0;
  int width = 0;
};

// Breaks text into lines no wider than width: at "\n" (or "\r\n"), else at
// the last space that lets the line fit, else inside a word too long for a
// line. The spaces at a soft break and the line ends belong to no line.
// Each line is at most width wide unless one character alone is wider.
// Empty text, and text ending in a line end, end with an empty line.
std::vector<TextLine> WrapText(const Font& font, std::u16string_view text, int width);
// The size of that block: its widest line, and its lines' height.
SIZE MeasureWrapped(const Font& font, std::u16string_view text, int width);

// The text itself when it fits in width, else its longest start (whole
// characters, trailing spaces dropped) followed by "..." that fits.
std::u16string Ellipsize(const Font& font, std::u16string_view text, int width);

// Draws one line with the top of its line box at local (x, y); returns the
// pen position after it.
int DrawTextRun(Canvas& canvas, const Font& font, int x, int y, std::u16string_view text,
                COLORREF color);

enum TextFormat : unsigned {
  kTextLeft = 0,
  kTextCenter = 1,
  kTextRight = 2,
  kTextVCenter = 4,      // the block centred between top and bottom
  kTextBottom = 8,       // the block against the bottom
  kTextEndEllipsis = 16, // a line too wide ends in "..."
  kTextWordWrap = 32,    // lines as WrapText makes them; else one line
};

// Draws text inside rect (and the canvas clip, never outside either) with
// the given TextFormat flags. Returns the height of the whole block.
int DrawTextInRect(Canvas& canvas, const Font& font, std::u16string_view text, const RECT& rect,
                   unsigned format, COLORREF color);

}  // namespace tivvel::gdi
