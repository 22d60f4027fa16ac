/*
 * Decodes uncompressed device-independent bitmaps, plain or in icon form, into top-down 32-bit
 * images with alpha in the top byte. DecodeColour checks the header, then reads masks or palette,
 * then the pixel rows. Both entry points share it and differ in how they settle alpha: DecodeDib
 * forces pixels opaque, while DecodeIconDib keeps the alpha found or applies the 1-bit mask stored
 * after the colour rows. That mask is read from where DecodeColour left the reader, so the order
 * of reads matters. Malformed or unsupported input yields nullopt.
 */
#include "gdi/dib.h"

#include <bit>
#include <cstdint>

#include "kernel/byte_reader.h"

namespace tivvel::gdi {

namespace {

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;
constexpr int64_t kMaxSide = 8192;
constexpr int64_t kMaxPixels = int64_t{1} << 24;

struct Channel {
  int shift = 0;  // a byte-wide mask's lowest bit
};

bool ByteMask(uint32_t mask, Channel& channel) {
  // Accepts eight adjacent set bits at any position, so 0x0000ff00 gives shift 8. Zero is tested
  // first because countr_zero would return 32, too large a shift for a 32-bit value.
  if (mask == 0 || (mask >> std::countr_zero(mask)) != 0xff) return false;
  channel.shift = std::countr_zero(mask);
  return true;
}

// Rows are padded to whole 4-byte units: 5 pixels of 24 bits are 120 bits, which take 16 bytes.
size_t RowBytes(int64_t width, int bits) { return static_cast<size_t>((width * bits + 31) / 32 * 4); }

// Decodes the colour image of a DIB, of the image's own height
// (half the header's for an icon). Leaves in where the rows end.
std::optional<Image> DecodeColour(kernel::ByteReader& in, bool icon, bool& hasAlpha) {
  const uint32_t headerSize = in.Dword();
  const int64_t width = in.Long();
  int64_t height = in.Long();
  const uint16_t planes = in.Word();
  const int bits = in.Word();
  const uint32_t compression = in.Dword();
  in.Skip(12);  // image size, resolution
  uint32_t colours = in.Dword();
  in.Skip(4);  // important colours
  // One failure test covers all the header reads above, which consume exactly 40 bytes; nothing
  // read is used before it.
  if (in.Failed() || headerSize < 40 || headerSize > in.Size()) return std::nullopt;
  if (planes != 1) return std::nullopt;
  bool topDown = false;
  if (height < 0) {
    if (icon) return std::nullopt;
    topDown = true;
    height = -height;
  }
  if (icon) {
    if (height % 2 != 0) return std::nullopt;
    // An icon's header height counts the colour rows and the mask rows together, so 64 means an
    // image 32 high.
    height /= 2;
  }
  // The sides are checked before the product, which bounds the allocation: 8192 x 8192 passes the
  // side limit but exceeds kMaxPixels.
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || width * height > kMaxPixels)
    return std::nullopt;

  size_t offset = headerSize;
  Channel red{16}, green{8}, blue{0};
  if (compression == kBiBitfields) {
    if (bits != 32) return std::nullopt;
    // The masks follow the basic header, inside a larger one; a mask past
    // the end reads as 0, which is no byte mask.
    if (!ByteMask(in.Dword(), red) || !ByteMask(in.Dword(), green) || !ByteMask(in.Dword(), blue))
      return std::nullopt;
    // After a 40-byte header the three masks take 12 more bytes, so palette or pixels start at 52.
    // A larger header already contains them.
    if (headerSize == 40) offset += 12;
  } else if (compression != kBiRgb) {
    return std::nullopt;
  }
  in.Seek(offset);

  uint32_t palette[256] = {};
  uint32_t paletteCount = 0;
  switch (bits) {
    case 1: case 4: case 8: {
      // A count of 0 means the full palette for the depth, such as 16 entries for 4 bits. The
      // limit below keeps writes inside the fixed 256-entry array.
      if (colours == 0) colours = 1u << bits;
      if (colours > 256) return std::nullopt;
      const auto entries = in.Bytes(size_t{colours} * 4);
      if (in.Failed()) return std::nullopt;
      for (uint32_t i = 0; i < colours; ++i) {
        const uint8_t* entry = entries.data() + size_t{i} * 4;  // blue, green, red, unused
        palette[i] = kOpaque | uint32_t{entry[2]} << 16 | uint32_t{entry[1]} << 8 | entry[0];
      }
      paletteCount = colours;
      break;
    }
    case 24: case 32:
      if (colours > 256) return std::nullopt;  // an optional palette, unused
      in.Skip(size_t{colours} * 4);
      break;
    default:
      return std::nullopt;
  }

  const size_t stride = RowBytes(width, bits);
  const auto rows = in.Bytes(stride * static_cast<size_t>(height));
  if (in.Failed()) return std::nullopt;

  Image image;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.pixels.resize(static_cast<size_t>(width * height));
  hasAlpha = false;
  for (int y = 0; y < image.height; ++y) {
    // A positive header height means rows are stored bottom first, so image row 0 comes from the
    // last file row.
    const int fileRow = topDown ? y : image.height - 1 - y;
    const uint8_t* row = rows.data() + static_cast<size_t>(fileRow) * stride;
    uint32_t* out = image.pixels.data() + static_cast<size_t>(y) * image.width;
    for (int x = 0; x < image.width; ++x) {
      uint32_t pixel = kOpaque;
      if (bits <= 8) {
        const int perByte = 8 / bits;
        // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1 by
        // 0.
        const int shift = 8 - bits * (x % perByte + 1);
        const uint32_t index = (row[x / perByte] >> shift) & ((1u << bits) - 1);
        pixel = index < paletteCount ? palette[index] : kOpaque;  // out of the palette: black
      } else if (bits == 24) {
        const uint8_t* p = row + x * 3;
        pixel = kOpaque | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
      } else {
        const uint8_t* p = row + x * 4;
        const uint32_t v = p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
        const uint32_t r = (v >> red.shift) & 0xff, g = (v >> green.shift) & 0xff, b = (v >> blue.shift) & 0xff;
        // With explicit masks the fourth byte is not taken as alpha, so hasAlpha stays false and
        // an icon falls back to its mask.
        const uint32_t a = compression == kBiRgb ? v >> 24 : 0;
        if (a != 0) hasAlpha = true;
        pixel = a << 24 | r << 16 | g << 8 | b;
      }
      out[x] = pixel;
    }
  }
  return image;
}

}  // namespace

std::optional<Image> DecodeDib(const void* data, size_t size) {
  kernel::ByteReader in(data, size);
  bool hasAlpha = false;
  auto image = DecodeColour(in, false, hasAlpha);
  if (image)
    for (uint32_t& p : image->pixels) p |= kOpaque;  // bitmaps draw wholly, whatever their fourth byte
  return image;
}

std::optional<Image> DecodeIconDib(const void* data, size_t size) {
  kernel::ByteReader in(data, size);
  bool hasAlpha = false;
  auto image = DecodeColour(in, true, hasAlpha);
  if (!image) return std::nullopt;
  // A single nonzero alpha byte makes the alpha channel decide, and the mask is then not read, so
  // its absence does not fail the decode.
  if (hasAlpha) return image;
  const size_t stride = RowBytes(image->width, 1);
  const auto mask = in.Bytes(stride * static_cast<size_t>(image->height));
  if (in.Failed()) return std::nullopt;
  for (int y = 0; y < image->height; ++y) {
    const uint8_t* row = mask.data() + static_cast<size_t>(image->height - 1 - y) * stride;
    uint32_t* out = image->pixels.data() + static_cast<size_t>(y) * image->width;
    for (int x = 0; x < image->width; ++x) {
      // Mask bits also run from the highest down: x = 9 tests bit 6 of byte 1. A set bit clears
      // the pixel to 0, which DrawImage skips.
      const bool transparent = (row[x / 8] >> (7 - x % 8)) & 1;
      out[x] = transparent ? 0 : (out[x] | kOpaque);
    }
  }
  return image;
}

}  // namespace tivvel::gdi
