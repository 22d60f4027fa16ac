// A control's text measured in its font: the one WM_SETFONT gave, else the
// dialog font. These are the drawing layer's measures, so what a control
// hit-tests, wraps and scrolls by is what it draws. On a device without
// any font file, text measures 0 wide, lines are 1 pixel high and nothing
// wraps, so the controls keep working without drawing.
#pragma once
#include <string_view>
#include <vector>
#include <windows.h>

#include "gdi/font.h"
#include "gdi/text.h"

namespace tivvel::controls {

class TextMetrics {
 public:
  explicit TextMetrics(HFONT font);

  const gdi::Font* font() const { return font_; }
  int LineHeight() const;
  int Width(std::u16string_view text) const;
  // The character boundary nearest x (never inside a surrogate pair).
  size_t HitTest(std::u16string_view text, int x) const;
  // Lines no wider than width (see gdi::WrapText); width <= 0 breaks only
  // at line ends.
  std::vector<gdi::TextLine> Wrap(std::u16string_view text, int width) const;

 private:
  const gdi::Font* font_;
};

}  // namespace tivvel::controls
