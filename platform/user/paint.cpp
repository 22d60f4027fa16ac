#include "user/paint.h"

#include <mutex>

#include "user/message_queue.h"
#include "user/window.h"

namespace tivvel::user {
namespace {

std::mutex damageMutex;
RECT screenDamage{};

// Children are clipped to their parent's client area.
RECT VisibleScreenClient(HWND hwnd) {
  RECT r = ScreenClientRectOf(hwnd);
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

void BeforeWait() {}

}  // namespace tivvel::user

using namespace tivvel::user;

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  Window* w = WindowOf(hwnd);
  if (!w) return FALSE;
  RECT client{};
  GetClientRect(hwnd, &client);
  RECT r = client;
  if (rect) IntersectRect(&r, rect, &client);
  if (IsRectEmpty(&r)) return TRUE;
  UnionRect(&w->invalid, &w->invalid, &r);
  w->needsPaint = true;
  if (erase) w->needsErase = true;
  RECT onScreen = r;
  RECT origin = ScreenClientRectOf(hwnd);
  OffsetRect(&onScreen, origin.left, origin.top);
  RECT visible = VisibleScreenClient(hwnd);
  if (IntersectRect(&onScreen, &onScreen, &visible)) InvalidateScreenRect(onScreen);
  // Children over the area draw again on top of what the parent paints.
  for (HWND kid : w->children) {
    Window* k = WindowOf(kid);
    if (!k || !(k->style & WS_VISIBLE)) continue;
    RECT kr = k->rect;
    RECT overlap;
    if (IntersectRect(&overlap, &kr, &r)) {
      OffsetRect(&overlap, -kr.left, -kr.top);
      RECT kc = ClientAreaInWindow(*k);
      OffsetRect(&overlap, -kc.left, -kc.top);
      InvalidateRect(kid, &overlap, erase);
    }
  }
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
  Window* w = WindowOf(hwnd);
  if (!w || !paint) return nullptr;
  *paint = PAINTSTRUCT{};
  paint->rcPaint = w->needsPaint ? w->invalid : RECT{};
  bool erase = w->needsErase;
  w->needsPaint = false;
  w->needsErase = false;
  SetRectEmpty(&w->invalid);
  paint->hdc = nullptr;
  if (erase) paint->fErase = !CallWindowProcedure(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint->hdc), 0);
  return paint->hdc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT*) { return TRUE; }
