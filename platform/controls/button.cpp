// The BUTTON class: push and default push buttons, check boxes, radio
// buttons and group boxes. A press follows the stylus: the button shows
// pushed while the stylus is down on it (it holds the capture), and clicks
// only when the stylus comes up on it. Space clicks a focused button.
#include "controls/control.h"
#include "controls/control_procs.h"
#include "controls/paint.h"
#include "controls/text_metrics.h"
#include "gdi/look.h"
#include "user/window_state.h"

namespace tivvel::controls {
namespace {

struct ButtonState : user::WindowState {
  WPARAM check = BST_UNCHECKED;
  bool pushed = false;
  bool focused = false;
  bool tracking = false;   // the stylus went down here and is still down
  bool spaceDown = false;  // Space went down here
  HFONT font = nullptr;
};

DWORD TypeOf(HWND hwnd) { return StyleOf(hwnd) & BS_TYPEMASK; }

bool IsCheckable(DWORD type) {
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON ||
         type == BS_AUTORADIOBUTTON;
}

// lParam holds signed client coordinates, which turn negative when a captured stylus moves left of
// or above the button. The right and bottom edges count as outside: a button 50 wide takes x from
// 0 to 49.
bool Inside(HWND hwnd, LPARAM lParam) {
  RECT r{};
  GetClientRect(hwnd, &r);
  int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Repaints only on a real change, so repeated stylus moves or key repeats cost no painting.
void SetPushed(HWND hwnd, ButtonState& s, bool pushed) {
  if (s.pushed == pushed) return;
  s.pushed = pushed;
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Push buttons and group boxes have no mark, so BM_SETCHECK on them does nothing.
void SetCheck(HWND hwnd, ButtonState& s, WPARAM check) {
  if (!IsCheckable(TypeOf(hwnd)) || s.check == check) return;
  s.check = check;
  InvalidateRect(hwnd, nullptr, TRUE);
}

// An automatic radio button that is chosen clears the others of its group:
// the siblings from the nearest WS_GROUP at or before it up to the next.
void ClearRadioGroup(HWND hwnd) {
  // For siblings A (WS_GROUP), B, C, D (WS_GROUP) and a choice of C, this walks back to A; the
  // loop below then clears A and B and stops at D. With no WS_GROUP on the way, the group starts
  // at the first sibling.
  HWND first = hwnd;
  while (!(StyleOf(first) & WS_GROUP)) {
    HWND prev = GetWindow(first, GW_HWNDPREV);
    if (!prev) break;
    first = prev;
  }
  for (HWND w = first; w; w = GetWindow(w, GW_HWNDNEXT)) {
    // The first window usually carries WS_GROUP itself, so only a later one ends the group.
    if (w != first && (StyleOf(w) & WS_GROUP)) break;
    if (w == hwnd) continue;
    // The low style bits mean something else in each window class, so a sibling must first say
    // that it is a radio button before its type bits are compared.
    bool autoRadio = (SendMessageW(w, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) &&
                     (StyleOf(w) & BS_TYPEMASK) == BS_AUTORADIOBUTTON;
    if (autoRadio) SendMessageW(w, BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

// Only the automatic types change their own mark; for BS_CHECKBOX and BS_RADIOBUTTON the parent
// sets it in answer to BN_CLICKED. The mark changes before the parent is told, so BM_GETCHECK in
// its handler reads the new value. That handler may destroy the button, so callers must not touch
// s after this returns.
void Click(HWND hwnd, ButtonState& s) {
  switch (TypeOf(hwnd)) {
    case BS_AUTOCHECKBOX:
      SetCheck(hwnd, s, s.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
      break;
    case BS_AUTORADIOBUTTON:
      SetCheck(hwnd, s, BST_CHECKED);
      ClearRadioGroup(hwnd);
      break;
  }
  NotifyParent(hwnd, BN_CLICKED);
}

LRESULT DialogCode(HWND hwnd) {
  switch (TypeOf(hwnd)) {
    case BS_PUSHBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX: return DLGC_STATIC;
    default: return DLGC_BUTTON;
  }
}

// ---- drawing ----
namespace look = gdi::look;

constexpr int kBoxSize = 13;   // the square of a check box or radio button

std::u16string Label(HWND hwnd) {
  // One extra unit makes room for the terminator; the resize then cuts the string to the units
  // really copied.
  std::u16string text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, u'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return WithoutMnemonics(text);
}

// A grey face with a raised edge (sunken while pushed); the default button
// has a black frame around it.
void PaintPushButton(HWND hwnd, const ButtonState& s, gdi::Canvas& canvas, const gdi::Font& font) {
  RECT r{};
  GetClientRect(hwnd, &r);
  canvas.FillRect(r, look::kButtonFace);
  if (TypeOf(hwnd) == BS_DEFPUSHBUTTON) {
    canvas.FrameRect(r, look::kEdgeDarkShadow);
    // Shrinks by the frame's one pixel, so that the raised or sunken edge is drawn inside it.
    r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  }
  RECT inner = canvas.DrawEdge(r, s.pushed ? gdi::Edge::Sunken : gdi::Edge::Raised);
  // Both corners move by one pixel, so the label shifts down and right without changing its space.
  if (s.pushed) inner = RECT{inner.left + 1, inner.top + 1, inner.right + 1, inner.bottom + 1};
  gdi::DrawTextInRect(canvas, font, Label(hwnd), inner, gdi::kTextCenter | gdi::kTextVCenter,
                      TextColor(hwnd, look::kButtonText));
  if (s.focused) canvas.FocusRect(RECT{inner.left + 1, inner.top + 1, inner.right - 1, inner.bottom - 1});
}

// A box (round marks for radio buttons) left of the label, on white.
void PaintCheckButton(HWND hwnd, const ButtonState& s, gdi::Canvas& canvas, const gdi::Font& font) {
  RECT r{};
  GetClientRect(hwnd, &r);
  canvas.FillRect(r, look::kWindow);
  // Centres the box vertically: in a client area 20 high, (20 - 13) / 2 gives 3, and the box
  // covers rows 3 to 15.
  int top = (r.bottom - kBoxSize) / 2;
  RECT box{0, top, kBoxSize, top + kBoxSize};
  bool radio = (DialogCode(hwnd) & DLGC_RADIOBUTTON) != 0;
  COLORREF ink = TextColor(hwnd, look::kWindowText);
  canvas.FillRect(box, s.pushed ? look::kButtonFace : look::kWindow);
  if (radio) {
    // An octagon stands in for the circle at this size.
    POINT p[] = {{4, 0}, {8, 0}, {12, 4}, {12, 8}, {8, 12}, {4, 12}, {0, 8}, {0, 4}};
    // The modulo closes the outline: the last step joins point 7 back to point 0.
    for (int i = 0; i < 8; ++i) {
      POINT a = p[i], b = p[(i + 1) % 8];
      canvas.Line({a.x, a.y + top}, {b.x, b.y + top}, look::kEdgeShadow);
    }
    // Five pixels square from offset 4, which leaves four pixels on each side within the 13.
    if (s.check == BST_CHECKED) canvas.FillRect(RECT{4, top + 4, 9, top + 9}, ink);
  } else {
    canvas.DrawEdge(box, gdi::Edge::Sunken);
    if (s.check == BST_CHECKED) {
      for (int d = 0; d < 2; ++d) {   // a tick two pixels thick
        canvas.Line({3, top + 6 + d}, {5, top + 8 + d}, ink);
        canvas.Line({5, top + 8 + d}, {10, top + 3 + d}, ink);
      }
    }
  }
  RECT text{kBoxSize + 4, r.top, r.right, r.bottom};
  gdi::DrawTextInRect(canvas, font, Label(hwnd), text, gdi::kTextVCenter, ink);
  if (s.focused) canvas.FocusRect(RECT{text.left - 1, r.top, r.right, r.bottom});
}

// A frame with the label in its top edge.
void PaintGroupBox(HWND hwnd, gdi::Canvas& canvas, const gdi::Font& font) {
  RECT r{};
  GetClientRect(hwnd, &r);
  // The top line of the frame runs through the middle of the label's height: at a font height of
  // 12 it lies at y = 6.
  int mid = font.height() / 2;
  canvas.FrameRect(RECT{r.left, r.top + mid, r.right, r.bottom}, look::kEdgeShadow);
  std::u16string label = Label(hwnd);
  if (label.empty()) return;
  int width = gdi::TextWidth(font, label);
  // Two pixels of margin on each side of the text: a label 40 wide gets the strip from 8 to 52
  // with its text at 10, cut at the window's right edge.
  RECT text{8, 0, std::min<int>(8 + width + 4, r.right), font.height()};
  // Covers the frame's line behind the label, so this must come after FrameRect.
  canvas.FillRect(text, look::kWindow);
  gdi::DrawTextInRect(canvas, font, label, RECT{text.left + 2, 0, text.right, text.bottom}, 0,
                      TextColor(hwnd, look::kWindowText));
}

void Paint(HWND hwnd, const ButtonState& s) {
  PaintScope paint(hwnd);
  TextMetrics metrics(s.font);
  if (!paint.canvas() || !metrics.font()) return;
  switch (TypeOf(hwnd)) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON: PaintPushButton(hwnd, s, *paint.canvas(), *metrics.font()); break;
    case BS_GROUPBOX: PaintGroupBox(hwnd, *paint.canvas(), *metrics.font()); break;
    default: PaintCheckButton(hwnd, s, *paint.canvas(), *metrics.font()); break;
  }
}

}  // namespace

// The state is attached at WM_NCCREATE, and a message that finds none gets the default handling.
// Stylus and Space presses each keep their own flag from down to up; both show through pushed and
// both end in Click.
LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    user::SetWindowState(hwnd, std::make_unique<ButtonState>());
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  auto* state = user::StateOf<ButtonState>(hwnd);
  if (!state) return DefWindowProcW(hwnd, message, wParam, lParam);
  ButtonState& s = *state;
  bool groupBox = TypeOf(hwnd) == BS_GROUPBOX;

  switch (message) {
    case WM_GETDLGCODE:
      return DialogCode(hwnd);

    case WM_LBUTTONDOWN:
      if (groupBox) return 0;
      // SetFocus sends WM_SETFOCUS back into this procedure before it returns, which sets
      // s.focused.
      if (GetFocus() != hwnd) SetFocus(hwnd);
      s.tracking = true;
      SetCapture(hwnd);
      SetPushed(hwnd, s, true);
      return 0;
    case WM_MOUSEMOVE:
      // The capture brings moves from outside the button too, so sliding off raises it and sliding
      // back pushes it again.
      if (s.tracking) SetPushed(hwnd, s, Inside(hwnd, lParam));
      return 0;
    case WM_LBUTTONUP: {
      if (!s.tracking) return 0;
      bool inside = Inside(hwnd, lParam);
      // Cleared before ReleaseCapture, whose WM_CAPTURECHANGED would otherwise be taken for a lost
      // press. The capture is given up before Click, so that the parent's handler, which may open
      // another window, runs without it.
      s.tracking = false;
      SetPushed(hwnd, s, false);
      if (GetCapture() == hwnd) ReleaseCapture();
      if (inside) Click(hwnd, s);
      return 0;
    }
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
      // A press that loses the capture is dropped: with tracking off, a later WM_LBUTTONUP makes
      // no click.
      if (s.tracking) {
        s.tracking = false;
        SetPushed(hwnd, s, false);
      }
      return 0;

    case WM_KEYDOWN:
      if (wParam != VK_SPACE || groupBox) break;
      s.spaceDown = true;
      SetPushed(hwnd, s, true);
      return 0;
    case WM_KEYUP:
      // Space must have gone down here: a key pressed in another window and released after the
      // focus moved does not click.
      if (wParam != VK_SPACE || !s.spaceDown) break;
      s.spaceDown = false;
      SetPushed(hwnd, s, false);
      Click(hwnd, s);
      return 0;

    case BM_CLICK:
      if (!groupBox && IsWindowEnabled(hwnd)) Click(hwnd, s);
      return 0;
    case BM_GETCHECK:
      return static_cast<LRESULT>(s.check);
    case BM_SETCHECK:
      SetCheck(hwnd, s, wParam);
      return 0;
    case BM_GETSTATE:
      // The check value and the flags use separate bits: checked (1), pushed (4) and focused (8)
      // give 13.
      return static_cast<LRESULT>(s.check | (s.pushed ? BST_PUSHED : 0) |
                                  (s.focused ? BST_FOCUS : 0));
    case BM_SETSTATE:
      SetPushed(hwnd, s, wParam != 0);
      return 0;
    case BM_SETSTYLE: {
      // Replaces the low word, where the BS_ bits live, and keeps the WS_ bits above it:
      // 0x50010000 with BS_DEFPUSHBUTTON becomes 0x50010001.
      DWORD style = (StyleOf(hwnd) & ~0xFFFFu) | LOWORD(wParam);
      SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG_PTR>(style));
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }

    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      s.focused = message == WM_SETFOCUS;
      // The release of Space will go to the window that now has the focus, so the press ends here
      // without a click.
      if (!s.focused && s.spaceDown) {
        s.spaceDown = false;
        SetPushed(hwnd, s, false);
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_SETTEXT: {
      // The default handling stores the text first; the repaint then reads the new label.
      LRESULT result = DefWindowProcW(hwnd, message, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return result;
    }
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_SETFONT:
      // Only the handle is kept and nothing here deletes it, so the font must outlive its use by
      // the button.
      s.font = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s.font);
    case WM_PAINT:
      Paint(hwnd, s);
      return 0;
    case WM_ERASEBKGND:
      // Push and check buttons fill their whole client area when painting; erasing first would
      // only add flicker.
      return 1;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace tivvel::controls
