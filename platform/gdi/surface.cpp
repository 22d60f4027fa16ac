#include "gdi/surface.h"

#include <algorithm>

#include "gdi/rect.h"

namespace tivvel::gdi {

namespace {

// Beyond this many rectangles the compositor is better off with one box.
constexpr size_t kMaxDamageRects = 16;

// Overlapping or sharing an edge or corner: the glyphs of one text run
// merge into the run's box instead of filling the list.
bool Touch(const RECT& a, const RECT& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

}  // namespace

Surface::Surface(int width, int height)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      pixels_(static_cast<size_t>(width_) * height_, 0) {}

uint32_t Surface::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return row(y)[x];
}

void Surface::Resize(int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0);
  const int keepW = std::min(width, width_), keepH = std::min(height, height_);
  for (int y = 0; y < keepH; ++y)
    std::copy_n(row(y), keepW, pixels.data() + static_cast<size_t>(y) * width);
  pixels_ = std::move(pixels);
  width_ = width;
  height_ = height;
  damage_.clear();
  damage_.push_back(bounds());
}

void Surface::AddDamage(const RECT& rect) {
  RECT r = Intersect(rect, bounds());
  if (IsEmpty(r)) return;
  // Absorb every rectangle that touches the new one, repeatedly, so the
  // list stays short and disjoint.
  for (bool merged = true; merged;) {
    merged = false;
    for (auto it = damage_.begin(); it != damage_.end(); ++it) {
      if (Contains(*it, r)) return;
      if (Touch(*it, r)) {
        r = Union(*it, r);
        damage_.erase(it);
        merged = true;
        break;
      }
    }
  }
  damage_.push_back(r);
  if (damage_.size() > kMaxDamageRects) {
    RECT all = damage_.front();
    for (const RECT& d : damage_) all = Union(all, d);
    damage_.assign(1, all);
  }
}

std::vector<RECT> Surface::TakeDamage() {
  std::vector<RECT> taken;
  taken.swap(damage_);
  return taken;
}

RECT Surface::DamageBounds() const {
  RECT all{0, 0, 0, 0};
  for (const RECT& d : damage_) all = Union(all, d);
  return all;
}

}  // namespace tivvel::gdi
