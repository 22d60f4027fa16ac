// The EDIT class: single-line (scrolling sideways with ES_AUTOHSCROLL) and
// multi-line (ES_MULTILINE, wrapping at the width unless ES_AUTOHSCROLL,
// scrolling down with the caret) text boxes.
//
// The selection runs from an anchor to the caret; both are positions
// between UTF-16 units and never fall between the halves of a surrogate
// pair. The typing limit (EM_LIMITTEXT) binds what the user types and
// EM_REPLACESEL, never WM_SETTEXT.
#include <algorithm>
#include <string>
#include <vector>

#include "controls/control.h"
#include "controls/control_procs.h"
#include "controls/paint.h"
#include "controls/text_metrics.h"
#include "gdi/look.h"
#include "user/window_state.h"

namespace tivvel::controls {
namespace {

constexpr size_t kDefaultLimit = 30000;
constexpr size_t kMaxLimit = 0x7FFFFFFE;
constexpr int kMargin = 2;   // pixels between the client edge and the text

using Lines = std::vector<gdi::TextLine>;

// The line that holds position pos. Positions that no line holds (the
// spaces at a soft break, a line end) belong to the line before them.
size_t LineOf(const Lines& lines, size_t pos) {
  auto it = std::upper_bound(lines.begin(), lines.end(), pos,
                             [](size_t p, const gdi::TextLine& l) { return p < l.start; });
  return it == lines.begin() ? 0 : static_cast<size_t>(it - lines.begin()) - 1;
}

struct EditState : user::WindowState {
  std::u16string text;
  size_t anchor = 0;
  size_t caret = 0;
  size_t limit = kDefaultLimit;
  bool modified = false;
  Lines lines{gdi::TextLine{}};
  size_t firstLine = 0;     // multi-line: the line at the top
  int scrollX = 0;          // single-line: pixels scrolled to the left
  int column = -1;          // the x that Up/Down keep, -1 until they move
  WCHAR pendingHigh = 0;    // the first half of a pair being typed
  bool tracking = false;    // the stylus is selecting
  HFONT font = nullptr;
};

class Edit {
 public:
  Edit(HWND hwnd, EditState& s) : hwnd_(hwnd), s_(s), metrics_(s.font) {}

  bool Multi() const { return (StyleOf(hwnd_) & ES_MULTILINE) != 0; }
  bool ReadOnly() const { return (StyleOf(hwnd_) & ES_READONLY) != 0; }
  size_t SelMin() const { return std::min(s_.anchor, s_.caret); }
  size_t SelMax() const { return std::max(s_.anchor, s_.caret); }

  RECT TextArea() const {
    RECT r{};
    GetClientRect(hwnd_, &r);
    return {kMargin, kMargin / 2, std::max<LONG>(kMargin, r.right - kMargin), r.bottom};
  }
  int TextWidthAvailable() const {
    RECT a = TextArea();
    return a.right - a.left;
  }
  size_t VisibleLines() const {
    RECT a = TextArea();
    return static_cast<size_t>(std::max(1, static_cast<int>(a.bottom - a.top) / metrics_.LineHeight()));
  }
  std::u16string_view LineText(size_t i) const {
    return std::u16string_view(s_.text).substr(s_.lines[i].start, s_.lines[i].length);
  }

  void Relayout() {
    bool wrap = Multi() && !(StyleOf(hwnd_) & ES_AUTOHSCROLL);
    s_.lines = Multi() ? metrics_.Wrap(s_.text, wrap ? TextWidthAvailable() : 0)
                       : Lines{gdi::TextLine{0, s_.text.size(), 0}};
    s_.firstLine = std::min(s_.firstLine, s_.lines.size() - 1);
  }

  void Invalidate() { InvalidateRect(hwnd_, nullptr, TRUE); }

  // The caret's x in the text of its line, in pixels from the line start.
  int CaretX() const {
    const gdi::TextLine& l = s_.lines[LineOf(s_.lines, s_.caret)];
    return metrics_.Width(std::u16string_view(s_.text).substr(l.start, s_.caret - l.start));
  }

  void ScrollCaretIntoView() {
    if (Multi()) {
      size_t line = LineOf(s_.lines, s_.caret), visible = VisibleLines();
      if (line < s_.firstLine) s_.firstLine = line;
      else if (line >= s_.firstLine + visible) s_.firstLine = line - visible + 1;
    } else {
      int x = CaretX(), width = TextWidthAvailable();
      // Jump a third of the width at a time, so typing does not scroll on
      // every character.
      if (x < s_.scrollX) s_.scrollX = std::max(0, x - width / 3);
      else if (x > s_.scrollX + width) s_.scrollX = x - width + width / 3;
    }
  }

  void SetSelection(size_t anchor, size_t caret) {
    s_.anchor = BoundaryAtOrBefore(s_.text, anchor);
    s_.caret = BoundaryAtOrBefore(s_.text, caret);
    Invalidate();
  }

  // ---- changes ----
  // Replaces the selection with ins. A user's change (and EM_REPLACESEL)
  // is cut to the typing limit, and EN_MAXTEXT tells when it was cut.
  // Returns false when nothing could go in.
  bool ReplaceSelection(std::u16string_view ins, bool limited) {
    size_t lo = SelMin(), hi = SelMax();
    bool cut = false;
    if (limited) {
      size_t kept = s_.text.size() - (hi - lo);
      size_t room = s_.limit > kept ? s_.limit - kept : 0;
      if (ins.size() > room) {
        ins = ins.substr(0, BoundaryAtOrBefore(ins, room));
        cut = true;
      }
      if (!Multi() && !(StyleOf(hwnd_) & ES_AUTOHSCROLL)) {
        // Without sideways scrolling the text may not pass the box's width.
        std::u16string next = s_.text.substr(0, lo);
        next.append(ins).append(s_.text, hi);
        while (!ins.empty() && metrics_.Width(next) > TextWidthAvailable()) {
          size_t drop = BoundaryAtOrBefore(ins, ins.size() - 1);
          next.erase(lo + drop, ins.size() - drop);
          ins = ins.substr(0, drop);
          cut = true;
        }
      }
    }
    if (ins.empty() && lo == hi) {
      if (cut) NotifyParent(hwnd_, EN_MAXTEXT);
      return false;
    }
    s_.text.replace(lo, hi - lo, ins);
    s_.anchor = s_.caret = lo + ins.size();
    Changed();
    if (cut) NotifyParent(hwnd_, EN_MAXTEXT);
    return true;
  }

  void Changed() {
    s_.modified = true;
    s_.column = -1;
    Relayout();
    ScrollCaretIntoView();
    Invalidate();
    NotifyParent(hwnd_, EN_UPDATE);
    NotifyParent(hwnd_, EN_CHANGE);
  }

  void SetText(std::u16string_view text) {
    s_.text.assign(text);
    s_.anchor = s_.caret = 0;
    s_.modified = false;
    s_.firstLine = 0;
    s_.scrollX = 0;
    s_.column = -1;
    s_.pendingHigh = 0;
    Relayout();
    Invalidate();
    // A multi-line box does not report text set by its program.
    if (!Multi()) {
      NotifyParent(hwnd_, EN_UPDATE);
      NotifyParent(hwnd_, EN_CHANGE);
    }
  }

  // The boundary before pos: a surrogate pair and "\r\n" are one step.
  size_t Prev(size_t pos) const {
    if (pos == 0) return 0;
    if (pos >= 2 && ((IsLowSurrogate(s_.text[pos - 1]) && IsHighSurrogate(s_.text[pos - 2])) ||
                     (s_.text[pos - 1] == u'\n' && s_.text[pos - 2] == u'\r')))
      return pos - 2;
    return pos - 1;
  }
  size_t Next(size_t pos) const {
    size_t n = s_.text.size();
    if (pos >= n) return n;
    if (pos + 1 < n && ((IsHighSurrogate(s_.text[pos]) && IsLowSurrogate(s_.text[pos + 1])) ||
                        (s_.text[pos] == u'\r' && s_.text[pos + 1] == u'\n')))
      return pos + 2;
    return pos + 1;
  }

  void DeleteRange(size_t lo, size_t hi) {
    if (lo >= hi) return;
    s_.text.erase(lo, hi - lo);
    s_.anchor = s_.caret = lo;
    Changed();
  }

  // ---- input ----
  void Char(WPARAM code) {
    auto ch = static_cast<WCHAR>(code);
    WCHAR high = s_.pendingHigh;
    s_.pendingHigh = 0;
    if (ch == u'\b') {
      if (ReadOnly()) return;
      if (SelMin() != SelMax()) DeleteRange(SelMin(), SelMax());
      else DeleteRange(Prev(s_.caret), s_.caret);
      return;
    }
    if (ReadOnly()) return;
    DWORD style = StyleOf(hwnd_);
    if (ch == u'\r' || ch == u'\n') {
      // Enter breaks the line only where the box wants it (ES_WANTRETURN);
      // otherwise it belongs to the dialog. Ctrl+Enter ("\n") always does.
      if (Multi() && (ch == u'\n' || (style & ES_WANTRETURN))) ReplaceSelection(u"\r\n", true);
      return;
    }
    if (IsHighSurrogate(ch)) {
      s_.pendingHigh = ch;
      return;
    }
    if (IsLowSurrogate(ch)) {
      if (!high) return;   // half a pair is never inserted
      WCHAR pair[2] = {high, ch};
      ReplaceSelection(std::u16string_view(pair, 2), true);
      return;
    }
    if (ch < 0x20 || ch == 0x7F) return;   // control characters insert nothing
    if ((style & ES_NUMBER) && (ch < u'0' || ch > u'9')) return;
    if (style & ES_UPPERCASE) ch = towupperW(ch);
    else if (style & ES_LOWERCASE) ch = towlowerW(ch);
    ReplaceSelection(std::u16string_view(&ch, 1), true);
  }

  void MoveCaret(size_t pos, bool extend) {
    pos = BoundaryAtOrBefore(s_.text, pos);
    if (!extend) s_.anchor = pos;
    s_.caret = pos;
    ScrollCaretIntoView();
    Invalidate();
  }

  // Returns false for a key that is not the box's.
  bool KeyDown(WPARAM key) {
    bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    bool hasSel = SelMin() != SelMax();
    size_t line = LineOf(s_.lines, s_.caret);
    const gdi::TextLine& l = s_.lines[line];
    if (key != VK_UP && key != VK_DOWN) s_.column = -1;
    switch (key) {
      case VK_LEFT:
        MoveCaret(hasSel && !shift ? SelMin() : Prev(s_.caret), shift);
        break;
      case VK_RIGHT:
        MoveCaret(hasSel && !shift ? SelMax() : Next(s_.caret), shift);
        break;
      case VK_HOME:
        MoveCaret(ctrl ? 0 : l.start, shift);
        break;
      case VK_END:
        MoveCaret(ctrl ? s_.text.size() : l.start + l.length, shift);
        break;
      case VK_UP:
      case VK_DOWN: {
        if (!Multi()) break;
        if (s_.column < 0) s_.column = CaretX();
        size_t target = key == VK_UP ? (line == 0 ? 0 : line - 1)
                                     : std::min(line + 1, s_.lines.size() - 1);
        if (target == line) break;
        MoveCaret(s_.lines[target].start + metrics_.HitTest(LineText(target), s_.column), shift);
        break;
      }
      case VK_DELETE:
        if (ReadOnly()) break;
        if (hasSel) DeleteRange(SelMin(), SelMax());
        else DeleteRange(s_.caret, Next(s_.caret));
        break;
      default:
        return false;
    }
    return true;
  }

  // The position under a client point; above or below the lines in view
  // it is on the line just beyond them, so a drag scrolls.
  size_t PositionAt(POINT p) const {
    RECT a = TextArea();
    size_t line = 0;
    int x = p.x - a.left;
    if (Multi()) {
      int row = p.y - a.top;
      long long index = static_cast<long long>(s_.firstLine) +
                        (row < 0 ? -1 : row / metrics_.LineHeight());
      line = static_cast<size_t>(
          std::clamp<long long>(index, 0, static_cast<long long>(s_.lines.size()) - 1));
    } else {
      x += s_.scrollX;
    }
    return s_.lines[line].start + metrics_.HitTest(LineText(line), x);
  }

  void ButtonDown(POINT p) {
    if (GetFocus() != hwnd_) SetFocus(hwnd_);
    s_.column = -1;
    MoveCaret(PositionAt(p), GetKeyState(VK_SHIFT) < 0);
    s_.tracking = true;
    SetCapture(hwnd_);
  }

  // A double tap selects the word under the stylus (a run of characters
  // other than spaces and line ends).
  void SelectWordAt(POINT p) {
    auto inWord = [this](size_t i) {
      WCHAR c = s_.text[i];
      return c != u' ' && c != u'\t' && c != u'\r' && c != u'\n';
    };
    size_t pos = PositionAt(p), lo = pos, hi = pos;
    while (lo > 0 && inWord(lo - 1)) --lo;
    while (hi < s_.text.size() && inWord(hi)) ++hi;
    s_.anchor = lo;
    MoveCaret(hi, true);
  }

  void Move(POINT p) {
    if (s_.tracking) MoveCaret(PositionAt(p), true);
  }

  void EndTrack() {
    if (!s_.tracking) return;
    s_.tracking = false;
    if (GetCapture() == hwnd_) ReleaseCapture();
  }

  // ---- drawing ----
  // Black text on white (grey on grey while disabled), the selection dark
  // blue while the box has the focus, and the caret as a line before the
  // character it stands at.
  void Paint() {
    PaintScope paint(hwnd_);
    gdi::Canvas* canvas = paint.canvas();
    const gdi::Font* font = metrics_.font();
    if (!canvas || !font) return;
    bool enabled = IsWindowEnabled(hwnd_) != FALSE;
    canvas->FillRect(paint.Dirty(), enabled ? gdi::look::kWindow : gdi::look::kButtonFace);
    RECT area = TextArea();
    canvas->IntersectClip(RECT{0, area.top, area.right + kMargin, area.bottom});
    bool focused = GetFocus() == hwnd_;
    bool showSelection = focused || (StyleOf(hwnd_) & ES_NOHIDESEL);
    COLORREF color = TextColor(hwnd_, gdi::look::kWindowText);
    int lineHeight = metrics_.LineHeight();
    size_t lo = SelMin(), hi = SelMax();
    for (size_t i = s_.firstLine; i < s_.lines.size(); ++i) {
      int y = area.top + static_cast<int>(i - s_.firstLine) * lineHeight;
      if (y >= area.bottom) break;
      const gdi::TextLine& l = s_.lines[i];
      int x = area.left - (Multi() ? 0 : s_.scrollX);
      std::u16string_view text = LineText(i);
      gdi::DrawTextRun(*canvas, *font, x, y, text, color);
      size_t a = std::max(lo, l.start), b = std::min(hi, l.start + l.length);
      if (showSelection && a < b) {
        std::u16string_view part = text.substr(a - l.start, b - a);
        int left = x + metrics_.Width(text.substr(0, a - l.start));
        canvas->FillRect(RECT{left, y, left + metrics_.Width(part), y + lineHeight},
                         gdi::look::kSelection);
        gdi::DrawTextRun(*canvas, *font, left, y, part, gdi::look::kSelectionText);
      }
    }
    if (focused && lo == hi) {
      size_t line = LineOf(s_.lines, s_.caret);
      if (line >= s_.firstLine) {
        int y = area.top + static_cast<int>(line - s_.firstLine) * lineHeight;
        int x = area.left + CaretX() - (Multi() ? 0 : s_.scrollX);
        canvas->VLine(x, y, y + lineHeight, gdi::look::kWindowText);
      }
    }
  }

  // ---- line queries ----
  size_t LineFromChar(WPARAM index) const {
    if (static_cast<LONG_PTR>(index) < 0) return LineOf(s_.lines, SelMin());
    return LineOf(s_.lines, std::min<size_t>(index, s_.text.size()));
  }

  LRESULT LineLength(WPARAM index) const {
    if (!Multi()) return static_cast<LRESULT>(s_.text.size());
    if (static_cast<LONG_PTR>(index) >= 0) {
      if (index > s_.text.size()) return 0;
      return static_cast<LRESULT>(s_.lines[LineOf(s_.lines, index)].length);
    }
    // -1: the units not selected on the lines that the selection touches.
    const gdi::TextLine& first = s_.lines[LineOf(s_.lines, SelMin())];
    const gdi::TextLine& last = s_.lines[LineOf(s_.lines, SelMax())];
    return static_cast<LRESULT>((SelMin() - first.start) +
                                (last.start + last.length - std::min(SelMax(), last.start + last.length)));
  }

  LRESULT GetLine(WPARAM line, LPARAM buffer) const {
    if (!buffer) return 0;
    size_t index = Multi() ? line : 0;
    if (index >= s_.lines.size()) return 0;
    auto* out = reinterpret_cast<WCHAR*>(buffer);
    size_t room = *reinterpret_cast<const WORD*>(buffer);   // the size sits in the first unit
    std::u16string_view text = LineText(index);
    size_t n = text.size() <= room ? text.size() : BoundaryAtOrBefore(text, room);
    text.copy(out, n);
    return static_cast<LRESULT>(n);
  }

 private:
  HWND hwnd_;
  EditState& s_;
  TextMetrics metrics_;
};

// EM_SETSEL's arguments: -1 as the start keeps only the caret; a negative
// end, or one past the text, is the end of the text.
void SetSelectionFromArgs(Edit& edit, EditState& s, WPARAM wParam, LPARAM lParam) {
  auto start = static_cast<LONG_PTR>(static_cast<int>(wParam));
  auto end = static_cast<LONG_PTR>(static_cast<int>(lParam));
  if (start == -1) {
    edit.SetSelection(s.caret, s.caret);
    return;
  }
  size_t n = s.text.size();
  size_t a = start < 0 ? n : std::min<size_t>(static_cast<size_t>(start), n);
  size_t c = end < 0 ? n : std::min<size_t>(static_cast<size_t>(end), n);
  edit.SetSelection(a, c);
}

// The text and the selection: the window's text, and the edit's own
// messages about its limit, selection, modified flag and read-only state.
MessageResult ContentMessage(HWND hwnd, Edit& edit, EditState& s, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETTEXT:
      edit.SetText(TextArg(lParam));
      return TRUE;
    case WM_GETTEXT:
      return CopyTextBounded(s.text, reinterpret_cast<LPWSTR>(lParam), wParam);
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(s.text.size());

    case EM_LIMITTEXT:
      s.limit = wParam == 0 ? kMaxLimit : std::min<size_t>(wParam, kMaxLimit);
      return 0;
    case EM_GETLIMITTEXT:
      return static_cast<LRESULT>(s.limit);
    case EM_SETSEL:
      SetSelectionFromArgs(edit, s, wParam, lParam);
      return 0;
    case EM_GETSEL: {
      size_t lo = edit.SelMin(), hi = edit.SelMax();
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(lo);
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(hi);
      return hi > 0xFFFF ? -1 : MAKELRESULT(lo, hi);
    }
    case EM_REPLACESEL:
      if (lParam) edit.ReplaceSelection(TextArg(lParam), true);
      return 0;
    case EM_GETMODIFY:
      return s.modified ? TRUE : FALSE;
    case EM_SETMODIFY:
      s.modified = wParam != 0;
      return 0;
    case EM_SETREADONLY:
      SetStyleBits(hwnd, ES_READONLY, wParam != 0);
      edit.Invalidate();
      return TRUE;
    case EM_SCROLLCARET:
      edit.ScrollCaretIntoView();
      edit.Invalidate();
      return TRUE;
  }
  return std::nullopt;
}

// The edit's own messages about its lines.
MessageResult LineMessage(Edit& edit, EditState& s, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case EM_GETLINECOUNT:
      return static_cast<LRESULT>(s.lines.size());
    case EM_LINEINDEX: {
      auto line = static_cast<LONG_PTR>(static_cast<int>(wParam));
      if (line < 0) return static_cast<LRESULT>(s.lines[LineOf(s.lines, s.caret)].start);
      if (static_cast<size_t>(line) >= s.lines.size()) return -1;
      return static_cast<LRESULT>(s.lines[line].start);
    }
    case EM_LINELENGTH:
      return edit.LineLength(static_cast<WPARAM>(static_cast<LONG_PTR>(static_cast<int>(wParam))));
    case EM_GETLINE:
      return edit.GetLine(wParam, lParam);
    case EM_LINEFROMCHAR:
      return static_cast<LRESULT>(
          edit.LineFromChar(static_cast<WPARAM>(static_cast<LONG_PTR>(static_cast<int>(wParam)))));
    case EM_GETFIRSTVISIBLELINE:
      return edit.Multi() ? static_cast<LRESULT>(s.firstLine)
                          : static_cast<LRESULT>(TextMetrics(s.font).HitTest(s.text, s.scrollX));
  }
  return std::nullopt;
}

// Keys: typing, and moving the caret.
MessageResult KeyMessage(HWND hwnd, Edit& edit, UINT message, WPARAM wParam) {
  switch (message) {
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      if (edit.Multi() && (StyleOf(hwnd) & ES_WANTRETURN)) code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_CHAR:
      edit.Char(wParam);
      return 0;
    case WM_KEYDOWN:
      if (edit.KeyDown(wParam)) return 0;
      break;
  }
  return std::nullopt;
}

// The stylus: placing the caret, selecting by dragging, a double tap
// selecting a word.
MessageResult StylusMessage(Edit& edit, EditState& s, UINT message, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
      edit.ButtonDown({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_LBUTTONDBLCLK:
      edit.SelectWordAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_MOUSEMOVE:
      edit.Move({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_LBUTTONUP:
      edit.EndTrack();
      return 0;
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
      s.tracking = false;
      return 0;
  }
  return std::nullopt;
}

// The window's life: creation, focus, size and font.
MessageResult WindowMessage(HWND hwnd, Edit& edit, EditState& s, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) s.text = cs->lpszName;
      edit.Relayout();
      return 0;
    }

    case WM_SETFOCUS:
      edit.Invalidate();
      NotifyParent(hwnd, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      edit.EndTrack();
      s.pendingHigh = 0;
      edit.Invalidate();
      NotifyParent(hwnd, EN_KILLFOCUS);
      return 0;
    case WM_SIZE:
      edit.Relayout();
      edit.ScrollCaretIntoView();
      edit.Invalidate();
      return 0;
    case WM_SETFONT: {
      s.font = reinterpret_cast<HFONT>(wParam);
      Edit measured(hwnd, s);   // measures with the new font
      measured.Relayout();
      measured.ScrollCaretIntoView();
      if (LOWORD(lParam)) measured.Invalidate();
      return 0;
    }
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s.font);
    case WM_ENABLE:
      edit.Invalidate();
      return 0;
  }
  return std::nullopt;
}

// Painting.
MessageResult PaintMessage(Edit& edit, UINT message) {
  switch (message) {
    case WM_PAINT:
      edit.Paint();
      return 0;
    case WM_ERASEBKGND:
      return 1;
  }
  return std::nullopt;
}

}  // namespace

LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    user::SetWindowState(hwnd, std::make_unique<EditState>());
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  auto* state = user::StateOf<EditState>(hwnd);
  if (!state) return DefWindowProcW(hwnd, message, wParam, lParam);
  EditState& s = *state;
  Edit edit(hwnd, s);

  if (MessageResult result = ContentMessage(hwnd, edit, s, message, wParam, lParam)) return *result;
  if (MessageResult result = LineMessage(edit, s, message, wParam, lParam)) return *result;
  if (MessageResult result = KeyMessage(hwnd, edit, message, wParam)) return *result;
  if (MessageResult result = StylusMessage(edit, s, message, lParam)) return *result;
  if (MessageResult result = WindowMessage(hwnd, edit, s, message, wParam, lParam)) return *result;
  if (MessageResult result = PaintMessage(edit, message)) return *result;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace tivvel::controls
