// How wide text is, for the controls' hit-testing, wrapping and scrolling.
// Until the drawing layer's font metrics are wired in here, every character
// (a surrogate pair counts as one) advances kCharWidth pixels and a line of
// text is kLineHeight pixels high: one place to change.
#pragma once
#include <string_view>

namespace tivvel::controls {

constexpr int kCharWidth = 6;
constexpr int kLineHeight = 13;

// The advance of the character starting at text[i]; *units receives 1 or 2.
int CharAdvance(std::u16string_view text, size_t i, size_t* units);
int TextWidth(std::u16string_view text);
// The character boundary (0..size, never inside a pair) nearest to x pixels
// from the start of text; 0 for x <= 0.
size_t BoundaryNearX(std::u16string_view text, int x);

}  // namespace tivvel::controls
