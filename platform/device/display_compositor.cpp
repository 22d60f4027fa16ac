/*
 * Keeps the screen image up to date by redrawing only the damaged rectangle. Compose fills it with
 * the desktop colour, then ComposeTree copies the windows' painted surfaces over it, parents
 * before children. Windows of other threads' queues are skipped, so Compose belongs on the thread
 * that owns the windows.
 */
#include "device/display_compositor.h"

#include <algorithm>
#include <cstring>

#include "device/screen.h"
#include "gdi/look.h"
#include "gdi/rect.h"
#include "user/message_queue.h"
#include "user/paint.h"
#include "user/window.h"

namespace tivvel::device {

Compositor::Compositor() : screen_(ScreenSize().cx, ScreenSize().cy) {
  user::InvalidateScreenRect(screen_.bounds());
}

RECT Compositor::Compose() {
  SIZE size = ScreenSize();
  RECT damage = user::TakeScreenDamage();
  if (screen_.width() != size.cx || screen_.height() != size.cy) {
    screen_.Resize(size.cx, size.cy);
    // After a resize the collected damage no longer says enough, so everything is redrawn.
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
  // Walked in reverse: the list's first window is copied last and ends up on top.
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) ComposeTree(*it, damage);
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
    for (LONG y = area.top; bytes && y < area.bottom; ++y)
      std::memcpy(screen_.row(y) + area.left, s->row(y - at.top) + (area.left - at.left), bytes);
  }
  // Children show only inside the parent's client area, and are visited even when the parent has
  // no painted surface.
  const RECT inner = gdi::Intersect(user::ScreenClientRectOf(hwnd), clip);
  if (gdi::IsEmpty(inner)) return;
  std::vector<HWND> kids = w->children;
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) ComposeTree(*it, inner);
}

}  // namespace tivvel::device
