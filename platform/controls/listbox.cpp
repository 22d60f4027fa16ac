// The LISTBOX class: a single-selection list of text rows, each with a
// pointer-sized item value, drawn in rows of one height (the font's line
// until the program sets another). A list made with WS_VSCROLL keeps the
// style, and so its scroll bar, only while the rows overflow.
//
// Rows are kept compactly: one pool of terminated texts and a vector of
// (offset, length, data), so that emptying and refilling a thousand rows
// costs no allocation once the pool has grown. Changes invalidate only the
// rows they touch (all rows in view when rows shift or the list scrolls).
#include <algorithm>
#include <string>
#include <vector>

#include "controls/control.h"
#include "controls/control_procs.h"
#include "controls/paint.h"
#include "controls/scroll_bar.h"
#include "controls/text_metrics.h"
#include "gdi/look.h"
#include "gdi/objects.h"
#include "user/paint.h"
#include "user/window_state.h"

namespace tivvel::controls {
namespace {

constexpr int kMaxItemHeight = 255;
constexpr int kWheelDelta = 120;
constexpr int kWheelLines = 3;
// Holding the stylus on an arrow or the track keeps scrolling.
constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kRepeatDelayMs = 400;
constexpr UINT kRepeatIntervalMs = 80;

struct Row {
  uint32_t offset;
  uint32_t length;
  LONG_PTR data;
};

enum class Track { None, Rows, Thumb, Repeat };

struct ListBoxState : user::WindowState {
  std::u16string pool;   // row texts, each followed by a terminator
  size_t garbage = 0;    // pool units of deleted rows
  std::vector<Row> rows;
  int selected = -1;
  int top = 0;
  int itemHeight = 1;
  bool scrollable = false;   // created with WS_VSCROLL: the bar may show
  bool redraw = true;
  HFONT font = nullptr;
  Track track = Track::None;
  int thumbGrab = 0;         // stylus y minus thumb top while dragging it
  ScrollPart repeatPart = ScrollPart::None;   // the bar's part being held
  POINT stylus{};            // where the stylus is while it holds that part
  int wheel = 0;             // wheel delta not yet turned into lines
};

class ListBox {
 public:
  ListBox(HWND hwnd, ListBoxState& s) : hwnd_(hwnd), s_(s) {}

  int Count() const { return static_cast<int>(s_.rows.size()); }
  bool Valid(WPARAM index) const { return static_cast<size_t>(index) < s_.rows.size(); }
  const WCHAR* Text(int i) const { return s_.pool.data() + s_.rows[i].offset; }
  std::u16string_view View(int i) const { return {Text(i), s_.rows[i].length}; }

  RECT Client() const {
    RECT r{};
    GetClientRect(hwnd_, &r);
    return r;
  }
  bool BarShown() const { return (StyleOf(hwnd_) & WS_VSCROLL) != 0; }
  int RowsWidth() const { return Client().right; }
  // Rows that fit whole (at least one, so paging always moves).
  int Page() const { return std::max(1, static_cast<int>(Client().bottom) / s_.itemHeight); }
  int MaxTop() const { return std::max(0, Count() - Page()); }
  ScrollBar Bar() const { return {ScrollBar::RightOf(Client()), Count(), Page(), s_.top}; }

  RECT RowRect(int i) const {
    int y = (i - s_.top) * s_.itemHeight;
    return {0, y, RowsWidth(), y + s_.itemHeight};
  }
  // The row under a client point, or -1 below the last row or outside.
  int RowAt(int y) const {
    if (y < 0) return -1;
    int i = s_.top + y / s_.itemHeight;
    return i < Count() ? i : -1;
  }

  // ---- drawing bookkeeping ----
  void InvalidateAll() {
    if (s_.redraw) InvalidateRect(hwnd_, nullptr, TRUE);
  }
  void InvalidateRow(int i) {
    if (!s_.redraw || i < s_.top || i >= s_.top + Page() + 1) return;
    RECT r = RowRect(i);
    InvalidateRect(hwnd_, &r, TRUE);
  }
  // Rows from i to the bottom of the view: rows shifted.
  void InvalidateFrom(int i) {
    if (!s_.redraw) return;
    RECT c = Client();
    RECT r{0, std::max(0, (i - s_.top) * s_.itemHeight), RowsWidth(), c.bottom};
    if (r.top < r.bottom) InvalidateRect(hwnd_, &r, TRUE);
  }
  // Shows the bar only while the rows overflow, and keeps top in range.
  // The bar changes the client width, so every row is drawn again then.
  void UpdateScrollRange() {
    bool overflow = Count() * s_.itemHeight > Client().bottom;
    if (SetStyleBits(hwnd_, WS_VSCROLL, s_.scrollable && overflow)) InvalidateAll();
    SetTop(s_.top);
    InvalidateBar();   // the thumb's size follows the count
  }

  void SetTop(int top) {
    top = std::clamp(top, 0, MaxTop());
    if (top == s_.top) return;
    s_.top = top;
    InvalidateAll();
    InvalidateBar();
  }
  // The bar lies in the frame, which the window system draws on request.
  void InvalidateBar() {
    if (s_.redraw && BarShown()) user::InvalidateFrame(hwnd_);
  }
  void PaintBar(HDC windowDc) {
    gdi::Canvas* canvas = gdi::CanvasOf(windowDc);
    if (!canvas || !BarShown()) return;
    // Client coordinates, with room for the strip right of the client area.
    POINT origin{0, 0};
    ClientToScreen(hwnd_, &origin);
    RECT window{};
    GetWindowRect(hwnd_, &window);
    RECT client = Client();
    gdi::Canvas part = canvas->Part(RECT{origin.x - window.left, origin.y - window.top,
                                         origin.x - window.left + client.right + gdi::look::kScrollBarWidth,
                                         origin.y - window.top + client.bottom});
    Bar().Draw(part);
  }

  void EnsureVisible(int i) {
    if (i < 0) return;
    if (i < s_.top) SetTop(i);
    else if (i >= s_.top + Page()) SetTop(i - Page() + 1);
  }

  // Selects row i (-1: none) and keeps it in view; a change made by the
  // user notifies the parent (with LBS_NOTIFY), one made by a message never.
  void Select(int i, bool byUser) {
    bool changed = i != s_.selected;
    if (changed) {
      InvalidateRow(s_.selected);
      s_.selected = i;
      InvalidateRow(i);
    }
    EnsureVisible(i);
    if (changed && byUser && (StyleOf(hwnd_) & LBS_NOTIFY)) NotifyParent(hwnd_, LBN_SELCHANGE);
  }

  // ---- rows ----
  LRESULT Insert(int index, std::u16string_view text) {
    if (s_.pool.size() + text.size() + 1 > UINT32_MAX) return LB_ERRSPACE;
    Row row{static_cast<uint32_t>(s_.pool.size()), static_cast<uint32_t>(text.size()), 0};
    s_.pool.append(text);
    s_.pool.push_back(0);
    s_.rows.insert(s_.rows.begin() + index, row);
    if (s_.selected >= index) ++s_.selected;
    if (index == Count() - 1) InvalidateRow(index);
    else InvalidateFrom(index);
    UpdateScrollRange();
    return index;
  }

  int SortedPosition(const WCHAR* text) const {
    auto it = std::upper_bound(s_.rows.begin(), s_.rows.end(), text,
                               [this](const WCHAR* t, const Row& r) {
                                 return _wcsicmp(t, s_.pool.data() + r.offset) < 0;
                               });
    return static_cast<int>(it - s_.rows.begin());
  }

  LRESULT Delete(int index) {
    s_.garbage += s_.rows[index].length + 1;
    s_.rows.erase(s_.rows.begin() + index);
    if (s_.selected == index) s_.selected = -1;
    else if (s_.selected > index) --s_.selected;
    InvalidateFrom(index);
    if (s_.garbage > 4096 && s_.garbage > s_.pool.size() / 2) CompactPool();
    UpdateScrollRange();
    return Count();
  }

  void CompactPool() {
    std::u16string pool;
    pool.reserve(s_.pool.size() - s_.garbage);
    for (Row& r : s_.rows) {
      uint32_t offset = static_cast<uint32_t>(pool.size());
      pool.append(s_.pool, r.offset, r.length + 1);
      r.offset = offset;
    }
    s_.pool.swap(pool);
    s_.garbage = 0;
  }

  void Reset() {
    s_.rows.clear();
    s_.pool.clear();
    s_.garbage = 0;
    s_.selected = -1;
    s_.top = 0;
    InvalidateAll();
    UpdateScrollRange();
  }

  // The first row after start (round to start) whose text matches; -1
  // as start, or any index that names no row, searches from row 0.
  LRESULT Find(WPARAM startArg, std::u16string_view text, bool exact) const {
    int n = Count();
    int start = Valid(startArg) ? static_cast<int>(startArg) : -1;
    std::u16string key(text);
    for (int k = 1; k <= n; ++k) {
      int i = (start + k) % n;
      bool match = exact ? _wcsicmp(Text(i), key.c_str()) == 0
                         : s_.rows[i].length >= key.size() &&
                               _wcsnicmp(Text(i), key.c_str(), key.size()) == 0;
      if (match) return i;
    }
    return LB_ERR;
  }

  // ---- drawing ----
  // White rows, the selected one dark blue with white text and, while the
  // list has the focus, a dotted frame.
  void Paint() {
    PaintScope paint(hwnd_);
    gdi::Canvas* canvas = paint.canvas();
    TextMetrics metrics(s_.font);
    if (!canvas || !metrics.font()) return;
    RECT dirty = paint.Dirty();
    canvas->FillRect(dirty, gdi::look::kWindow);
    bool focused = GetFocus() == hwnd_;
    COLORREF text = TextColor(hwnd_, gdi::look::kWindowText);
    int first = s_.top + std::max(0, static_cast<int>(dirty.top)) / s_.itemHeight;
    int last = std::min(Count() - 1, s_.top + static_cast<int>(dirty.bottom) / s_.itemHeight);
    for (int i = first; i <= last; ++i) {
      RECT r = RowRect(i);
      bool selected = i == s_.selected;
      if (selected) canvas->FillRect(r, gdi::look::kSelection);
      RECT t{r.left + 2, r.top, r.right - 1, r.bottom};
      gdi::DrawTextInRect(*canvas, *metrics.font(), View(i), t, gdi::kTextVCenter,
                          selected ? gdi::look::kSelectionText : text);
      if (selected && focused) canvas->FocusRect(r);
    }
  }

  // ---- input ----
  // Returns false for a key that is not the list's.
  bool KeyDown(WPARAM key) {
    int n = Count();
    int cur = s_.selected;
    int page = std::max(1, Page() - 1);
    int next = cur;
    switch (key) {
      case VK_UP: next = cur < 0 ? 0 : cur - 1; break;
      case VK_DOWN: next = cur < 0 ? 0 : cur + 1; break;
      case VK_PRIOR: next = cur < 0 ? 0 : cur - page; break;
      case VK_NEXT: next = cur < 0 ? 0 : cur + page; break;
      case VK_HOME: next = 0; break;
      case VK_END: next = n - 1; break;
      default: return false;
    }
    if (n > 0) Select(std::clamp(next, 0, n - 1), true);
    return true;
  }

  // A typed character selects the next row that starts with it.
  void Char(WPARAM ch) {
    if (ch < 0x20 || Count() == 0) return;
    WCHAR key[2] = {static_cast<WCHAR>(ch), 0};
    LRESULT found = Find(static_cast<WPARAM>(s_.selected), key, false);
    if (found != LB_ERR) Select(static_cast<int>(found), true);
  }

  void ButtonDown(POINT p, bool doubleTap) {
    if (GetFocus() != hwnd_) SetFocus(hwnd_);
    if (BarShown() && p.x >= RowsWidth()) {
      BarDown(p);
      return;
    }
    SetCapture(hwnd_);
    s_.track = Track::Rows;
    int row = RowAt(p.y);
    if (row < 0) return;
    Select(row, true);
    if (doubleTap && (StyleOf(hwnd_) & LBS_NOTIFY)) NotifyParent(hwnd_, LBN_DBLCLK);
  }

  // One step of an arrow (a row) or of the track (a page less a row).
  void Step(ScrollPart part) {
    int page = std::max(1, Page() - 1);
    switch (part) {
      case ScrollPart::LineUp: SetTop(s_.top - 1); break;
      case ScrollPart::LineDown: SetTop(s_.top + 1); break;
      case ScrollPart::PageUp: SetTop(s_.top - page); break;
      case ScrollPart::PageDown: SetTop(s_.top + page); break;
      default: break;
    }
  }

  void BarDown(POINT p) {
    ScrollBar bar = Bar();
    ScrollPart part = bar.HitTest(p);
    if (part == ScrollPart::None) return;
    SetCapture(hwnd_);
    if (part == ScrollPart::Thumb) {
      s_.track = Track::Thumb;
      s_.thumbGrab = p.y - bar.Thumb().top;
      return;
    }
    Step(part);
    s_.track = Track::Repeat;
    s_.repeatPart = part;
    s_.stylus = p;
    SetTimer(hwnd_, kRepeatTimer, kRepeatDelayMs, nullptr);
  }

  // The held part steps again while the stylus is still on it (a page step
  // stops when the thumb reaches the stylus).
  void RepeatStep() {
    if (s_.track != Track::Repeat) return;
    if (Bar().HitTest(s_.stylus) == s_.repeatPart) Step(s_.repeatPart);
    SetTimer(hwnd_, kRepeatTimer, kRepeatIntervalMs, nullptr);
  }

  void Move(POINT p) {
    if (s_.track == Track::Repeat) {
      s_.stylus = p;
    } else if (s_.track == Track::Thumb) {
      SetTop(Bar().PosForThumbTop(p.y - s_.thumbGrab));
    } else if (s_.track == Track::Rows && Count() > 0) {
      // Dragging past an edge scrolls one row at a time.
      int row;
      if (p.y < 0) row = s_.top - 1;
      else if (p.y >= Client().bottom) row = s_.top + Page();
      else row = RowAt(p.y);
      if (row < 0 && p.y >= 0) return;   // below the last row
      Select(std::clamp(row, 0, Count() - 1), true);
    }
  }

  void EndTrack() {
    StopTracking();
    if (GetCapture() == hwnd_) ReleaseCapture();
  }

  void StopTracking() {
    if (s_.track == Track::Repeat) KillTimer(hwnd_, kRepeatTimer);
    s_.track = Track::None;
  }

  void Wheel(WPARAM wParam) {
    s_.wheel += static_cast<short>(HIWORD(wParam));
    int notches = s_.wheel / kWheelDelta;
    s_.wheel -= notches * kWheelDelta;
    SetTop(s_.top - notches * kWheelLines);
  }

 private:
  HWND hwnd_;
  ListBoxState& s_;
};

// The list's own messages about its rows: adding, removing, reading and
// finding them.
MessageResult RowMessage(HWND hwnd, ListBox& lb, ListBoxState& s, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case LB_ADDSTRING: {
      std::u16string text(TextArg(lParam));
      int at = (StyleOf(hwnd) & LBS_SORT) ? lb.SortedPosition(text.c_str()) : lb.Count();
      return lb.Insert(at, text);
    }
    case LB_INSERTSTRING: {
      int index = static_cast<int>(wParam);
      if (index == -1) index = lb.Count();
      if (index < 0 || index > lb.Count()) return LB_ERR;
      return lb.Insert(index, TextArg(lParam));
    }
    case LB_DELETESTRING:
      return lb.Valid(wParam) ? lb.Delete(static_cast<int>(wParam)) : LB_ERR;
    case LB_RESETCONTENT:
      lb.Reset();
      return LB_OKAY;
    case LB_GETCOUNT:
      return lb.Count();

    case LB_SETITEMDATA:
      if (!lb.Valid(wParam)) return LB_ERR;
      s.rows[wParam].data = lParam;
      return TRUE;
    case LB_GETITEMDATA:
      return lb.Valid(wParam) ? s.rows[wParam].data : LB_ERR;

    case LB_GETTEXT: {
      if (!lb.Valid(wParam) || !lParam) return LB_ERR;
      const Row& r = s.rows[wParam];
      auto* out = reinterpret_cast<WCHAR*>(lParam);
      std::copy_n(lb.Text(static_cast<int>(wParam)), r.length + 1, out);
      return r.length;
    }
    case LB_GETTEXTLEN:
      return lb.Valid(wParam) ? static_cast<LRESULT>(s.rows[wParam].length) : LB_ERR;

    case LB_FINDSTRINGEXACT:
    case LB_FINDSTRING:
      if (lb.Count() == 0) return LB_ERR;
      return lb.Find(wParam, TextArg(lParam), message == LB_FINDSTRINGEXACT);
  }
  return std::nullopt;
}

// The list's own messages about what it shows: the selection, the row
// height, the top row.
MessageResult ViewMessage(ListBox& lb, ListBoxState& s, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case LB_SETCURSEL: {
      // -1 clears (and answers LB_ERR, there being no row); so does an
      // index that names no row.
      int index = lb.Valid(wParam) ? static_cast<int>(wParam) : -1;
      lb.Select(index, false);
      return index < 0 ? LB_ERR : index;
    }
    case LB_GETCURSEL:
      return s.selected < 0 ? LB_ERR : s.selected;

    case LB_GETITEMHEIGHT:
      return s.itemHeight;
    case LB_SETITEMHEIGHT: {
      int height = LOWORD(lParam);
      if (height < 1 || height > kMaxItemHeight) return LB_ERR;
      s.itemHeight = height;
      lb.UpdateScrollRange();
      lb.InvalidateAll();
      return LB_OKAY;
    }
    case LB_GETITEMRECT: {
      if (!lb.Valid(wParam) || !lParam) return LB_ERR;
      *reinterpret_cast<RECT*>(lParam) = lb.RowRect(static_cast<int>(wParam));
      return TRUE;
    }
    case LB_GETTOPINDEX:
      return s.top;
    case LB_SETTOPINDEX:
      if (!lb.Valid(wParam) && !(wParam == 0 && lb.Count() == 0)) return LB_ERR;
      lb.SetTop(static_cast<int>(wParam));
      return LB_OKAY;
  }
  return std::nullopt;
}

// Keys: moving the selection, and typing to find a row.
MessageResult KeyMessage(ListBox& lb, UINT message, WPARAM wParam) {
  switch (message) {
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
      if (lb.KeyDown(wParam)) return 0;
      break;
    case WM_CHAR:
      lb.Char(wParam);
      return 0;
  }
  return std::nullopt;
}

// The stylus on the rows and the scroll bar, its repeat while held, and
// the wheel.
MessageResult StylusMessage(ListBox& lb, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      lb.ButtonDown({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, message == WM_LBUTTONDBLCLK);
      return 0;
    case WM_MOUSEMOVE:
      lb.Move({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_LBUTTONUP:
      lb.EndTrack();
      return 0;
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
      lb.StopTracking();
      return 0;
    case WM_TIMER:
      if (wParam != kRepeatTimer) break;
      lb.RepeatStep();
      return 0;
    case WM_MOUSEWHEEL:
      lb.Wheel(wParam);
      return 0;
  }
  return std::nullopt;
}

// The window's life: creation, focus, size, font and redrawing.
MessageResult WindowMessage(HWND hwnd, ListBox& lb, ListBoxState& s, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      s.itemHeight = TextMetrics(s.font).LineHeight();
      s.scrollable = (StyleOf(hwnd) & WS_VSCROLL) != 0;
      s.redraw = (StyleOf(hwnd) & LBS_NOREDRAW) == 0;
      lb.UpdateScrollRange();
      return 0;

    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      lb.InvalidateRow(s.selected);
      if (StyleOf(hwnd) & LBS_NOTIFY)
        NotifyParent(hwnd, message == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS);
      return 0;
    case WM_SIZE:
      lb.UpdateScrollRange();
      lb.InvalidateAll();
      return 0;
    case WM_SETREDRAW:
      s.redraw = wParam != 0;
      lb.InvalidateAll();
      return 0;
    case WM_SETFONT:
      // A new font gives the rows its line height again.
      s.font = reinterpret_cast<HFONT>(wParam);
      s.itemHeight = TextMetrics(s.font).LineHeight();
      lb.UpdateScrollRange();
      if (LOWORD(lParam)) lb.InvalidateAll();
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s.font);
    case WM_ENABLE:
      lb.InvalidateAll();
      return 0;
  }
  return std::nullopt;
}

// Painting: the rows, and the scroll bar in the non-client area.
MessageResult PaintMessage(HWND hwnd, ListBox& lb, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCPAINT:
      DefWindowProcW(hwnd, message, wParam, lParam);
      lb.PaintBar(reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_PAINT:
      lb.Paint();
      return 0;
    case WM_ERASEBKGND:
      return 1;   // the rows cover the whole client area
  }
  return std::nullopt;
}

}  // namespace

LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    user::SetWindowState(hwnd, std::make_unique<ListBoxState>());
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  auto* state = user::StateOf<ListBoxState>(hwnd);
  if (!state) return DefWindowProcW(hwnd, message, wParam, lParam);
  ListBoxState& s = *state;
  ListBox lb(hwnd, s);

  if (MessageResult result = RowMessage(hwnd, lb, s, message, wParam, lParam)) return *result;
  if (MessageResult result = ViewMessage(lb, s, message, wParam, lParam)) return *result;
  if (MessageResult result = KeyMessage(lb, message, wParam)) return *result;
  if (MessageResult result = StylusMessage(lb, message, wParam, lParam)) return *result;
  if (MessageResult result = WindowMessage(hwnd, lb, s, message, wParam, lParam)) return *result;
  if (MessageResult result = PaintMessage(hwnd, lb, message, wParam, lParam)) return *result;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace tivvel::controls
