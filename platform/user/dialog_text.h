// Text metrics of the dialog font, for laying out message boxes and menus.
#pragma once
#include <string_view>
#include <windows.h>

namespace tivvel::user {

// Width in pixels of one line of text.
int TextWidth(std::u16string_view text);
// Height in pixels of one line of text.
int TextLineHeight();

// The number of lines text takes when wrapped to width, as a word-wrapping
// static control shows it (at least 1).
int WrappedLineCount(std::u16string_view text, int width);

}  // namespace tivvel::user
