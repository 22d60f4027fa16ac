#include "user/paint.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "gdi/look.h"
#include "gdi/objects.h"
#include "gdi/rect.h"
#include "user/display_link.h"
#include "user/message_queue.h"
#include "user/window_object.h"

namespace tivvel::user {
namespace {

std::mutex damageMutex;
RECT screenDamage{};

// What the frame was last drawn for: a change to any of it draws it again.
struct FrameKey {
  LONG width = -1;
  LONG height = -1;
  DWORD style = 0;
  DWORD exStyle = 0;
  std::u16string text;
  bool operator==(const FrameKey&) const = default;
};

struct WindowPaint {
  gdi::Surface surface{1, 1};
  bool painted = false;
  bool frameValid = false;
  FrameKey frame;
};

// Surfaces by window. Each entry is touched only by its window's thread;
// the lock guards the map itself.
std::mutex surfacesMutex;
std::unordered_map<HWND, std::unique_ptr<WindowPaint>> surfaces;

WindowPaint* FindPaint(HWND hwnd) {
  std::lock_guard lock(surfacesMutex);
  auto it = surfaces.find(hwnd);
  return it == surfaces.end() ? nullptr : it->second.get();
}

// The window's entry, its surface the size of the window rectangle.
WindowPaint& PaintOf(HWND hwnd, const Window& w) {
  WindowPaint* p;
  {
    std::lock_guard lock(surfacesMutex);
    auto& slot = surfaces[hwnd];
    if (!slot) {
      slot = std::make_unique<WindowPaint>();
      gdi::Canvas(slot->surface).FillRect(slot->surface.bounds(), gdi::look::kWindow);
    }
    p = slot.get();
  }
  const int width = std::max<int>(w.rect.right - w.rect.left, 1), height = std::max<int>(w.rect.bottom - w.rect.top, 1);
  const int oldWidth = p->surface.width(), oldHeight = p->surface.height();
  if (oldWidth != width || oldHeight != height) {
    // What the window has not painted yet shows white, the handheld's window colour.
    p->surface.Resize(width, height);
    gdi::Canvas canvas(p->surface);
    canvas.FillRect(RECT{oldWidth, 0, width, height}, gdi::look::kWindow);
    canvas.FillRect(RECT{0, oldHeight, width, height}, gdi::look::kWindow);
  }
  return *p;
}

FrameKey FrameKeyOf(const Window& w) {
  constexpr DWORD kFrameStyles = WS_CAPTION | WS_BORDER | WS_DLGFRAME | WS_VSCROLL | WS_DISABLED;
  FrameKey key{w.rect.right - w.rect.left, w.rect.bottom - w.rect.top, w.style & kFrameStyles, w.exStyle, {}};
  if ((w.style & WS_CAPTION) == WS_CAPTION) key.text = w.text;
  return key;
}

// The part of the screen where the window shows: its rectangle cut by every
// ancestor's client area.
RECT VisibleScreenArea(HWND hwnd, RECT r) {
  for (Window* w = WindowOf(hwnd); w && w->parent; w = WindowOf(w->parent)) {
    RECT parentClient = ScreenClientRectOf(w->parent);
    IntersectRect(&r, &r, &parentClient);
  }
  return r;
}

}  // namespace

void InvalidateScreenRect(const RECT& screenRect) {
  if (IsRectEmpty(&screenRect)) return;
  std::lock_guard lock(damageMutex);
  UnionRect(&screenDamage, &screenDamage, &screenRect);
}

RECT TakeScreenDamage() {
  std::lock_guard lock(damageMutex);
  RECT r = screenDamage;
  SetRectEmpty(&screenDamage);
  return r;
}

HWND NextWindowToPaint(HWND filter) {
  for (HWND hwnd : AllWindows()) {
    Window* w = WindowOf(hwnd);
    if (!w || !w->needsPaint || w->queue != &MessageQueue::Current()) continue;
    if (filter && !IsDescendant(filter, hwnd)) continue;
    if (!IsReallyVisible(hwnd)) continue;
    return hwnd;
  }
  return nullptr;
}

const gdi::Surface* PaintedSurface(HWND hwnd) {
  WindowPaint* p = FindPaint(hwnd);
  return p && p->painted ? &p->surface : nullptr;
}

namespace {
constexpr auto kBusyPresent = std::chrono::milliseconds(4);   // the device draws on the screen at once
thread_local std::chrono::steady_clock::time_point lastPresent;
}  // namespace

void BeforeWait() {
  PresentScreen();
  lastPresent = std::chrono::steady_clock::now();
}

void WhileBusy() {
  if (std::chrono::steady_clock::now() - lastPresent >= kBusyPresent) BeforeWait();
}

void InvalidateFrame(HWND hwnd) {
  Window* w = WindowOf(hwnd);
  if (!w) return;
  if (WindowPaint* p = FindPaint(hwnd)) p->frameValid = false;
  w->needsPaint = true;
}

void ForgetGoneSurfaces() {
  std::lock_guard lock(surfacesMutex);
  std::erase_if(surfaces, [](const auto& entry) { return !FindWindowObject(entry.first); });
}

}  // namespace tivvel::user

using namespace tivvel;
using namespace tivvel::user;

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  Window* w = WindowOf(hwnd);
  if (!w) return FALSE;
  RECT client{};
  GetClientRect(hwnd, &client);
  RECT r = client;
  if (rect) IntersectRect(&r, rect, &client);
  if (IsRectEmpty(&r) && rect) return TRUE;
  UnionRect(&w->invalid, &w->invalid, &r);
  w->needsPaint = true;
  if (erase) w->needsErase = true;
  // The whole window (shown, moved, resized) is composed again, frame and
  // children included; a part only where the client area changed. Children
  // keep their own pixels, so they need no repaint for a parent's.
  RECT onScreen;
  if (rect) {
    onScreen = r;
    RECT origin = ScreenClientRectOf(hwnd);
    OffsetRect(&onScreen, origin.left, origin.top);
  } else {
    onScreen = ScreenRectOf(hwnd);
  }
  if (IsReallyVisible(hwnd)) InvalidateScreenRect(VisibleScreenArea(hwnd, onScreen));
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT*) {
  Window* w = WindowOf(hwnd);
  if (!w) return FALSE;
  w->needsPaint = false;
  w->needsErase = false;
  SetRectEmpty(&w->invalid);
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL) {
  Window* w = WindowOf(hwnd);
  if (!w) return FALSE;
  if (rect) *rect = w->needsPaint ? w->invalid : RECT{};
  return w->needsPaint;
}

BOOL UpdateWindow(HWND hwnd) {
  Window* w = WindowOf(hwnd);
  if (!w) return FALSE;
  std::vector<HWND> order;
  for (HWND h : AllWindows())
    if (IsDescendant(hwnd, h)) order.push_back(h);
  for (HWND h : order) {
    Window* x = WindowOf(h);
    if (x && x->needsPaint && IsReallyVisible(h)) CallWindowProcedure(h, WM_PAINT, 0, 0);
  }
  return TRUE;
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint) {
  std::shared_ptr<Window> w = FindWindowObject(hwnd);
  if (!w || !paint) return nullptr;
  *paint = PAINTSTRUCT{};
  paint->rcPaint = w->needsPaint ? w->invalid : RECT{};
  bool erase = w->needsErase;
  w->needsPaint = false;
  w->needsErase = false;
  SetRectEmpty(&w->invalid);

  WindowPaint& p = PaintOf(hwnd, *w);
  FrameKey key = FrameKeyOf(*w);
  if (!p.frameValid || !(p.frame == key)) {
    p.frameValid = true;
    p.frame = key;
    HDC frame = gdi::CreateWindowDC(gdi::Canvas(p.surface));
    CallWindowProcedure(hwnd, WM_NCPAINT, reinterpret_cast<WPARAM>(frame), 0);
    gdi::ReleaseWindowDC(frame);
    if (w->destroying) return nullptr;
  }
  p.painted = true;
  RECT client = ClientAreaInWindow(*w);
  RECT clip = gdi::Intersect(gdi::Offset(paint->rcPaint, client.left, client.top), client);
  paint->hdc = gdi::CreateWindowDC(gdi::Canvas(p.surface, POINT{client.left, client.top}, clip));
  if (erase) paint->fErase = !CallWindowProcedure(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint->hdc), 0);
  return paint->hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
  if (paint && paint->hdc) gdi::ReleaseWindowDC(paint->hdc);
  WindowPaint* p = FindPaint(hwnd);
  if (!p || !IsWindow(hwnd)) return TRUE;
  // What was drawn (the frame too) is what the screen must show again.
  RECT origin = ScreenRectOf(hwnd);
  bool visible = IsReallyVisible(hwnd);
  for (const RECT& r : p->surface.TakeDamage())
    if (visible) InvalidateScreenRect(VisibleScreenArea(hwnd, gdi::Offset(r, origin.left, origin.top)));
  return TRUE;
}
