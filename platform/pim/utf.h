// UTF-8 <-> UTF-16 at the edges (files, JSON, the command line). Malformed
// input becomes U+FFFD; nothing is dropped silently.
#pragma once
#include <string>
#include <string_view>

namespace pim {

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace pim
