// Window objects: the handle table, classes, creation and destruction, the
// window tree and its geometry.
#include "user/window_object.h"

#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "user/remote/remote_window.h"
#include "user/screen.h"
#include "user/remote/window_claims.h"
#include "gdi/look.h"
#include "user/focus.h"
#include "user/message_queue.h"
#include "user/paint.h"
#include "user/system_class.h"
#include "user/text.h"

namespace tivvel::user {
namespace {

using gdi::look::kBorder;
using gdi::look::kScrollBarWidth;
constexpr int kCaptionHeight = gdi::look::kDialogCaptionHeight;
constexpr int kDialogFrame = 2 * kBorder;

// The mutex covers these tables, not the fields of the Window objects they point to. It is not
// recursive, so neither FindWindowObject nor a window procedure may be called while it is held.
struct Registry {
  std::mutex mutex;
  std::unordered_map<uintptr_t, std::shared_ptr<Window>> windows;
  std::vector<HWND> topLevel;   // topmost first
  std::vector<std::shared_ptr<WindowClass>> classes;
  uint32_t nextSerial = 1;
};

Registry& TheRegistry() {
  // Windows live as long as the process, as queues do: a window still there
  // at exit keeps its state, whose handles (menus, bitmaps) belong to other
  // registries that must not see them freed after they are gone themselves.
  static Registry& registry = *new Registry;
  return registry;
}

// Handles name the process and a serial that is never reused; the low bit
// stays clear so that SetForegroundWindow can carry a flag in it. Linux pids
// fit in 22 bits (pid_max is at most 2^22).
constexpr int kHandlePidShift = 31;
constexpr uint64_t kHandlePidMask = 0x3FFFFF;

// Serials below 2^30 fill bits 1 to 30, and the pid starts at bit 31. Pid 5 with serial 3 gives
// 0x280000006, from which ProcessOfHandle shifts the 5 back out.
HWND MakeHandle(uint32_t serial) {
  uint64_t pid = static_cast<uint64_t>(getpid()) & kHandlePidMask;
  return reinterpret_cast<HWND>(static_cast<uintptr_t>((pid << kHandlePidShift) | (uint64_t{serial} << 1)));
}

// Class names match without regard to case. The lock is taken here, so callers must not hold it.
// The shared pointer keeps the class alive for the caller even if it is unregistered meanwhile.
std::shared_ptr<WindowClass> FindClass(LPCWSTR name) {
  if (!name || IS_INTRESOURCE(name)) return nullptr;
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  for (auto& c : r.classes)
    if (EqualsNoCase(c->name, name)) return c;
  return nullptr;
}

ATOM AddClass(const WNDCLASSW& wc, bool system) {
  if (!wc.lpszClassName || IS_INTRESOURCE(wc.lpszClassName) || !wc.lpfnWndProc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (FindClass(wc.lpszClassName)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto c = std::make_shared<WindowClass>();
  c->name = wc.lpszClassName;
  c->wc = wc;
  // The caller's strings may be gone after registration, so the stored structure points at the
  // class's own copy of the name and drops the menu name.
  c->wc.lpszClassName = c->name.c_str();
  c->wc.lpszMenuName = nullptr;
  c->system = system;
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  r.classes.push_back(std::move(c));
  return static_cast<ATOM>(0xC000 + r.classes.size());
}

// Registrars called from here have to use RegisterSystemClass. RegisterClassW would come back to
// this call_once while it is still running.
void EnsureBuiltinClasses() {
  static std::once_flag once;
  std::call_once(once, [] { RegisterBuiltinClasses(); });
}

// Puts a top-level window at the front of its band (topmost windows first).
// The registry's lock is held.
void RaiseTopLevel(Registry& r, HWND hwnd, bool topmost) {
  auto& list = r.topLevel;
  list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
  auto pos = list.begin();
  // An ordinary window goes behind the leading run of topmost ones: with T topmost, raising B in
  // [T, A, B] gives [T, B, A]. A topmost window goes to the very front.
  if (!topmost) {
    while (pos != list.end()) {
      auto it = r.windows.find(reinterpret_cast<uintptr_t>(*pos));
      if (it == r.windows.end() || !(it->second->exStyle & WS_EX_TOPMOST)) break;
      ++pos;
    }
  }
  list.insert(pos, hwnd);
}

// Tells the window only about what changed: WM_MOVE when the top left corner differs, WM_SIZE when
// the width or height does. A change of z-order alone sends neither.
void SendSizeAndMove(HWND hwnd, const RECT& before, const RECT& after) {
  if (before.left != after.left || before.top != after.top) {
    POINT p{after.left, after.top};
    if (Window* w = WindowOf(hwnd)) {
      // WM_MOVE carries the client area's origin, not the window's: a window moved to (10, 20)
      // whose client area starts at (1, 21) inside it reports (11, 41).
      RECT c = ClientAreaInWindow(*w);
      p.x += c.left;
      p.y += c.top;
    }
    CallWindowProcedure(hwnd, WM_MOVE, 0, MAKELPARAM(p.x, p.y));
  }
  if (before.right - before.left != after.right - after.left ||
      before.bottom - before.top != after.bottom - after.top) {
    // Zeroed because the WM_MOVE handler may have destroyed the window, and GetClientRect then
    // leaves the rectangle as it was.
    RECT client{};
    GetClientRect(hwnd, &client);
    CallWindowProcedure(hwnd, WM_SIZE, 0, MAKELPARAM(client.right, client.bottom));
  }
}

void DestroyTree(HWND hwnd);

}  // namespace

// Finds windows of this process only, including ones whose destruction is under way. Hold the
// returned pointer across calls to window procedures when the object is needed afterwards.
std::shared_ptr<Window> FindWindowObject(HWND hwnd) {
  if (!hwnd) return nullptr;
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  auto it = r.windows.find(reinterpret_cast<uintptr_t>(hwnd));
  return it == r.windows.end() ? nullptr : it->second;
}

// The raw pointer keeps nothing alive: it lasts as long as the registry, or someone else, still
// holds the window.
Window* WindowOf(HWND hwnd) { return FindWindowObject(hwnd).get(); }

int ProcessOfHandle(HWND hwnd) {
  return static_cast<int>((static_cast<uint64_t>(reinterpret_cast<uintptr_t>(hwnd)) >> kHandlePidShift) &
                          kHandlePidMask);
}

bool IsForeignHandle(HWND hwnd) {
  int pid = ProcessOfHandle(hwnd);
  // Null and other values below 2^31 carry pid 0 and count as no process's handle.
  return pid != 0 && pid != static_cast<int>(static_cast<uint64_t>(getpid()) & kHandlePidMask);
}

// Searches front to back, so the topmost match wins. Class and title must match exactly, case
// included, unlike in FindClass. Windows being destroyed are passed over.
HWND FindLocalWindow(LPCWSTR className, LPCWSTR windowName) {
  for (HWND h : TopLevelWindows()) {
    Window* w = WindowOf(h);
    if (!w || w->destroying) continue;
    if (className && !IS_INTRESOURCE(className) && w->windowClass->name != className) continue;
    if (windowName && w->text != windowName) continue;
    return h;
  }
  return nullptr;
}

// The copy lets callers run window procedures without the lock. Handles in it may die meanwhile,
// so each has to be looked up again before use.
std::vector<HWND> TopLevelWindows() {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  return r.topLevel;
}

std::vector<HWND> AllWindows() {
  std::vector<HWND> out;
  std::vector<HWND> stack = TopLevelWindows();
  // This reversal and the reversed copy below cancel out: top-level windows [A, B] are pending as
  // [A, B], and if A has child C the result is A, C, B.
  std::reverse(stack.begin(), stack.end());
  // Depth first, parents before children, front to back.
  std::vector<HWND> pending(stack.rbegin(), stack.rend());
  while (!pending.empty()) {
    HWND h = pending.front();
    pending.erase(pending.begin());
    out.push_back(h);
    if (Window* w = WindowOf(h)) pending.insert(pending.begin(), w->children.begin(), w->children.end());
  }
  return out;
}

// Unlike IsWindow this never asks another process, so a foreign handle is simply not live.
bool IsLiveWindow(HWND hwnd) {
  Window* w = WindowOf(hwnd);
  return w && !w->destroying;
}

HWND ParentOf(HWND hwnd) {
  Window* w = WindowOf(hwnd);
  return w ? w->parent : nullptr;
}

HWND OwnerOf(HWND hwnd) {
  Window* w = WindowOf(hwnd);
  return w ? w->owner : nullptr;
}

DWORD StyleOf(HWND hwnd) {
  Window* w = WindowOf(hwnd);
  return w ? w->style : 0;
}

DWORD ExStyleOf(HWND hwnd) {
  Window* w = WindowOf(hwnd);
  return w ? w->exStyle : 0;
}

LONG_PTR ControlIdOf(HWND hwnd) {
  Window* w = WindowOf(hwnd);
  return w ? w->id : 0;
}

std::u16string TextOf(HWND hwnd) {
  Window* w = WindowOf(hwnd);
  return w ? w->text : std::u16string();
}

std::u16string ClassNameOf(HWND hwnd) {
  Window* w = WindowOf(hwnd);
  return w && w->windowClass ? w->windowClass->name : std::u16string();
}

// Follows parents, not owners, so an owned dialog is its own top-level window. Gives null when the
// handle, or a parent on the way, is no longer registered.
HWND TopLevelOf(HWND hwnd) {
  Window* w = WindowOf(hwnd);
  while (w && w->parent) {
    hwnd = w->parent;
    w = WindowOf(hwnd);
  }
  return w ? hwnd : nullptr;
}

// A window counts as its own descendant.
bool IsDescendant(HWND ancestor, HWND hwnd) {
  while (hwnd) {
    if (hwnd == ancestor) return true;
    Window* w = WindowOf(hwnd);
    if (!w) return false;
    hwnd = w->parent;
  }
  return false;
}

// The result is relative to the window's own top left corner. With WS_EX_CLIENTEDGE alone, a 100
// by 50 window has the client area (2, 2) to (98, 48).
RECT ClientAreaInWindow(const Window& w) {
  RECT c{0, 0, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top};
  int inset = 0;
  // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits must be set; testing for either
  // would give a plain bordered window a caption.
  if ((w.style & WS_CAPTION) == WS_CAPTION) {
    inset = kBorder;
    c.top += kCaptionHeight;
  } else if (w.style & WS_DLGFRAME) {
    inset = kDialogFrame;
  } else if (w.style & WS_BORDER) {
    inset = kBorder;
  }
  if (w.exStyle & WS_EX_CLIENTEDGE) inset += 2;
  c.left += inset;
  c.top += inset;
  c.right -= inset;
  c.bottom -= inset;
  if (w.style & WS_VSCROLL) c.right -= kScrollBarWidth;
  // Insets can exceed a tiny window. One 3 wide with a client edge gets left 2 and right 1, which
  // becomes an empty area at 2 rather than a negative width.
  if (c.right < c.left) c.right = c.left;
  if (c.bottom < c.top) c.bottom = c.top;
  return c;
}

// A child's rect is relative to its parent's client area, so this and ScreenClientRectOf call each
// other up the parent chain. A child at (5, 5) in a client area that starts at screen (10, 30)
// lies at (15, 35).
RECT ScreenRectOf(HWND hwnd) {
  Window* w = WindowOf(hwnd);
  if (!w) return RECT{};
  RECT r = w->rect;
  if (w->parent) {
    RECT parentClient = ScreenClientRectOf(w->parent);
    OffsetRect(&r, parentClient.left, parentClient.top);
  }
  return r;
}

RECT ScreenClientRectOf(HWND hwnd) {
  Window* w = WindowOf(hwnd);
  if (!w) return RECT{};
  RECT outer = ScreenRectOf(hwnd);
  RECT c = ClientAreaInWindow(*w);
  OffsetRect(&c, outer.left, outer.top);
  return c;
}

// One hidden parent hides everything below it. Owners are not looked at.
bool IsReallyVisible(HWND hwnd) {
  while (hwnd) {
    Window* w = WindowOf(hwnd);
    if (!w || !(w->style & WS_VISIBLE)) return false;
    hwnd = w->parent;
  }
  return true;
}

void SetNeverActivate(HWND hwnd, bool never) {
  if (Window* w = WindowOf(hwnd)) w->neverActivate = never;
}

ATOM RegisterSystemClass(const WNDCLASSW& wc) { return AddClass(wc, true); }

}  // namespace tivvel::user

using namespace tivvel::user;

ATOM RegisterClassW(const WNDCLASSW* wc) {
  EnsureBuiltinClasses();
  return wc ? AddClass(*wc, false) : 0;
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
  auto c = FindClass(className);
  // Classes of the device stay for the life of the process.
  if (!c || c->system) return FALSE;
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  // A class still used by a window, even one being destroyed, cannot go.
  for (auto& [key, w] : r.windows)
    if (w->windowClass == c) return FALSE;
  r.classes.erase(std::remove(r.classes.begin(), r.classes.end(), c), r.classes.end());
  return TRUE;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menuOrId, HINSTANCE instance,
                     LPVOID param) {
  EnsureBuiltinClasses();
  auto cls = FindClass(className);
  if (!cls) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  bool child = (style & WS_CHILD) != 0;
  if (child && !WindowOf(parent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // An owner that is dead or belongs to another process is dropped, and the window is made without
  // one. A child has already been refused above.
  if (parent && !WindowOf(parent)) parent = nullptr;

  auto w = std::make_shared<Window>();
  w->windowClass = cls;
  w->proc = cls->wc.lpfnWndProc;
  // The window stays hidden until its procedure has handled WM_CREATE. ShowWindow below then sees
  // a real change from hidden to visible and sends WM_SHOWWINDOW.
  w->style = style & ~WS_VISIBLE;
  w->exStyle = exStyle;
  w->instance = instance;
  w->text = windowName ? windowName : u"";
  // Binds the window to the creating thread; DestroyWindow refuses calls from others.
  w->queue = &MessageQueue::Current();
  if (child) {
    w->parent = parent;
    w->id = reinterpret_cast<LONG_PTR>(menuOrId);
  } else {
    // Owners are top-level windows, so a child given as the owner stands for the window it sits
    // in. DestroyTree relies on this when it looks for owned windows.
    w->owner = parent ? TopLevelOf(parent) : nullptr;
  }
  if (!child && (x == CW_USEDEFAULT || width == CW_USEDEFAULT)) {
    RECT work = tivvel::user::WorkArea();
    // A default x also sets y, and a default width also sets height. The position comes first
    // because the size runs from it to the work area's far corner: on a 240x320 screen, x 40 and y
    // 50 with a default width give 200 by 270.
    if (x == CW_USEDEFAULT) x = work.left, y = work.top;
    if (width == CW_USEDEFAULT) width = work.right - x, height = work.bottom - y;
  } else if (x == CW_USEDEFAULT || width == CW_USEDEFAULT) {
    if (x == CW_USEDEFAULT) x = 0, y = 0;
    if (width == CW_USEDEFAULT) width = 0, height = 0;
  }
  w->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};

  Registry& r = TheRegistry();
  HWND hwnd;
  {
    // The window must be in the table before RaiseTopLevel or a message looks it up. The block
    // ends before WindowOf(parent), which takes the same lock.
    std::lock_guard lock(r.mutex);
    hwnd = MakeHandle(r.nextSerial++);
    w->handle = hwnd;
    r.windows[reinterpret_cast<uintptr_t>(hwnd)] = w;
  }
  if (child) {
    Window* p = WindowOf(parent);
    // Children are kept front first, so a new child lies above its siblings.
    p->children.insert(p->children.begin(), hwnd);
  } else {
    {
      std::lock_guard lock(r.mutex);
      RaiseTopLevel(r, hwnd, exStyle & WS_EX_TOPMOST);
    }
    // Findable from here on: a process waiting to look for it may look now.
    tivvel::user::WindowMade(cls->name.c_str(), w->text.c_str());
  }
  // The thread that makes the first top-level window claims the input queue, unless one is already
  // set.
  if (!child && !MessageQueue::InputQueue()) MessageQueue::Current().ClaimInput();

  // The position and size are the resolved ones, never CW_USEDEFAULT, while the style is as the
  // caller gave it, WS_VISIBLE included.
  CREATESTRUCTW cs{param, instance, menuOrId, parent, height, width, y, x,
                   static_cast<LONG>(style), windowName, className, exStyle};
  // The procedure can veto creation by answering 0 to WM_NCCREATE or -1 to WM_CREATE. It may also
  // have destroyed the window itself, hence the IsWindow checks here and below.
  if (!CallWindowProcedure(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) ||
      CallWindowProcedure(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    return nullptr;
  }
  if (!IsWindow(hwnd)) return nullptr;
  // Compared with an empty rectangle at the origin, a window placed at (0, 0) gets no WM_MOVE and
  // one of zero size gets no WM_SIZE.
  RECT none{0, 0, 0, 0};
  SendSizeAndMove(hwnd, none, WindowOf(hwnd)->rect);
  if (style & WS_VISIBLE) {
    if (child) {
      // A child becomes visible without WM_SHOWWINDOW; only the ShowWindow path sends it.
      WindowOf(hwnd)->style |= WS_VISIBLE;
      InvalidateRect(hwnd, nullptr, TRUE);
    } else {
      ShowWindow(hwnd, SW_SHOW);
    }
  }
  return IsWindow(hwnd) ? hwnd : nullptr;
}

namespace tivvel::user {
namespace {

// WM_DESTROY goes to the parent before its children, so a parent can still use its controls. The
// window is looked up again after the call and the child list copied, since handlers may change
// both.
void SendDestroy(HWND hwnd) {
  CallWindowProcedure(hwnd, WM_DESTROY, 0, 0);
  if (Window* w = WindowOf(hwnd)) {
    std::vector<HWND> kids = w->children;
    for (HWND kid : kids) SendDestroy(kid);
  }
}

// The second pass runs the other way: children get WM_NCDESTROY and leave the tables before their
// parent does. The shared pointer keeps the object usable after the handlers have run, and the
// lock is taken only once they are done.
void ForgetTree(HWND hwnd) {
  std::shared_ptr<Window> w = FindWindowObject(hwnd);
  if (!w) return;
  std::vector<HWND> kids = w->children;
  for (HWND kid : kids) ForgetTree(kid);
  CallWindowProcedure(hwnd, WM_NCDESTROY, 0, 0);
  w->queue->ForgetWindow(hwnd);
  ForgetWindowFocus(hwnd);
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  r.windows.erase(reinterpret_cast<uintptr_t>(hwnd));
  r.topLevel.erase(std::remove(r.topLevel.begin(), r.topLevel.end(), hwnd), r.topLevel.end());
}

void DestroyTree(HWND hwnd) {
  std::shared_ptr<Window> w = FindWindowObject(hwnd);
  if (!w || w->destroying) return;
  // Set before any message goes out, so that a DestroyWindow from a handler of this window finds
  // the work already started and returns. From here on IsWindow answers false.
  w->destroying = true;
  // Owned windows go first, as on the device.
  if (!w->parent) {
    for (HWND other : TopLevelWindows()) {
      Window* o = WindowOf(other);
      if (o && o->owner == hwnd) DestroyTree(other);
    }
  }
  if (w->style & WS_VISIBLE) {
    InvalidateScreenRect(ScreenRectOf(hwnd));
    w->style &= ~WS_VISIBLE;
  }
  PrepareFocusForDestroy(hwnd);
  SendDestroy(hwnd);
  // Only the root has to be unlinked from a surviving parent; lists further down go with their
  // windows.
  if (w->parent) {
    if (Window* p = WindowOf(w->parent)) {
      auto& c = p->children;
      c.erase(std::remove(c.begin(), c.end(), hwnd), c.end());
    }
  }
  ForgetTree(hwnd);
  // The state outlives WM_NCDESTROY, so the procedure can still reach it through GetWindowState in
  // its last message.
  w->state.reset();
}

}  // namespace
}  // namespace tivvel::user

BOOL DestroyWindow(HWND hwnd) {
  std::shared_ptr<Window> w = FindWindowObject(hwnd);
  // A foreign handle fails here too, as it is not in this process's table.
  if (!w || w->queue != &MessageQueue::Current()) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  DestroyTree(hwnd);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) {
  auto w = FindWindowObject(hwnd);
  // Only a handle that carries another pid leads to a call, which may wait for that process. A
  // dead handle of this one is answered at once.
  if (!w) return IsForeignHandle(hwnd) && tivvel::user::IsRemoteWindow(hwnd);
  return !w->destroying;
}

BOOL IsWindowVisible(HWND hwnd) { return IsReallyVisible(hwnd); }

BOOL ShowWindow(HWND hwnd, int cmdShow) {
  Window* w = WindowOf(hwnd);
  if (!w) return FALSE;
  bool wasVisible = (w->style & WS_VISIBLE) != 0;
  // Minimizing is treated as hiding.
  bool show = cmdShow != SW_HIDE && cmdShow != SW_MINIMIZE;
  if (show != wasVisible) {
    if (show) {
      w->style |= WS_VISIBLE;
      InvalidateRect(hwnd, nullptr, TRUE);
    } else {
      InvalidateScreenRect(ScreenRectOf(hwnd));
      w->style &= ~WS_VISIBLE;
    }
    CallWindowProcedure(hwnd, WM_SHOWWINDOW, show, 0);
  }
  // Activation does not depend on a change: SW_SHOW on a top-level window that is already visible
  // still brings it forward as the active one.
  if (!w->parent) {
    if (show && (cmdShow == SW_SHOW || cmdShow == SW_SHOWNORMAL || cmdShow == SW_RESTORE))
      ActivateWindow(hwnd, WA_ACTIVE);
    else if (!show)
      ActivateAfterHiding(hwnd);
  }
  return wasVisible;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  Window* w = WindowOf(hwnd);
  if (!w) return FALSE;
  RECT before = w->rect;
  // Taken before the rect changes, so that the area the window leaves is repainted as well.
  RECT screenBefore = ScreenRectOf(hwnd);
  RECT after = before;
  // The move comes first because the size counts from the new corner: (10, 10) to (60, 40) moved
  // to (20, 20) is (20, 20) to (70, 50), and a size of 30 by 30 then makes it (20, 20) to (50,
  // 50).
  if (!(flags & SWP_NOMOVE)) OffsetRect(&after, x - before.left, y - before.top);
  if (!(flags & SWP_NOSIZE)) {
    after.right = after.left + std::max(cx, 0);
    after.bottom = after.top + std::max(cy, 0);
  }
  w->rect = after;
  if (!(flags & SWP_NOZORDER)) {
    if (w->parent) {
      Window* p = WindowOf(w->parent);
      auto& c = p->children;
      c.erase(std::remove(c.begin(), c.end(), hwnd), c.end());
      if (insertAfter == HWND_BOTTOM) {
        c.push_back(hwnd);
      } else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
        c.insert(c.begin(), hwnd);
      } else {
        // The window goes directly behind insertAfter, or to the front when that is not a sibling.
        auto it = std::find(c.begin(), c.end(), insertAfter);
        c.insert(it == c.end() ? c.begin() : it + 1, hwnd);
      }
    } else {
      Registry& r = TheRegistry();
      // The style bit must be right before the raise, and it stays set because later raises of
      // other windows read it to find the end of the topmost band.
      if (insertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
      if (insertAfter == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
      std::lock_guard lock(r.mutex);
      if (insertAfter == HWND_BOTTOM) {
        r.topLevel.erase(std::remove(r.topLevel.begin(), r.topLevel.end(), hwnd), r.topLevel.end());
        r.topLevel.push_back(hwnd);
      } else {
        RaiseTopLevel(r, hwnd, w->exStyle & WS_EX_TOPMOST);
      }
    }
  }
  if (flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
  if (flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
  // Showing or hiding repaints even under SWP_NOREDRAW.
  if (!(flags & SWP_NOREDRAW) || (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW))) {
    InvalidateScreenRect(screenBefore);
    InvalidateRect(hwnd, nullptr, TRUE);
  }
  SendSizeAndMove(hwnd, before, after);
  if (!w->parent && (flags & SWP_SHOWWINDOW) && !(flags & SWP_NOACTIVATE)) ActivateWindow(hwnd, WA_ACTIVE);
  if (!w->parent && (flags & SWP_HIDEWINDOW)) ActivateAfterHiding(hwnd);
  return TRUE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  if (!rect || !WindowOf(hwnd)) return FALSE;
  *rect = ScreenRectOf(hwnd);
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  Window* w = WindowOf(hwnd);
  if (!rect || !w) return FALSE;
  RECT c = ClientAreaInWindow(*w);
  *rect = RECT{0, 0, c.right - c.left, c.bottom - c.top};
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
  if (!point || !WindowOf(hwnd)) return FALSE;
  RECT c = ScreenClientRectOf(hwnd);
  point->x += c.left;
  point->y += c.top;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
  if (!point || !WindowOf(hwnd)) return FALSE;
  RECT c = ScreenClientRectOf(hwnd);
  point->x -= c.left;
  point->y -= c.top;
  return TRUE;
}

HWND GetParent(HWND hwnd) {
  Window* w = WindowOf(hwnd);
  if (!w) return nullptr;
  // A child gives its parent, a top-level window its owner, or null when it has none.
  return w->parent ? w->parent : w->owner;
}

HWND GetWindow(HWND hwnd, UINT relation) {
  Window* w = WindowOf(hwnd);
  if (!w) return nullptr;
  if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  if (relation == GW_OWNER) return w->owner;
  // Siblings are listed front first, so GW_HWNDNEXT goes towards the back and GW_HWNDPREV towards
  // the front.
  std::vector<HWND> siblings = w->parent ? WindowOf(w->parent)->children : TopLevelWindows();
  auto it = std::find(siblings.begin(), siblings.end(), hwnd);
  switch (relation) {
    case GW_HWNDFIRST: return siblings.empty() ? nullptr : siblings.front();
    case GW_HWNDLAST: return siblings.empty() ? nullptr : siblings.back();
    case GW_HWNDNEXT: return (it == siblings.end() || it + 1 == siblings.end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV: return (it == siblings.begin() || it == siblings.end()) ? nullptr : *(it - 1);
    default: return nullptr;
  }
}

HWND GetDlgItem(HWND dialog, int id) {
  Window* w = WindowOf(dialog);
  if (!w) return nullptr;
  // Only direct children are searched, and the frontmost one wins when ids repeat.
  for (HWND kid : w->children)
    if (Window* k = WindowOf(kid); k && static_cast<int>(k->id) == id) return kid;
  return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
  Window* w = WindowOf(hwnd);
  return w && w->parent ? static_cast<int>(w->id) : 0;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
  // A window of this process wins without any call to another.
  if (HWND local = FindLocalWindow(className, windowName)) return local;
  // A class atom means nothing in another process.
  if (className && IS_INTRESOURCE(className)) return nullptr;
  // A miss leaves the name claimed, so that a CreateWindowExW that follows can make the window
  // before another process looks; WindowMade then gives the claim up.
  return tivvel::user::FindRemoteWindow(className, windowName);
}

int GetClassNameW(HWND hwnd, LPWSTR buffer, int count) {
  Window* w = WindowOf(hwnd);
  if (!w || !buffer || count <= 0) return 0;
  return CopyBounded(w->windowClass->name, buffer, count);
}

HWND WindowFromPoint(POINT screenPoint) { return HitTest(screenPoint, false); }

namespace tivvel::user {

// The window takes ownership, and a state it already had is freed. If the window is gone, the new
// state is freed on return.
void SetWindowState(HWND hwnd, std::unique_ptr<WindowState> state) {
  if (Window* w = WindowOf(hwnd)) w->state = std::move(state);
}

WindowState* GetWindowState(HWND hwnd) {
  Window* w = WindowOf(hwnd);
  return w ? w->state.get() : nullptr;
}

// Takes the frontmost visible top-level window under the point, then goes down through the
// frontmost visible child at each level. With enabledOnly, disabled children are passed over, so
// the point falls to a sibling behind them or to the parent.
HWND HitTest(POINT screenPoint, bool enabledOnly) {
  for (HWND top : TopLevelWindows()) {
    Window* w = WindowOf(top);
    if (!w || !(w->style & WS_VISIBLE) || w->destroying) continue;
    RECT r = ScreenRectOf(top);
    if (!PtInRect(&r, screenPoint)) continue;
    HWND hit = top;
    for (;;) {
      Window* cur = WindowOf(hit);
      RECT client = ScreenClientRectOf(hit);
      // On the frame or caption the window itself is the answer. Parts of children that stick out
      // of the client area are therefore not hit.
      if (!PtInRect(&client, screenPoint)) break;
      HWND next = nullptr;
      for (HWND kid : cur->children) {
        Window* k = WindowOf(kid);
        if (!k || !(k->style & WS_VISIBLE)) continue;
        if (enabledOnly && (k->style & WS_DISABLED)) continue;
        RECT kr = ScreenRectOf(kid);
        if (PtInRect(&kr, screenPoint)) {
          next = kid;
          break;
        }
      }
      if (!next) break;
      hit = next;
    }
    return hit;
  }
  return nullptr;
}

}  // namespace tivvel::user
