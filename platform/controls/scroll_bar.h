// The vertical scroll bar that a control draws inside its own client area,
// along the right edge: an arrow button at each end and a track between
// them, whose thumb shows which part of the content is in view.
//
// Positions are in the control's units (rows of a list box): total units in
// all, page units in view, pos the first unit in view, 0..total - page.
#pragma once
#include <windows.h>

namespace tivvel::controls {

constexpr int kScrollBarWidth = 13;

enum class ScrollPart { None, LineUp, LineDown, PageUp, PageDown, Thumb };

struct ScrollBar {
  RECT bar;    // client coordinates
  int total;
  int page;
  int pos;

  // The bar along the right edge of client.
  static RECT Along(const RECT& client);

  RECT UpArrow() const;
  RECT DownArrow() const;
  RECT Thumb() const;
  ScrollPart HitTest(POINT point) const;
  // The position whose thumb top would stand at y (a thumb drag).
  int PosForThumbTop(int y) const;
};

}  // namespace tivvel::controls
