// Drawing primitives: clipping, exact pixels, damage.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "gdi/canvas.h"
#include "gdi/rect.h"
#include "gdi/surface.h"

using namespace tivvel::gdi;

namespace {

// Every test surface is first filled with this value, so a pixel that still holds it counts as
// untouched. A drawing that wrote this same value would go unnoticed by ChangedBounds.
constexpr uint32_t kSentinel = 0x123456;
constexpr COLORREF kInk = RGB(200, 10, 20);

// Writes the rows directly and then throws away any pending damage, so DamageBounds afterwards
// reports just what the drawing under test added.
void Paint(Surface& s, uint32_t pixel) {
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x) s.row(y)[x] = pixel;
  s.TakeDamage();
}

// Pixels that differ from kSentinel: where they lie.
RECT ChangedBounds(const Surface& s) {
  // Starts empty and relies on Union ignoring an empty rectangle: a single changed pixel at (3, 5)
  // must give {3, 5, 4, 6}, not {0, 0, 4, 6}.
  RECT r{0, 0, 0, 0};
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x)
      if (s.At(x, y) != kSentinel) r = Union(r, RECT{x, y, x + 1, y + 1});
  return r;
}

// One drawing call in the canvas's local coordinates, with a name for failure messages.
struct Operation {
  const char* name;
  std::function<void(Canvas&)> draw;
};

// Each entry has to leave at least one visible pixel in the placements "inside" and "clip past the
// edges", because the test below demands it. In the extreme entries the x coordinates lie 2^32 - 1
// apart, more than a 32-bit int holds, and adding a positive origin to INT_MAX overflows as well,
// so clipping can't be done in plain int arithmetic.
const Operation kOperations[] = {
    {"fill", [](Canvas& c) { c.FillRect({-1000, -1000, 1000, 1000}, kInk); }},
    {"fill extreme", [](Canvas& c) { c.FillRect({INT_MIN, INT_MIN, INT_MAX, INT_MAX}, kInk); }},
    {"frame", [](Canvas& c) { c.FrameRect({-3, -3, 15, 10}, kInk); }},
    {"hline", [](Canvas& c) { c.HLine(-500, 500, 5, kInk); }},
    {"vline", [](Canvas& c) { c.VLine(5, -500, 500, kInk); }},
    {"line", [](Canvas& c) { c.Line({-700, -650}, {900, 800}, kInk); }},
    {"steep line", [](Canvas& c) { c.Line({20, 900}, {2, -900}, kInk); }},
    {"extreme line", [](Canvas& c) { c.Line({INT_MIN, INT_MIN + 7}, {INT_MAX, INT_MAX - 3}, kInk); }},
    {"raised edge", [](Canvas& c) { c.DrawEdge({-2, -2, 15, 10}, Edge::Raised); }},
    {"sunken thin edge", [](Canvas& c) { c.DrawEdge({1, 1, 400, 300}, Edge::SunkenThin); }},
    {"focus", [](Canvas& c) { c.FocusRect({-10, 2, 300, 20}); }},
};

// Where a canvas sits on the surface. Local (0, 0) lands on origin, while clip is not moved by it:
// with origin (-15, -12), local (15, 12) is the surface's top left pixel.
struct Placement {
  const char* name;
  POINT origin;
  RECT clip;  // screen
};

// A 40 x 30 surface; clips inside, across the edges and wholly outside.
const Placement kPlacements[] = {
    {"inside", {10, 8}, {10, 8, 30, 22}},
    {"negative origin", {-15, -12}, {0, 0, 25, 20}},
    {"clip past the edges", {5, 5}, {-50, -50, 500, 500}},
    {"clip outside", {0, 0}, {100, 100, 200, 200}},
    {"empty clip", {3, 3}, {20, 20, 10, 10}},
};

}  // namespace

// Draws each operation in each placement on a fresh surface and checks a chain: the changed pixels
// lie within the damage, and the damage lies within the clip.
TEST(Canvas, EveryOperationStaysInsideItsClipAndReportsWhatItTouched) {
  for (const Placement& p : kPlacements) {
    for (const Operation& op : kOperations) {
      SCOPED_TRACE(std::string(p.name) + " / " + op.name);
      Surface surface(40, 30);
      Paint(surface, kSentinel);
      Canvas canvas(surface, p.origin, p.clip);
      op.draw(canvas);
      // A clip of {-50, -50, 500, 500} is cut to {0, 0, 40, 30}. For the outside and empty clips
      // this is empty, so the checks below then pass just when nothing changed, and they need
      // Contains to accept an empty inner rectangle.
      const RECT allowed = Intersect(p.clip, surface.bounds());
      const RECT changed = ChangedBounds(surface);
      EXPECT_TRUE(Contains(allowed, changed));
      // Damage may be larger than what changed, but a changed pixel outside it is an error.
      EXPECT_TRUE(Contains(surface.DamageBounds(), changed));
      EXPECT_TRUE(Contains(allowed, surface.DamageBounds()));
      // The placements are picked by name, so renaming one silently drops this check. Others may
      // rightly draw nothing: with origin y -12, the hline at local y 5 lands at -7, above the
      // surface.
      if (std::string(p.name) == "inside" || std::string(p.name) == "clip past the edges") {
        EXPECT_FALSE(IsEmpty(changed)) << "drew nothing";
      }
    }
  }
}

TEST(Canvas, LocalCoordinatesAreOffsetByTheOrigin) {
  Surface surface(20, 20);
  Paint(surface, kSentinel);
  Canvas canvas(surface, {5, 6}, {0, 0, 20, 20});
  // Adding the origin (5, 6) to each corner gives {3, 5, 6, 8} on the surface.
  canvas.FillRect({-2, -1, 1, 2}, kInk);
  EXPECT_TRUE(Equal(ChangedBounds(surface), RECT{3, 5, 6, 8}));
  EXPECT_EQ(surface.At(3, 5), ToPixel(kInk));
  // The clip seen from local coordinates is the screen clip minus the origin: 0 - 5 = -5 on the
  // left, 20 - 6 = 14 at the bottom.
  EXPECT_TRUE(Equal(canvas.LocalClip(), RECT{-5, -6, 15, 14}));

  // A part has its own origin at its top left corner, 5 + 2 = 7 across, and its clip is the given
  // rectangle moved to the screen.
  Canvas part = canvas.Part({2, 2, 6, 5});
  EXPECT_EQ(part.origin().x, 7);
  EXPECT_TRUE(Equal(part.clip(), RECT{7, 8, 11, 11}));
}

TEST(Canvas, LinesLeaveOutTheirEndAndClipWithoutMovingPixels) {
  Surface surface(30, 30);
  Paint(surface, kSentinel);
  Canvas full(surface);
  // Pixels 2 to 6 are drawn and (7, 3) is left out, so the exclusive right bound is 7.
  full.Line({2, 3}, {7, 3}, kInk);
  EXPECT_TRUE(Equal(ChangedBounds(surface), RECT{2, 3, 7, 4}));

  Paint(surface, kSentinel);
  full.Line({0, 0}, {3, 3}, kInk);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(surface.At(i, i), ToPixel(kInk));
  EXPECT_EQ(surface.At(3, 3), kSentinel);

  // The same shallow line through a narrow clip gives the same pixels there.
  const POINT a{-37, 4}, b{61, 19};
  Paint(surface, kSentinel);
  full.Line(a, b, kInk);
  // The copy must own its pixels, since the next Paint overwrites the original.
  Surface reference = surface;
  Paint(surface, kSentinel);
  // At x 11 the line is 48 of its 98 steps in and has come down 48 * 15 / 98, about 7.35 rows.
  // Clipping has to carry that fraction along; restarting from a whole row would shift the later
  // steps.
  Canvas clipped(surface, {0, 0}, {11, 0, 17, 30});
  clipped.Line(a, b, kInk);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x)
      EXPECT_EQ(surface.At(x, y), (x >= 11 && x < 17) ? reference.At(x, y) : kSentinel) << x << "," << y;
}

TEST(Canvas, EdgesHaveTheLightAboveAndTheShadowBelow) {
  Surface surface(20, 20);
  Paint(surface, kSentinel);
  Canvas canvas(surface);
  // The return value is what is left inside the border, here two pixels in from each side.
  const RECT inside = canvas.DrawEdge({2, 2, 12, 10}, Edge::Raised);
  EXPECT_TRUE(Equal(inside, RECT{4, 4, 10, 8}));
  // Right and bottom are exclusive, so the last pixel of {2, 2, 12, 10} is (11, 9).
  const uint32_t topLeft = surface.At(2, 2), bottomRight = surface.At(11, 9);
  EXPECT_GT(topLeft & 0xff, bottomRight & 0xff);  // lighter above
  EXPECT_EQ(surface.At(4, 4), kSentinel);          // the inside is left alone

  Paint(surface, kSentinel);
  canvas.DrawEdge({2, 2, 12, 10}, Edge::Sunken);
  EXPECT_LT(surface.At(2, 2) & 0xff, surface.At(11, 9) & 0xff);
  // Two pixels off each side of a 3 x 3 rectangle would give {2, 2, 1, 1}. The result must stop at
  // an empty rectangle instead of turning inside out.
  EXPECT_TRUE(Equal(canvas.DrawEdge({0, 0, 3, 3}, Edge::Sunken), RECT{2, 2, 2, 2}));
}

TEST(Canvas, FocusRectangleIsDottedAndUndoneByDrawingItAgain) {
  Surface surface(20, 20);
  Paint(surface, kSentinel);
  Canvas canvas(surface);
  canvas.FocusRect({1, 1, 11, 7});
  EXPECT_NE(surface.At(1, 1), kSentinel);
  EXPECT_EQ(surface.At(2, 1), kSentinel);
  EXPECT_NE(surface.At(3, 1), kSentinel);
  EXPECT_EQ(surface.At(5, 4), kSentinel);
  // The second call has to hit the same dots and restore their old values. Inverting pixels does
  // that; writing a fixed colour would not.
  canvas.FocusRect({1, 1, 11, 7});
  EXPECT_TRUE(IsEmpty(ChangedBounds(surface)));
}

TEST(Canvas, ImagesDrawTheirPartAndSkipTransparentPixels) {
  Image image;
  image.width = 4;
  image.height = 2;
  // Each pixel encodes its source place as x * 16 + y, so a misplaced one shows: (3, 1) holds 49.
  // Column 2 is 0, without kOpaque, and counts as transparent.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) image.pixels.push_back(x == 2 ? 0u : kOpaque | (x * 16 + y));
  Surface surface(10, 10);
  Paint(surface, kSentinel);
  Canvas canvas(surface);
  // Source column x lands at x - 2, so columns 1, 2 and 3 go to -1, 0 and 1.
  canvas.DrawImage(image, RECT{1, 0, 4, 2}, POINT{-1, 5});  // the first column falls off the left
  EXPECT_EQ(surface.At(0, 5), kSentinel);               // source x 2: transparent
  EXPECT_EQ(surface.At(1, 5), uint32_t{3 * 16});        // source x 3
  EXPECT_EQ(surface.At(1, 6), uint32_t{3 * 16 + 1});
  EXPECT_TRUE(Equal(ChangedBounds(surface), RECT{1, 5, 2, 7}));
  // The source rectangle reaches beyond the image and has to be cut to it. That cut moves the
  // target by 100, past INT_MAX, so the sum must not wrap round onto the surface.
  canvas.DrawImage(image, RECT{-100, -100, 100, 100}, POINT{INT_MAX, INT_MIN});
  EXPECT_TRUE(Equal(ChangedBounds(surface), RECT{1, 5, 2, 7}));
}

TEST(Surface, DamageMergesWhatTouchesAndIsTakenOnce) {
  Surface surface(100, 100);
  surface.AddDamage({0, 0, 10, 10});
  surface.AddDamage({10, 0, 20, 10});  // shares an edge
  surface.AddDamage({50, 50, 60, 60});
  surface.AddDamage({52, 52, 55, 55});  // inside
  surface.AddDamage({-20, 90, 5, 200});  // cut to the surface
  auto damage = surface.TakeDamage();
  // The first two rectangles became one, the fourth vanished into the third, and the last was cut
  // to the surface.
  ASSERT_EQ(damage.size(), 3u);
  EXPECT_TRUE(Equal(damage[0], RECT{0, 0, 20, 10}));
  EXPECT_TRUE(Equal(damage[1], RECT{50, 50, 60, 60}));
  EXPECT_TRUE(Equal(damage[2], RECT{0, 90, 5, 100}));
  EXPECT_TRUE(surface.TakeDamage().empty());

  // Forty single pixels on a diagonal with gaps between them, so none touch. The list may hold at
  // most 16 rectangles, so it has to join distant ones, and their union must still cover
  // everything.
  for (int i = 0; i < 40; ++i) surface.AddDamage({i * 2, i * 2, i * 2 + 1, i * 2 + 1});
  damage = surface.TakeDamage();
  RECT all{0, 0, 0, 0};
  for (const RECT& r : damage) all = Union(all, r);
  EXPECT_LE(damage.size(), 16u);
  EXPECT_TRUE(Equal(all, RECT{0, 0, 79, 79}));
}

TEST(Surface, ResizeKeepsTheOverlapAndDamagesEverything) {
  Surface surface(240, 320);
  EXPECT_EQ(surface.width(), 240);
  Canvas(surface).FillRect({0, 0, 240, 320}, RGB(1, 2, 3));
  // Drops the damage of the fill, so the check at the end sees what Resize itself reported.
  surface.TakeDamage();
  surface.Resize(300, 100);
  EXPECT_EQ(surface.width(), 300);
  EXPECT_EQ(surface.height(), 100);
  // The old 240 x 320 and the new 300 x 100 overlap in 240 x 100, whose last pixel is (239, 99).
  // Column 240 is new and starts as 0.
  EXPECT_EQ(surface.At(239, 99), ToPixel(RGB(1, 2, 3)));
  EXPECT_EQ(surface.At(240, 0), 0u);
  EXPECT_EQ(surface.At(300, 0), 0u);  // outside reads as 0
  EXPECT_TRUE(Equal(surface.DamageBounds(), RECT{0, 0, 300, 100}));

  // A canvas made for the old size still cannot write past the new one.
  Canvas stale(surface, {0, 0}, {0, 0, 240, 320});
  // The canvas still holds a clip from the larger size, so drawing has to be limited by the
  // surface's size at the time of the call, or it would write past the shrunken pixel buffer.
  surface.Resize(50, 50);
  stale.FillRect({0, 0, 240, 320}, kInk);
  EXPECT_EQ(surface.At(49, 49), ToPixel(kInk));
}
