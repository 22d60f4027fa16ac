// UTF-8 <-> UTF-16 at the platform's edges (SQLite, JSON, files). Text above
// Linux is UTF-16; these are the only conversions, and they never fail:
// what cannot be converted becomes U+FFFD.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace tivvel::kernel {

// UTF-16 to UTF-8. A lone surrogate (a high one not followed by a low one, or
// a low one on its own) becomes U+FFFD.
std::string ToUtf8(std::u16string_view text);

// UTF-8 to UTF-16. Each maximal ill-formed part (a stray continuation byte, a
// sequence cut short, an overlong form, an encoded surrogate, a value above
// U+10FFFF) becomes one U+FFFD.
std::u16string FromUtf8(std::string_view text);

// Appends one code point (below U+110000, no surrogate) as UTF-8.
void AppendUtf8(std::string& out, char32_t c);
inline bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The length, at most maxUnits, at which text can be cut without keeping
// the high half of a surrogate pair whose low half is cut off.
size_t SurrogateSafeCut(std::u16string_view text, size_t maxUnits);

}  // namespace tivvel::kernel
