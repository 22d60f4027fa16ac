// The lines of an edit box's text: hard breaks ("\r\n", or a lone "\n") and,
// in a box that wraps, soft breaks where a line would pass the width — after
// the last space that fits (spaces at the break stay on the line) or, for a
// word longer than the line, before the first character that does not fit.
#pragma once
#include <string_view>
#include <vector>

namespace tivvel::controls {

struct EditLine {
  size_t start;    // position of the line's first unit
  size_t length;   // units on the line, without the line break
};

// Never empty: an empty text is one empty line, and a text that ends with a
// line break has an empty last line. wrapWidth <= 0 wraps nowhere.
std::vector<EditLine> LayoutLines(std::u16string_view text, int wrapWidth);

// The line that holds position pos; a position at a soft break belongs to
// the line that it starts.
size_t LineOf(const std::vector<EditLine>& lines, size_t pos);

}  // namespace tivvel::controls
