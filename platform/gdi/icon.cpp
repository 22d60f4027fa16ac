/*
 * Reads an icon's directory, picks the entry nearest to a wanted size, and decodes and resizes its
 * image. The steps are separate: the caller uses the chosen entry's id to get the image data
 * between choosing and decoding.
 */
#include "gdi/icon.h"

#include <algorithm>

#include "gdi/dib.h"
#include "gdi/png_reader.h"
#include "kernel/byte_reader.h"

namespace tivvel::gdi {

namespace {

// Four single bytes, two words, a dword and a word, as the loop in ParseIconGroup reads them.
constexpr size_t kEntrySize = 14;

// Closer to the wanted size is better: exact first, then the smallest
// larger, then the largest smaller; among equals the deeper colour.
bool Better(const IconEntry& a, const IconEntry& b, int size) {
  auto rank = [size](const IconEntry& e) {
    const int side = std::max(e.width, e.height);
    if (side == size) return 0;
    return side > size ? 1 : 2;
  };
  const int ra = rank(a), rb = rank(b);
  if (ra != rb) return ra < rb;
  const int sa = std::max(a.width, a.height), sb = std::max(b.width, b.height);
  // For size 32, 48 beats 64 among the larger ones, and 24 beats 16 among the smaller ones.
  if (sa != sb) return ra == 1 ? sa < sb : sa > sb;
  return a.bitCount > b.bitCount;
}

}  // namespace

std::optional<std::vector<IconEntry>> ParseIconGroup(const void* data, size_t size) {
  kernel::ByteReader in(data, size);
  const uint16_t reserved = in.Word();
  const uint16_t type = in.Word();
  const size_t count = in.Word();
  if (in.Failed() || reserved != 0 || type != 1) return std::nullopt;  // type 1 = icon
  // Checks that all entries fit before reading any: 30 remaining bytes hold two, so a count of 3
  // is refused.
  if (count == 0 || in.Remaining() / kEntrySize < count) return std::nullopt;
  std::vector<IconEntry> entries;
  for (size_t i = 0; i < count; ++i) {
    IconEntry e;
    const uint8_t width = in.Byte();
    const uint8_t height = in.Byte();
    const uint8_t colours = in.Byte();
    in.Byte();  // reserved
    in.Word();  // planes
    e.width = width == 0 ? 256 : width;
    e.height = height == 0 ? 256 : height;
    e.bitCount = in.Word();
    // 16 colours give 4 bits; a count of 0 gives 8.
    if (e.bitCount == 0)  // some writers give only the colour count
      e.bitCount = colours == 0 ? 8 : colours <= 2 ? 1 : colours <= 16 ? 4 : 8;
    in.Dword();  // bytes in the image
    e.id = in.Word();
    entries.push_back(e);
  }
  return entries;
}

size_t ChooseIconEntry(const std::vector<IconEntry>& entries, int size) {
  size_t best = 0;
  // Better is false for equals, so the earliest of equal entries wins.
  for (size_t i = 1; i < entries.size(); ++i)
    if (Better(entries[i], entries[best], size)) best = i;
  return best;
}

std::optional<Image> DecodeIconImage(const void* data, size_t size) {
  return IsPng(data, size) ? DecodePng(data, size) : DecodeIconDib(data, size);
}

Image ScaleImage(const Image& image, int width, int height) {
  // A size that is not positive returns the image unchanged, which also keeps the divisions below
  // from dividing by zero.
  if ((image.width == width && image.height == height) || width <= 0 || height <= 0 ||
      image.width <= 0 || image.height <= 0)
    return image;
  Image out;
  out.width = width;
  out.height = height;
  out.pixels.resize(static_cast<size_t>(width) * height);
  // Rounding down keeps the source inside the image: going from 32 to 16 wide, x 15 reads column
  // 30. The 64-bit product cannot overflow.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      out.pixels[static_cast<size_t>(y) * width + x] =
          image.At(static_cast<int>(int64_t{x} * image.width / width),
                   static_cast<int>(int64_t{y} * image.height / height));
  return out;
}

}  // namespace tivvel::gdi
