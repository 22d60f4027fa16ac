/*
 * Recognises PNG data by its signature and decodes it with libpng's simplified API into 0xAARRGGBB
 * pixels.
 */
#include "gdi/png_reader.h"

#include <png.h>

#include <cstring>
#include <vector>

namespace tivvel::gdi {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr png_uint_32 kMaxSide = 8192;
// Stricter than the side limit for squarish images: 4096 x 4096 just fits, while 8192 x 8192 does
// not.
constexpr uint64_t kMaxPixels = uint64_t{1} << 24;

}  // namespace

bool IsPng(const void* data, size_t size) {
  return data != nullptr && size >= sizeof kSignature && std::memcmp(data, kSignature, sizeof kSignature) == 0;
}

std::optional<Image> DecodePng(const void* data, size_t size) {
  if (!IsPng(data, size)) return std::nullopt;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, data, size)) return std::nullopt;
  // Only the header has been read so far, so an oversized image is refused before memory for its
  // pixels is allocated.
  if (png.width == 0 || png.height == 0 || png.width > kMaxSide || png.height > kMaxSide ||
      uint64_t{png.width} * png.height > kMaxPixels) {
    png_image_free(&png);
    return std::nullopt;
  }
  // Set before PNG_IMAGE_SIZE, which depends on it; libpng converts other layouts to these four
  // bytes per pixel.
  png.format = PNG_FORMAT_ARGB;
  std::vector<uint8_t> argb(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, argb.data(), 0, nullptr)) {
    png_image_free(&png);
    return std::nullopt;
  }
  Image image;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.pixels.resize(static_cast<size_t>(image.width) * image.height);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    const uint8_t* p = argb.data() + i * 4;
    // Shifts give the same value on any byte order: bytes 80 10 20 30 (hex) become 0x80102030.
    image.pixels[i] = uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
  }
  return image;
}

}  // namespace tivvel::gdi
