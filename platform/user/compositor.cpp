/*
 * Builds the screen image from the windows' painted surfaces, redrawing only the damaged
 * rectangle. Compose takes the pending damage, widens it to the whole screen after a size change,
 * fills it with the desktop colour, then lets ComposeTree copy each window and recurse into its
 * children, clipped to the client area. Later copies overwrite earlier ones, so the back-to-front
 * order decides which window shows on top. The busy wheel goes on last and covers them.
 */
#include "user/compositor.h"

#include <algorithm>
#include <cstring>

#include "user/screen.h"
#include "gdi/look.h"
#include "gdi/rect.h"
#include "user/cursor.h"
#include "user/message_queue.h"
#include "user/paint.h"
#include "user/window_object.h"

namespace tivvel::user {
namespace {

// The busy wheel: a disc of four coloured quarters round a white hub, with
// a dark rim, drawn over the windows inside clip.
void DrawBusyWheel(gdi::Surface& screen, const RECT& wheel, const RECT& clip) {
  const RECT area = gdi::Intersect(wheel, clip);
  // Centre and radius come from the whole wheel, not the clipped area, so a partial redraw lines
  // up with pixels already there. For a 28-pixel wheel the radius is 14: the rim starts beyond
  // 12.5 and the hub ends below about 4.7.
  const double radius = (wheel.right - wheel.left) / 2.0;
  const double cx = wheel.left + radius, cy = wheel.top + radius;
  // Indexed by side: 0 top right, 1 top left, 2 bottom right, 3 bottom left.
  const uint32_t quarters[] = {gdi::ToPixel(RGB(230, 40, 40)), gdi::ToPixel(RGB(40, 170, 60)),
                               gdi::ToPixel(RGB(40, 90, 220)), gdi::ToPixel(RGB(240, 200, 30))};
  for (LONG y = area.top; y < area.bottom; ++y) {
    for (LONG x = area.left; x < area.right; ++x) {
      double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      double d2 = dx * dx + dy * dy;
      if (d2 > radius * radius) continue;
      uint32_t& pixel = screen.row(y)[x];
      if (d2 > (radius - 1.5) * (radius - 1.5))
        pixel = gdi::ToPixel(RGB(64, 64, 64));
      else if (d2 < (radius / 3) * (radius / 3))
        pixel = gdi::ToPixel(RGB(255, 255, 255));
      else
        pixel = quarters[(dx >= 0 ? 0 : 1) + (dy >= 0 ? 2 : 0)];
    }
  }
}

}  // namespace

// Marks everything damaged so that the first Compose draws the full screen.
Compositor::Compositor() : screen_(ScreenSize().cx, ScreenSize().cy) {
  user::InvalidateScreenRect(screen_.bounds());
}

RECT Compositor::Compose() {
  SIZE size = ScreenSize();
  RECT damage = user::TakeScreenDamage();
  if (screen_.width() != size.cx || screen_.height() != size.cy) {
    screen_.Resize(size.cx, size.cy);
    damage = screen_.bounds();
  }
  screen_.TakeDamage();
  damage = gdi::Intersect(damage, screen_.bounds());
  if (gdi::IsEmpty(damage)) return RECT{};
  user::ForgetGoneSurfaces();
  const uint32_t desktop = gdi::ToPixel(gdi::look::kDesktop);
  for (LONG y = damage.top; y < damage.bottom; ++y)
    std::fill(screen_.row(y) + damage.left, screen_.row(y) + damage.right, desktop);
  std::vector<HWND> tops = user::TopLevelWindows();
  // The list runs front to back, so it is walked in reverse.
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) ComposeTree(*it, damage);
  if (user::BusyWheelShown()) DrawBusyWheel(screen_, user::BusyWheelRect(size), damage);
  return damage;
}

void Compositor::ComposeTree(HWND hwnd, const RECT& clip) {
  user::Window* w = user::WindowOf(hwnd);
  if (!w || !(w->style & WS_VISIBLE) || w->destroying || w->queue != &user::MessageQueue::Current()) return;
  const RECT at = user::ScreenRectOf(hwnd);
  if (const gdi::Surface* s = user::PaintedSurface(hwnd)) {
    // A surface not yet repainted at a new size shows what it has.
    RECT area = gdi::Intersect(gdi::Intersect(at, clip),
                               RECT{at.left, at.top, at.left + s->width(), at.top + s->height()});
    const size_t bytes = static_cast<size_t>(area.right - area.left) * sizeof(uint32_t);
    // With at.left 10 and area.left 15, copying starts at source column 5; a zero width skips the
    // loop.
    for (LONG y = area.top; bytes && y < area.bottom; ++y)
      std::memcpy(screen_.row(y) + area.left, s->row(y - at.top) + (area.left - at.left), bytes);
  }
  const RECT inner = gdi::Intersect(user::ScreenClientRectOf(hwnd), clip);
  if (gdi::IsEmpty(inner)) return;
  std::vector<HWND> kids = w->children;
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) ComposeTree(*it, inner);
}

}  // namespace tivvel::user
