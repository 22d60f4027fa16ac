// Drawing an open popup menu from the items its window laid out: white inside
// a one-pixel frame, the highlighted item dark blue with white text, a grey
// rule for a separator, an arrow at the right of an item that opens a submenu,
// and the scroll strips of a menu taller than the screen.
#include "gdi/dialog_font.h"
#include "gdi/look.h"
#include "gdi/objects.h"
#include "gdi/text.h"
#include "user/popup_menu.h"

namespace tivvel::user {
namespace {

namespace look = gdi::look;

constexpr int kArrowHalfHeight = 3;

RECT ClientRectOf(HWND hwnd, const RECT& screen) {
  POINT a{screen.left, screen.top}, b{screen.right, screen.bottom};
  ScreenToClient(hwnd, &a);
  ScreenToClient(hwnd, &b);
  return RECT{a.x, a.y, b.x, b.y};
}

// A small solid triangle pointing right, centred on the item's height.
void DrawArrow(gdi::Canvas& canvas, const RECT& item, COLORREF color) {
  const int x = item.right - kMenuTextMargin - kArrowHalfHeight;
  const int y = (item.top + item.bottom) / 2;
  for (int i = 0; i <= kArrowHalfHeight; ++i)
    canvas.VLine(x + i, y - (kArrowHalfHeight - i), y + (kArrowHalfHeight - i) + 1, color);
}

// A small solid triangle in the middle of a scroll strip, grey when the
// menu can scroll no further that way.
void DrawScrollArrow(gdi::Canvas& canvas, const RECT& strip, bool up, bool enabled) {
  const int x = (strip.left + strip.right) / 2;
  const int y = (strip.top + strip.bottom) / 2 + (up ? -kArrowHalfHeight / 2 : kArrowHalfHeight / 2);
  const COLORREF color = enabled ? look::kMenuText : look::kGrayText;
  for (int i = 0; i <= kArrowHalfHeight; ++i)
    canvas.HLine(x - i, x + i + 1, up ? y + i : y - i, color);
}

}  // namespace

void PaintPopupMenu(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  gdi::Canvas* canvas = gdi::CanvasOf(dc);
  const gdi::Font* font = gdi::DialogFont();
  if (canvas && font) {
    RECT client{};
    GetClientRect(hwnd, &client);
    canvas->FillRect(client, look::kPopupMenu);
    canvas->FrameRect(client, look::kEdgeDarkShadow);
    if (auto arrows = PopupMenuScrollArrows(hwnd)) {
      DrawScrollArrow(*canvas, arrows->up, true, arrows->canUp);
      DrawScrollArrow(*canvas, arrows->down, false, arrows->canDown);
    }
    for (const PopupMenuItemInfo& item : PopupMenuItems(hwnd)) {
      if (IsRectEmpty(&item.rect)) continue;
      RECT r = ClientRectOf(hwnd, item.rect);
      if (item.separator) {
        canvas->HLine(r.left + 2, r.right - 2, (r.top + r.bottom) / 2, look::kEdgeShadow);
        continue;
      }
      const COLORREF text = item.highlighted ? look::kSelectionText : look::kMenuText;
      if (item.highlighted) canvas->FillRect(r, look::kSelection);
      RECT label{r.left + kMenuTextMargin, r.top, r.right - kMenuTextMargin, r.bottom};
      gdi::DrawTextInRect(*canvas, *font, item.text, label, gdi::kTextVCenter | gdi::kTextEndEllipsis, text);
      if (item.submenu) DrawArrow(*canvas, r, text);
    }
  }
  EndPaint(hwnd, &ps);
}

}  // namespace tivvel::user
