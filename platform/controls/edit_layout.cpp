/*
 * Splits text into paragraphs at each newline, then fills lines greedily up to the width. Lines
 * come out in ascending start order, which the binary search from position to line relies on.
 */
#include "controls/edit_layout.h"

#include <algorithm>

#include "controls/text_metrics.h"

namespace tivvel::controls {
namespace {

// Appends the lines of one paragraph [pos, end), which holds no break.
void WrapParagraph(std::u16string_view text, size_t pos, size_t end, int width,
                   std::vector<EditLine>& lines) {
  while (true) {
    size_t i = pos, afterSpace = 0;
    int used = 0;
    while (i < end) {
      size_t n;
      int advance = CharAdvance(text, i, &n);
      // The i > pos test keeps at least one character on a line, however narrow the width, so pos
      // always advances.
      if (width > 0 && used + advance > width && i > pos) break;
      used += advance;
      if (text[i] == u' ') afterSpace = i + n;
      i += n;
    }
    while (i < end && text[i] == u' ') afterSpace = ++i;
    if (i >= end) {
      lines.push_back({pos, end - pos});
      return;
    }
    // With room for four equal advances, "ab cd" stops at i = 4 with afterSpace = 3, giving "ab "
    // and "cd".
    size_t cut = afterSpace > pos ? afterSpace : i;
    lines.push_back({pos, cut - pos});
    pos = cut;
  }
}

}  // namespace

std::vector<EditLine> LayoutLines(std::u16string_view text, int wrapWidth) {
  std::vector<EditLine> lines;
  size_t pos = 0;
  while (true) {
    size_t nl = text.find(u'\n', pos);
    size_t end = nl == std::u16string_view::npos ? text.size() : nl;
    size_t contentEnd = (end > pos && text[end - 1] == u'\r' && nl != std::u16string_view::npos)
                            ? end - 1
                            : end;
    WrapParagraph(text, pos, contentEnd, wrapWidth, lines);
    if (nl == std::u16string_view::npos) break;
    // After a final newline pos equals text.size(), and one more pass adds the empty last line.
    pos = nl + 1;
  }
  return lines;
}

size_t LineOf(const std::vector<EditLine>& lines, size_t pos) {
  auto it = std::upper_bound(lines.begin(), lines.end(), pos,
                             [](size_t p, const EditLine& l) { return p < l.start; });
  return it == lines.begin() ? 0 : static_cast<size_t>(it - lines.begin()) - 1;
}

}  // namespace tivvel::controls
