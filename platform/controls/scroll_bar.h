// The vertical scroll bar of a control with WS_VSCROLL: the strip that the
// window system keeps right of the client area, with an arrow button at
// each end and a track between them, whose thumb shows which part of the
// content is in view. Taps there reach the control in client coordinates
// (x at or beyond the client width). A horizontal bar (the SCROLLBAR
// control's SBS_HORZ) is the same turned on its side: "up" is left, and
// PosForThumbTop takes the thumb's left edge.
//
// Positions are in the control's units (rows of a list box): total units in
// all, page units in view, pos the first unit in view, 0..total - page.
#pragma once
#include <windows.h>

#include "gdi/canvas.h"

namespace tivvel::controls {

enum class ScrollPart { None, LineUp, LineDown, PageUp, PageDown, Thumb };

struct ScrollBar {
  RECT bar;    // client coordinates
  int total;
  int page;
  int pos;
  bool horizontal = false;

  // The bar right of a client rectangle, in the same coordinates.
  static RECT RightOf(const RECT& client);

  RECT UpArrow() const;
  RECT DownArrow() const;
  RECT Thumb() const;
  ScrollPart HitTest(POINT point) const;
  // The position whose thumb top would stand at y (a thumb drag).
  int PosForThumbTop(int y) const;
  // Draws the bar (canvas in the same coordinates as bar): raised arrow
  // buttons at the ends, the thumb raised on the track.
  void Draw(gdi::Canvas& canvas) const;
};

}  // namespace tivvel::controls
