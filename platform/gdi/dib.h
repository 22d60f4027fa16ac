// Decoding of device-independent bitmaps as resources hold them: a
// BITMAPINFOHEADER (or a larger header of that family), the palette, then
// the rows, 4-byte aligned, bottom-up (or top-down for a negative height).
// 1, 4 and 8 bits with palettes, 24 and 32 bits; BI_RGB, and BI_BITFIELDS
// with byte-wide masks at 32 bits. Compressed DIBs are not decoded.
//
// Every decoder reads only the bytes it is given: malformed, truncated or
// absurdly large data gives nullopt, never a read past the end.
#pragma once
#include <cstddef>
#include <optional>

#include "gdi/image.h"

namespace tivvel::gdi {

// An RT_BITMAP resource (a packed DIB without a file header). Opaque.
std::optional<Image> DecodeDib(const void* data, size_t size);

// An RT_ICON image: a DIB of double height holding the colour image and
// then a 1-bit AND mask; mask bit 1 is transparent (alpha 0). A 32-bit
// image with any alpha takes its alpha from the pixels instead.
std::optional<Image> DecodeIconDib(const void* data, size_t size);

}  // namespace tivvel::gdi
