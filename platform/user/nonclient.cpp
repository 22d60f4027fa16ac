/*
 * Draws a window's border, caption, client edge and scroll strip onto a canvas whose origin is the
 * window rectangle's corner. PaintFrame works inwards, shrinking one rectangle as each layer is
 * drawn, so the layers must keep their order. PaintCaption fills in the title bar for captioned
 * windows.
 */
#include "user/nonclient.h"

#include "gdi/dialog_font.h"
#include "gdi/look.h"
#include "gdi/text.h"
#include "user/window_object.h"

namespace tivvel::user {
namespace {

namespace look = gdi::look;

constexpr int kTitleIndent = 5;   // from the frame to the title's first letter

void PaintCaption(const Window& w, gdi::Canvas& canvas, const RECT& caption) {
  canvas.FillRect(caption, look::kWindow);
  canvas.HLine(caption.left, caption.right, caption.bottom - 1, look::kCaptionLine);
  const gdi::Font* font = gdi::DialogFont(gdi::Weight::Bold);
  if (!font) return;
  // The bottom is one pixel short so that the title is centred above the rule, not across it.
  RECT title{caption.left + kTitleIndent, caption.top, caption.right - kTitleIndent, caption.bottom - 1};
  gdi::DrawTextInRect(canvas, *font, w.text, title, gdi::kTextVCenter | gdi::kTextEndEllipsis, look::kCaptionText);
}

}  // namespace

void PaintFrame(HWND hwnd, gdi::Canvas& canvas) {
  Window* w = WindowOf(hwnd);
  if (!w) return;
  RECT outer{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  RECT client = ClientAreaInWindow(*w);
  RECT inside = outer;
  // WS_CAPTION contains the bits of both WS_BORDER and WS_DLGFRAME. Both must be set, and this
  // test must precede the other two.
  if ((w->style & WS_CAPTION) == WS_CAPTION) {
    canvas.FrameRect(outer, look::kEdgeDarkShadow);
    InflateRect(&inside, -look::kBorder, -look::kBorder);
    PaintCaption(*w, canvas, RECT{inside.left, inside.top, inside.right, inside.top + look::kDialogCaptionHeight});
    inside.top += look::kDialogCaptionHeight;
  } else if (w->style & WS_DLGFRAME) {
    canvas.FrameRect(outer, look::kEdgeDarkShadow);
    InflateRect(&inside, -1, -1);
    canvas.FrameRect(inside, look::kEdgeShadow);
    InflateRect(&inside, -1, -1);
  } else if (w->style & WS_BORDER) {
    canvas.FrameRect(outer, look::kEdgeDarkShadow);
    InflateRect(&inside, -look::kBorder, -look::kBorder);
  }
  if (w->exStyle & WS_EX_CLIENTEDGE) inside = canvas.DrawEdge(inside, gdi::Edge::Sunken);
  if (w->style & WS_VSCROLL)
    canvas.FillRect(RECT{client.right, client.top, inside.right, client.bottom}, look::kScrollTrack);
}

}  // namespace tivvel::user
