#include "controls/text_metrics.h"

#include "controls/control.h"

namespace tivvel::controls {

int CharAdvance(std::u16string_view text, size_t i, size_t* units) {
  bool pair = i + 1 < text.size() && IsHighSurrogate(text[i]) && IsLowSurrogate(text[i + 1]);
  *units = pair ? 2 : 1;
  return kCharWidth;
}

int TextWidth(std::u16string_view text) {
  int width = 0;
  for (size_t i = 0, n = 0; i < text.size(); i += n) width += CharAdvance(text, i, &n);
  return width;
}

size_t BoundaryNearX(std::u16string_view text, int x) {
  int left = 0;
  for (size_t i = 0, n = 0; i < text.size(); i += n) {
    int advance = CharAdvance(text, i, &n);
    if (x < left + advance / 2 + advance % 2) return i;
    left += advance;
  }
  return text.size();
}

}  // namespace tivvel::controls
