/*
 * Works out where the parts of a scroll bar lie from its rectangle and its total, page and pos,
 * keeping nothing between calls. The thumb is placed between the arrow buttons, and hit testing
 * and drawing use the same rectangles, so a tap lands on the part that is seen. Dragging runs the
 * placing backwards, from a thumb edge to a position. Horizontal bars are turned upright for this
 * and the resulting rectangles turned back.
 */
#include "controls/scroll_bar.h"

#include <algorithm>

#include "gdi/look.h"

namespace tivvel::controls {
namespace {

constexpr int kMinThumb = 8;

bool Inside(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

}  // namespace

RECT ScrollBar::RightOf(const RECT& client) {
  return {client.right, client.top, client.right + gdi::look::kScrollBarWidth, client.bottom};
}

namespace {

// A horizontal bar is worked out as a vertical one with x and y swapped;
// swapping twice gives the rectangle back.
RECT Swap(const RECT& r) { return {r.top, r.left, r.bottom, r.right}; }

// The vertical bar that a bar is worked out as.
ScrollBar Upright(const ScrollBar& b) {
  // The new bar keeps horizontal at its default false, so the method called on it does not turn it
  // again.
  return b.horizontal ? ScrollBar{Swap(b.bar), b.total, b.page, b.pos} : b;
}

}  // namespace

RECT ScrollBar::UpArrow() const {
  if (horizontal) return Swap(Upright(*this).UpArrow());
  // Square buttons, or half the length each on a short bar so that they never overlap: 16 wide and
  // 20 high gives 10.
  int h = std::min<int>(bar.right - bar.left, (bar.bottom - bar.top) / 2);
  return {bar.left, bar.top, bar.right, bar.top + h};
}

RECT ScrollBar::DownArrow() const {
  if (horizontal) return Swap(Upright(*this).DownArrow());
  int h = std::min<int>(bar.right - bar.left, (bar.bottom - bar.top) / 2);
  return {bar.left, bar.bottom - h, bar.right, bar.bottom};
}

RECT ScrollBar::Thumb() const {
  if (horizontal) return Swap(Upright(*this).Thumb());
  int trackTop = UpArrow().bottom, trackBottom = DownArrow().top;
  int track = trackBottom - trackTop;
  // With nothing to scroll the thumb is empty, and HitTest takes the whole track for PageDown.
  // Past this line range is above 0, so it can divide.
  if (total <= page || track <= 0) return {bar.left, trackTop, bar.right, trackTop};
  int size = std::clamp(static_cast<int>(static_cast<long long>(track) * page / total), kMinThumb,
                        track);
  int range = total - page;
  // With a track of 100, total 50 and page 10, the thumb is 20 long and pos 20 puts it 80 * 20 /
  // 40 = 40 below the track's top.
  int top = trackTop + static_cast<int>(static_cast<long long>(track - size) *
                                        std::clamp(pos, 0, range) / range);
  return {bar.left, top, bar.right, top + size};
}

ScrollPart ScrollBar::HitTest(POINT point) const {
  if (horizontal) return Upright(*this).HitTest(POINT{point.y, point.x});
  if (!Inside(bar, point)) return ScrollPart::None;
  if (Inside(UpArrow(), point)) return ScrollPart::LineUp;
  if (Inside(DownArrow(), point)) return ScrollPart::LineDown;
  RECT thumb = Thumb();
  if (point.y < thumb.top) return ScrollPart::PageUp;
  if (point.y >= thumb.bottom) return ScrollPart::PageDown;
  return ScrollPart::Thumb;
}

int ScrollBar::PosForThumbTop(int y) const {
  if (horizontal) return Upright(*this).PosForThumbTop(y);
  RECT thumb = Thumb();
  int trackTop = UpArrow().bottom;
  int free = (DownArrow().top - trackTop) - (thumb.bottom - thumb.top);
  int range = total - page;
  if (free <= 0 || range <= 0) return 0;
  int offset = std::clamp(y - trackTop, 0, free);
  // Half of free rounds to the nearest position: free 80, range 40 and offset 41 give 1680 / 80 =
  // 21, not 20.
  return static_cast<int>((static_cast<long long>(offset) * range + free / 2) / free);
}

namespace {

// A solid triangle in the middle of an arrow button, pointing up or down
// (sideways: left or right).
void DrawArrowHead(gdi::Canvas& canvas, const RECT& button, bool up, bool sideways) {
  const int cx = (button.left + button.right) / 2;
  const int cy = (button.top + button.bottom) / 2;
  constexpr int kHalf = 3;
  // From the tip to the base, each line one pixel longer at both ends.
  for (int i = 0; i < kHalf; ++i) {
    if (sideways) {
      const int x = up ? cx - 1 + i : cx + 1 - i;
      canvas.FillRect(RECT{x, cy - i, x + 1, cy + i + 1}, gdi::look::kButtonText);
    } else {
      const int y = up ? cy - 1 + i : cy + 1 - i;
      canvas.HLine(cx - i, cx + i + 1, y, gdi::look::kButtonText);
    }
  }
}

}  // namespace

void ScrollBar::Draw(gdi::Canvas& canvas) const {
  canvas.FillRect(bar, gdi::look::kScrollTrack);
  for (bool up : {true, false}) {
    RECT button = up ? UpArrow() : DownArrow();
    canvas.FillRect(button, gdi::look::kButtonFace);
    canvas.DrawEdge(button, gdi::Edge::RaisedThin);
    DrawArrowHead(canvas, button, up, horizontal);
  }
  RECT thumb = Thumb();
  if (thumb.bottom > thumb.top) {
    canvas.FillRect(thumb, gdi::look::kButtonFace);
    canvas.DrawEdge(thumb, gdi::Edge::RaisedThin);
  }
}

}  // namespace tivvel::controls
