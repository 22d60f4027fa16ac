// The status bar class (msctls_statusbar32): a row of panes, each with a
// text of its own copy and drawing flags, their right edges set by the
// program (-1 reaching to the bar's right edge). Without CCS_NOPARENTALIGN
// the bar lies along the bottom of its parent at its own height; with it,
// it keeps the place it is given. Taps are left to the program.
#include <algorithm>
#include <commctrl.h>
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

constexpr int kMaxParts = 256;
constexpr int kBorderY = 2;      // above and below the panes
constexpr int kPaneGap = 2;      // between two panes
constexpr int kSmallestTextPixels = 7;   // a narrow pane's text shrinks down to this size


struct Pane {
  int right = -1;
  std::u16string text;
  WORD flags = 0;   // the high byte of SB_SETTEXTW's wParam: SBT_NOBORDERS, SBT_POPOUT
};

struct StatusBarState : user::WindowState {
  std::vector<Pane> panes = std::vector<Pane>(1);
  HFONT font = nullptr;
};

RECT PaneRect(HWND hwnd, const StatusBarState& s, size_t i) {
  RECT c{};
  GetClientRect(hwnd, &c);
  auto edge = [&](size_t k) {
    int r = s.panes[k].right;
    return r < 0 ? static_cast<int>(c.right) : std::min(r, static_cast<int>(c.right));
  };
  int left = i == 0 ? 0 : edge(i - 1) + kPaneGap;
  int right = std::max(left, edge(i));
  return {left, kBorderY, right, std::max<LONG>(kBorderY, c.bottom - kBorderY)};
}

void InvalidatePane(HWND hwnd, const StatusBarState& s, size_t i) {
  RECT r = PaneRect(hwnd, s, i);
  InvalidateRect(hwnd, &r, TRUE);
}

// Lies along the bottom of the parent, a line of text high, unless told to
// keep its place.
void AlignToParent(HWND hwnd, const StatusBarState& s) {
  const int height = TextMetrics(s.font).LineHeight() + 2 * kBorderY + 2;
  if (StyleOf(hwnd) & CCS_NOPARENTALIGN) return;
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  RECT p{}, w{};
  GetClientRect(parent, &p);
  GetWindowRect(hwnd, &w);
  POINT origin{w.left, w.top};
  ScreenToClient(parent, &origin);
  int top = p.bottom - height;
  if (origin.x == 0 && origin.y == top && w.right - w.left == p.right && w.bottom - w.top == height)
    return;
  MoveWindow(hwnd, 0, top, p.right, height, TRUE);
}

// The bar's font, or a smaller size of the same face that fits text into
// width: on a narrow screen the panes are too narrow for their texts, and a
// smaller text reads better than one cut after its first letter.
const gdi::Font& FontToFit(const gdi::Font& font, std::u16string_view text, int width) {
  for (int size = font.pixelSize(); size >= kSmallestTextPixels; --size) {
    const gdi::Font* smaller = size == font.pixelSize() ? &font : gdi::GetFont(font.weight(), size);
    if (!smaller) break;
    if (gdi::TextWidth(*smaller, text) <= width || size == kSmallestTextPixels) return *smaller;
  }
  return font;
}

// Grey, each pane sunken (raised with SBT_POPOUT, flat with
// SBT_NOBORDERS) with its text, in a smaller size if that makes it fit, cut
// with "..." when even the smallest does not fit. The text sits at the
// bottom of its pane: the program lets the window above cover the bar's top
// few pixels.
void Paint(HWND hwnd, const StatusBarState& s) {
  PaintScope paint(hwnd);
  TextMetrics metrics(s.font);
  gdi::Canvas* canvas = paint.canvas();
  if (!canvas || !metrics.font()) return;
  RECT c{};
  GetClientRect(hwnd, &c);
  canvas->FillRect(c, gdi::look::kButtonFace);
  for (size_t i = 0; i < s.panes.size(); ++i) {
    const Pane& p = s.panes[i];
    RECT r = PaneRect(hwnd, s, i);
    if (p.flags & SBT_POPOUT) r = canvas->DrawEdge(r, gdi::Edge::RaisedThin);
    else if (!(p.flags & SBT_NOBORDERS)) r = canvas->DrawEdge(r, gdi::Edge::SunkenThin);
    RECT t{r.left + 2, r.top, r.right - 1, r.bottom};
    const gdi::Font& font = FontToFit(*metrics.font(), p.text, t.right - t.left);
    gdi::DrawTextInRect(*canvas, font, p.text, t, gdi::kTextBottom | gdi::kTextEndEllipsis, gdi::look::kWindowText);
  }
}

LRESULT TextResult(const Pane& p) {
  return MAKELRESULT(std::min<size_t>(p.text.size(), 0xFFFF), p.flags);
}

}  // namespace

LRESULT CALLBACK StatusBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    user::SetWindowState(hwnd, std::make_unique<StatusBarState>());
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  auto* state = user::StateOf<StatusBarState>(hwnd);
  if (!state) return DefWindowProcW(hwnd, message, wParam, lParam);
  StatusBarState& s = *state;

  switch (message) {
    case WM_CREATE:
      AlignToParent(hwnd, s);
      return 0;
    case WM_SIZE:
      // The parent passes its own WM_SIZE on; the bar then finds its place.
      AlignToParent(hwnd, s);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;

    case SB_SETPARTS: {
      int count = static_cast<int>(wParam);
      auto* edges = reinterpret_cast<const int32_t*>(lParam);
      if (count < 1 || count > kMaxParts || !edges) return FALSE;
      s.panes.resize(static_cast<size_t>(count));
      for (int i = 0; i < count; ++i) s.panes[i].right = edges[i];
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case SB_GETPARTS: {
      auto* edges = reinterpret_cast<int32_t*>(lParam);
      size_t n = std::min(s.panes.size(), static_cast<size_t>(wParam));
      if (edges)
        for (size_t i = 0; i < n; ++i) edges[i] = s.panes[i].right;
      return static_cast<LRESULT>(s.panes.size());
    }
    case SB_GETBORDERS: {
      auto* borders = reinterpret_cast<int32_t*>(lParam);
      if (!borders) return FALSE;
      borders[0] = 0;
      borders[1] = kBorderY;
      borders[2] = kPaneGap;
      return TRUE;
    }
    case SB_GETRECT: {
      if (wParam >= s.panes.size() || !lParam) return FALSE;
      *reinterpret_cast<RECT*>(lParam) = PaneRect(hwnd, s, wParam);
      return TRUE;
    }
    case SB_SETTEXTW: {
      size_t i = LOBYTE(wParam);
      if (i >= s.panes.size()) return FALSE;
      Pane& p = s.panes[i];
      p.text.assign(TextArg(lParam));
      p.flags = static_cast<WORD>(wParam & 0xFF00);
      InvalidatePane(hwnd, s, i);
      return TRUE;
    }
    case SB_GETTEXTW: {
      if (wParam >= s.panes.size()) return 0;
      const Pane& p = s.panes[wParam];
      if (auto* out = reinterpret_cast<WCHAR*>(lParam)) {
        p.text.copy(out, p.text.size());
        out[p.text.size()] = 0;
      }
      return TextResult(p);
    }
    case SB_GETTEXTLENGTHW:
      return wParam < s.panes.size() ? TextResult(s.panes[wParam]) : 0;

    case WM_SETTEXT:
      // The window text is the first pane's.
      s.panes[0].text.assign(TextArg(lParam));
      InvalidatePane(hwnd, s, 0);
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
      return 0;
    case WM_SETFONT:
      s.font = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s.font);
    case WM_PAINT:
      Paint(hwnd, s);
      return 0;
    case WM_ERASEBKGND:
      return 1;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace tivvel::controls
