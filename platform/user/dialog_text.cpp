// Text metrics of the dialog font, measured by the drawing layer exactly as
// it draws. Without any font (no font file at all) texts count as average
// characters on unwrapped lines.
#include "user/dialog_text.h"

#include "gdi/dialog_font.h"
#include "gdi/text.h"
#include "user/dialog_window.h"

namespace tivvel::user {

int TextWidth(std::u16string_view text) {
  if (const gdi::Font* font = gdi::DialogFont()) return gdi::TextWidth(*font, text);
  return static_cast<int>(text.size()) * DialogBaseUnits().cx;
}

int TextLineHeight() {
  if (const gdi::Font* font = gdi::DialogFont()) return font->height();
  return DialogBaseUnits().cy;
}

int WrappedLineCount(std::u16string_view text, int width) {
  if (const gdi::Font* font = gdi::DialogFont())
    return static_cast<int>(gdi::WrapText(*font, text, width).size());
  int lines = 1;
  for (char16_t c : text)
    if (c == u'\n') ++lines;
  return lines;
}

}  // namespace tivvel::user
