/*
 * Forwards text measurement to the gdi functions with one font picked at construction, and gives
 * fixed answers when there is no font.
 */
#include "controls/text_metrics.h"

#include <climits>

#include "gdi/dialog_font.h"
#include "gdi/objects.h"

namespace tivvel::controls {

TextMetrics::TextMetrics(HFONT font) {
  // A handle that gdi::FontOf cannot resolve ends up with the dialog font, just as a null handle
  // does.
  const gdi::Font* given = font ? gdi::FontOf(font) : nullptr;
  font_ = given ? given : gdi::DialogFont();
}

int TextMetrics::LineHeight() const { return font_ ? font_->height() : 1; }

int TextMetrics::Width(std::u16string_view text) const {
  return font_ ? gdi::TextWidth(*font_, text) : 0;
}

size_t TextMetrics::HitTest(std::u16string_view text, int x) const {
  return font_ ? gdi::HitTest(*font_, text, x) : 0;
}

std::vector<gdi::TextLine> TextMetrics::Wrap(std::u16string_view text, int width) const {
  if (!font_) return {gdi::TextLine{0, text.size(), 0}};
  return gdi::WrapText(*font_, text, width > 0 ? width : INT_MAX);
}

}  // namespace tivvel::controls
