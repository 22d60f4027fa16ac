/*
 * Converts point sizes and dialog units to pixels through one shared rounding helper, and fetches
 * fonts by the resulting pixel size.
 */
#include "gdi/dialog_font.h"

#include "gdi/look.h"

namespace tivvel::gdi {

namespace {

// a * b / c rounded to nearest, halves away from zero; c > 0.
int MulDivRound(int a, int b, int c) {
  const int64_t p = int64_t{a} * b;
  // Adding half of c with the sign of p rounds symmetrically: 7 units at base 6 over 4 give (42 +
  // 2) / 4 = 11, and -7 gives -11.
  const int64_t q = (p >= 0 ? p + c / 2 : p - c / 2) / c;
  return static_cast<int>(q);
}

}  // namespace

int PointsToPixels(int points) { return MulDivRound(points, look::kScreenDpi, 72); }

const Font* FontForPoints(int pointSize, Weight weight) {
  return GetFont(weight, PointsToPixels(pointSize > 0 ? pointSize : 8));
}

const Font* DialogFont(Weight weight) { return FontForPoints(8, weight); }

BaseUnits DialogBaseUnits(const Font& font) {
  int total = 0;
  for (char32_t c = U'A'; c <= U'Z'; ++c) total += font.Advance(c);
  for (char32_t c = U'a'; c <= U'z'; ++c) total += font.Advance(c);
  return BaseUnits{(total + 26) / 52, font.height()};
}

int DialogXToPixels(int units, BaseUnits base) { return MulDivRound(units, base.x, 4); }
int DialogYToPixels(int units, BaseUnits base) { return MulDivRound(units, base.y, 8); }

RECT DialogRectToPixels(const RECT& units, BaseUnits base) {
  // Converts edges, not sizes, so rectangles that share an edge in units still meet in pixels.
  return RECT{DialogXToPixels(units.left, base), DialogYToPixels(units.top, base),
              DialogXToPixels(units.right, base), DialogYToPixels(units.bottom, base)};
}

}  // namespace tivvel::gdi
