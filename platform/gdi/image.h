// A decoded picture (a bitmap or one image of an icon): width x height
// pixels, rows top to bottom, each 0xAARRGGBB. Alpha 255 is opaque, 0 is
// transparent (an icon's masked pixels); bitmaps are wholly opaque.
#pragma once
#include <cstdint>
#include <vector>

namespace tivvel::gdi {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

constexpr uint32_t kOpaque = 0xff000000u;

}  // namespace tivvel::gdi
