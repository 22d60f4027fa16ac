/*
 * Paints rectangles, lines, edges, coverage maps and images into a surface's pixel rows. Most
 * drawing calls pass their local rectangle through ToScreen, which adds the origin, cuts to the
 * clip and yields a zero rectangle when nothing is left; the loops then index rows with no further
 * bounds test. Line instead limits its range of steps and tests the minor coordinate of each
 * pixel. The written area then goes to AddDamage, so new drawing code needs both the cut before
 * writing and the damage report after it.
 */
#include "gdi/canvas.h"

#include <algorithm>
#include <cstdlib>

#include "gdi/look.h"
#include "gdi/rect.h"

namespace tivvel::gdi {

namespace {

// Origins stay well inside 32 bits so that local + origin never overflows
// once widened to 64 bits.
constexpr int64_t kCoordLimit = int64_t{1} << 30;
constexpr int64_t kLongMax = INT32_MAX;

LONG ClampCoord(int64_t v, int64_t lo, int64_t hi) { return static_cast<LONG>(std::clamp(v, lo, hi)); }

// Mixes the three low bytes separately and leaves the top byte 0. Adding 127 before dividing by
// 255 rounds to nearest: s = 255 over d = 0 at alpha 128 gives (32640 + 127) / 255 = 128. Alpha 0
// returns d and alpha 255 returns s exactly.
uint32_t Blend(uint32_t dst, uint32_t src, unsigned alpha) {
  const unsigned inv = 255 - alpha;
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const unsigned d = (dst >> shift) & 0xff, s = (src >> shift) & 0xff;
    out |= ((s * alpha + d * inv + 127) / 255) << shift;
  }
  return out;
}

// Products of two 33-bit coordinate differences.
__extension__ typedef __int128 Wide;

// Rounded a / b for b > 0, halves upwards.
int64_t RoundDiv(Wide a, int64_t b) {
  const Wide n = 2 * a + b, d = 2 * static_cast<Wide>(b);
  Wide q = n / d;
  // C++ division truncates towards zero, so a negative inexact quotient must step down to become a
  // floor. For -5 / 3, n = -7 and d = 6 give q = -1, corrected to -2; for -3 / 2, n = -4 and d = 4
  // divide exactly to -1.
  if (n % d != 0 && n < 0) --q;
  return static_cast<int64_t>(q);
}

}  // namespace

Canvas::Canvas(Surface& surface) : surface_(&surface), origin_{0, 0}, clip_(surface.bounds()) {}

// The clip is stored as given and may reach past the surface; clip() cuts it each time it is read,
// so drawing code must use clip() and not clip_.
Canvas::Canvas(Surface& surface, POINT origin, const RECT& clip)
    : surface_(&surface),
      origin_{ClampCoord(origin.x, -kCoordLimit, kCoordLimit),
              ClampCoord(origin.y, -kCoordLimit, kCoordLimit)},
      clip_(clip) {}

RECT Canvas::clip() const { return Intersect(clip_, surface_->bounds()); }

RECT Canvas::LocalClip() const {
  const RECT c = clip();
  return IsEmpty(c) ? RECT{0, 0, 0, 0} : Offset(c, -origin_.x, -origin_.y);
}

Canvas Canvas::Part(const RECT& local) const {
  // The new origin is the part's true corner even when that lies outside the clip, so the part's
  // contents keep their position and only their visible area shrinks.
  const POINT origin{ClampCoord(int64_t{origin_.x} + local.left, -kCoordLimit, kCoordLimit),
                     ClampCoord(int64_t{origin_.y} + local.top, -kCoordLimit, kCoordLimit)};
  return Canvas(*surface_, origin, ToScreen(local));
}

// ToScreen's result already lies within the current clip, which is why plain assignment can only
// narrow it. Once the clip is empty it stays empty.
void Canvas::IntersectClip(const RECT& local) { clip_ = ToScreen(local); }

RECT Canvas::ToScreen(const RECT& local) const {
  const RECT c = clip();
  if (IsEmpty(c)) return RECT{0, 0, 0, 0};
  // Clamping each edge to the clip performs the intersection, and the sums are 64-bit so extreme
  // coordinates cannot wrap. With a clip of 0..100 and origin 10, local -30..20 becomes 0..30,
  // while local 200..300 collapses to 100..100 and is returned as the zero rectangle.
  RECT r{ClampCoord(int64_t{local.left} + origin_.x, c.left, c.right),
         ClampCoord(int64_t{local.top} + origin_.y, c.top, c.bottom),
         ClampCoord(int64_t{local.right} + origin_.x, c.left, c.right),
         ClampCoord(int64_t{local.bottom} + origin_.y, c.top, c.bottom)};
  return IsEmpty(r) ? RECT{0, 0, 0, 0} : r;
}

// Does no clipping itself: screen must come from ToScreen, or the row writes could land outside
// the surface.
void Canvas::Fill(const RECT& screen, uint32_t pixel) {
  if (IsEmpty(screen)) return;
  for (LONG y = screen.top; y < screen.bottom; ++y)
    std::fill(surface_->row(y) + screen.left, surface_->row(y) + screen.right, pixel);
  surface_->AddDamage(screen);
}

void Canvas::FillRect(const RECT& r, COLORREF color) { Fill(ToScreen(r), ToPixel(color)); }

void Canvas::HLine(int x0, int x1, int y, COLORREF color) {
  if (y == INT32_MAX) return;  // no row below it to end at, and far off any surface
  Fill(ToScreen(RECT{x0, y, x1, y + 1}), ToPixel(color));
}

void Canvas::VLine(int x, int y0, int y1, COLORREF color) {
  // x + 1 below would overflow, as with y in HLine.
  if (x == INT32_MAX) return;
  Fill(ToScreen(RECT{x, y0, x + 1, y1}), ToPixel(color));
}

void Canvas::FrameRect(const RECT& r, COLORREF color) {
  if (IsEmpty(r)) return;
  HLine(r.left, r.right, r.top, color);
  HLine(r.left, r.right, r.bottom - 1, color);
  // The columns leave out the first and last row, whose corner pixels the two HLine calls have
  // already drawn.
  VLine(r.left, r.top + 1, r.bottom - 1, color);
  VLine(r.right - 1, r.top + 1, r.bottom - 1, color);
}

void Canvas::Line(POINT from, POINT to, COLORREF color) {
  const int64_t x0 = int64_t{from.x} + origin_.x, y0 = int64_t{from.y} + origin_.y;
  const int64_t dx = int64_t{to.x} - from.x, dy = int64_t{to.y} - from.y;
  if (dx == 0 && dy == 0) return;
  const RECT c = clip();
  if (IsEmpty(c)) return;
  // Walk the major axis only across the clip, placing the minor coordinate
  // by exact rounding, so a far-away or huge line costs no more than the
  // clip is wide and gives the same pixels as an unclipped walk.
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  // From here m is the coordinate along the longer axis and n the one along the shorter, so one
  // loop serves both orientations. Equal lengths count as x-major.
  const int64_t m0 = xMajor ? x0 : y0, n0 = xMajor ? y0 : x0;
  const int64_t dm = xMajor ? dx : dy, dn = xMajor ? dy : dx;
  const int64_t len = std::llabs(dm), step = dm > 0 ? 1 : -1;
  const int64_t mMin = xMajor ? c.left : c.top, mMax = xMajor ? c.right : c.bottom;
  const int64_t nMin = xMajor ? c.top : c.left, nMax = xMajor ? c.bottom : c.right;
  int64_t kBegin, kEnd;  // k counts steps from the start, 0 <= k < len
  if (step > 0) {
    kBegin = std::max<int64_t>(0, mMin - m0);
    kEnd = std::min<int64_t>(len, mMax - m0);
  } else {
    // Walking backwards, the first step inside is the one that brings m below the exclusive limit
    // mMax: from m0 = 10 with mMax = 8, k starts at 3 and m at 7.
    kBegin = std::max<int64_t>(0, m0 - mMax + 1);
    kEnd = std::min<int64_t>(len, m0 - mMin + 1);
  }
  const uint32_t pixel = ToPixel(color);
  RECT touched{0, 0, 0, 0};
  for (int64_t k = kBegin; k < kEnd; ++k) {
    const int64_t m = m0 + step * k;
    // Each n is computed from the start point rather than accumulated, so skipping the clipped
    // steps changes no pixel. From (0, 0) to (4, 2), k = 0..3 gives y = 0, 1, 1, 2. len is nonzero
    // because a zero-length line returned earlier.
    const int64_t n = n0 + RoundDiv(static_cast<Wide>(k) * dn, len);
    if (n < nMin || n >= nMax) continue;
    const LONG x = static_cast<LONG>(xMajor ? m : n), y = static_cast<LONG>(xMajor ? n : m);
    surface_->row(y)[x] = pixel;
    touched = Union(touched, RECT{x, y, x + 1, y + 1});
  }
  surface_->AddDamage(touched);
}

RECT Canvas::DrawEdge(const RECT& r, Edge edge) {
  struct Ring { COLORREF topLeft, bottomRight; };
  Ring rings[2];
  int count = 1;
  switch (edge) {
    case Edge::Raised:
      rings[0] = {look::kEdgeLight, look::kEdgeDarkShadow};
      rings[1] = {look::kEdgeHighlight, look::kEdgeShadow};
      count = 2;
      break;
    case Edge::Sunken:
      rings[0] = {look::kEdgeShadow, look::kEdgeHighlight};
      rings[1] = {look::kEdgeDarkShadow, look::kEdgeLight};
      count = 2;
      break;
    case Edge::RaisedThin:
      rings[0] = {look::kEdgeHighlight, look::kEdgeShadow};
      break;
    case Edge::SunkenThin:
      rings[0] = {look::kEdgeShadow, look::kEdgeHighlight};
      break;
  }
  RECT inner = r;
  for (int i = 0; i < count && !IsEmpty(inner); ++i) {
    const Ring& ring = rings[i];
    // The top and left lines stop one pixel short, so the top-right and bottom-left corners take
    // the bottomRight colour.
    HLine(inner.left, inner.right - 1, inner.top, ring.topLeft);
    VLine(inner.left, inner.top + 1, inner.bottom - 1, ring.topLeft);
    HLine(inner.left, inner.right, inner.bottom - 1, ring.bottomRight);
    VLine(inner.right - 1, inner.top, inner.bottom - 1, ring.bottomRight);
    inner = RECT{inner.left + 1, inner.top + 1, inner.right - 1, inner.bottom - 1};
  }
  // A rectangle too small for its rings can leave inner inverted; callers get a zero-size one
  // instead. A 1 x 1 rectangle at (0, 0) gives {1, 1, 0, 0}, returned as {1, 1, 1, 1}.
  return IsEmpty(inner) ? RECT{inner.left, inner.top, inner.left, inner.top} : inner;
}

void Canvas::FocusRect(const RECT& r) {
  if (IsEmpty(r)) return;
  // The dots sit where local x + y is even, so the pattern is the same
  // whatever part of the outline the clip lets through.
  auto invertDots = [&](const RECT& local) {
    const RECT s = ToScreen(local);
    if (IsEmpty(s)) return;
    for (LONG y = s.top; y < s.bottom; ++y)
      for (LONG x = s.left; x < s.right; ++x)
        if (((int64_t{x} - origin_.x + int64_t{y} - origin_.y) & 1) == 0)
          surface_->row(y)[x] ^= 0x00ffffffu;
    surface_->AddDamage(s);
  };
  invertDots(RECT{r.left, r.top, r.right, r.top + 1});
  // Inverting a pixel twice restores it, so no pixel may be visited twice. An outline one pixel
  // high or wide therefore skips its second side, and the columns leave the corners to the rows.
  if (int64_t{r.bottom} - r.top > 1) invertDots(RECT{r.left, r.bottom - 1, r.right, r.bottom});
  invertDots(RECT{r.left, r.top + 1, r.left + 1, r.bottom - 1});
  if (int64_t{r.right} - r.left > 1) invertDots(RECT{r.right - 1, r.top + 1, r.right, r.bottom - 1});
}

void Canvas::BlendCoverage(int x, int y, int width, int height, const uint8_t* coverage, int pitch,
                           COLORREF color) {
  if (width <= 0 || height <= 0 || coverage == nullptr) return;
  const RECT s = ToScreen(RECT{x, y, x + width, y + height});
  if (IsEmpty(s)) return;
  const uint32_t src = ToPixel(color);
  const int64_t sx0 = int64_t{x} + origin_.x, sy0 = int64_t{y} + origin_.y;
  for (LONG sy = s.top; sy < s.bottom; ++sy) {
    // Offsets count from the map's unclipped corner, so clipping skips coverage instead of
    // shifting it: a map placed at screen x = -3 reads cov[3] for screen column 0.
    const uint8_t* cov = coverage + (sy - sy0) * pitch;
    uint32_t* dst = surface_->row(sy);
    for (LONG sx = s.left; sx < s.right; ++sx) {
      const unsigned a = cov[sx - sx0];
      if (a == 255)
        dst[sx] = src;
      else if (a != 0)
        dst[sx] = Blend(dst[sx], src, a);
    }
  }
  surface_->AddDamage(s);
}

void Canvas::DrawImage(const Image& image, const RECT& source, POINT dest) {
  const RECT src = Intersect(source, RECT{0, 0, image.width, image.height});
  if (IsEmpty(src)) return;
  // Where the visible part of the source lands.
  const int64_t dx = int64_t{dest.x} + (int64_t{src.left} - source.left);
  // Cutting the source on its left or top moves the destination by the same amount. A source.left
  // of -2 with dest.x = 10 starts at image column 0 and lands on local x = 12.
  const int64_t dy = int64_t{dest.y} + (int64_t{src.top} - source.top);
  // Rejecting far-off positions keeps the casts to LONG below from changing the value.
  if (dx < -kCoordLimit || dx > kCoordLimit || dy < -kCoordLimit || dy > kCoordLimit) return;
  const LONG left = static_cast<LONG>(dx), top = static_cast<LONG>(dy);
  const RECT s = ToScreen(RECT{left, top, ClampCoord(dx + (src.right - src.left), -kCoordLimit, kLongMax),
                               ClampCoord(dy + (src.bottom - src.top), -kCoordLimit, kLongMax)});
  if (IsEmpty(s)) return;
  const int64_t sx0 = int64_t{left} + origin_.x, sy0 = int64_t{top} + origin_.y;
  for (LONG sy = s.top; sy < s.bottom; ++sy) {
    uint32_t* dst = surface_->row(sy);
    const int iy = static_cast<int>(src.top + (sy - sy0));
    for (LONG sx = s.left; sx < s.right; ++sx) {
      const uint32_t p = image.At(static_cast<int>(src.left + (sx - sx0)), iy);
      // The top byte is alpha and the colour bytes are not premultiplied, since Blend scales them
      // by alpha itself. Alpha 0 leaves the destination pixel untouched.
      const unsigned a = p >> 24;
      if (a == 255)
        dst[sx] = p & 0x00ffffffu;
      else if (a != 0)
        dst[sx] = Blend(dst[sx], p & 0x00ffffffu, a);
    }
  }
  surface_->AddDamage(s);
}

void Canvas::DrawImage(const Image& image, POINT dest) {
  DrawImage(image, RECT{0, 0, image.width, image.height}, dest);
}

}  // namespace tivvel::gdi
