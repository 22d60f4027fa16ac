// A framebuffer: W x H device pixels, 32 bits each (XRGB8888: 0x00RRGGBB),
// rows top to bottom with no padding, and the damage drawn since the
// compositor last took it.
//
// Canvases (canvas.h) draw into a surface and record what they touch; the
// compositor calls TakeDamage() to learn what to present and clears it in
// the same call. Resize() keeps the overlapping pixels and damages the
// whole new screen. Not thread-safe: the UI thread owns it.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

namespace tivvel::gdi {

constexpr uint32_t ToPixel(COLORREF c) {
  return (uint32_t{GetRValue(c)} << 16) | (uint32_t{GetGValue(c)} << 8) | GetBValue(c);
}
constexpr COLORREF ToColor(uint32_t pixel) {
  return RGB((pixel >> 16) & 0xff, (pixel >> 8) & 0xff, pixel & 0xff);
}

class Surface {
 public:
  // Sizes below 1 become 1; the pixels start black.
  Surface(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  RECT bounds() const { return RECT{0, 0, width_, height_}; }

  // Row y (0 <= y < height) of width() pixels.
  uint32_t* row(int y) { return pixels_.data() + static_cast<size_t>(y) * width_; }
  const uint32_t* row(int y) const { return pixels_.data() + static_cast<size_t>(y) * width_; }
  const uint32_t* data() const { return pixels_.data(); }
  // The pixel at (x, y), or 0 outside the surface.
  uint32_t At(int x, int y) const;

  void Resize(int width, int height);

  // Adds a rectangle (clipped to the surface) to the damage.
  void AddDamage(const RECT& rect);
  // The damaged rectangles (disjoint is not promised, covered is), then none.
  std::vector<RECT> TakeDamage();
  // The bounding box of the damage, empty when there is none; keeps it.
  RECT DamageBounds() const;

 private:
  int width_;
  int height_;
  std::vector<uint32_t> pixels_;
  std::vector<RECT> damage_;
};

}  // namespace tivvel::gdi
