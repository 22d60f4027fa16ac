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

RECT ScrollBar::UpArrow() const {
  int h = std::min<int>(bar.right - bar.left, (bar.bottom - bar.top) / 2);
  return {bar.left, bar.top, bar.right, bar.top + h};
}

RECT ScrollBar::DownArrow() const {
  int h = std::min<int>(bar.right - bar.left, (bar.bottom - bar.top) / 2);
  return {bar.left, bar.bottom - h, bar.right, bar.bottom};
}

RECT ScrollBar::Thumb() const {
  int trackTop = UpArrow().bottom, trackBottom = DownArrow().top;
  int track = trackBottom - trackTop;
  if (total <= page || track <= 0) return {bar.left, trackTop, bar.right, trackTop};
  int size = std::clamp(static_cast<int>(static_cast<long long>(track) * page / total), kMinThumb,
                        track);
  int range = total - page;
  int top = trackTop + static_cast<int>(static_cast<long long>(track - size) *
                                        std::clamp(pos, 0, range) / range);
  return {bar.left, top, bar.right, top + size};
}

ScrollPart ScrollBar::HitTest(POINT point) const {
  if (!Inside(bar, point)) return ScrollPart::None;
  if (Inside(UpArrow(), point)) return ScrollPart::LineUp;
  if (Inside(DownArrow(), point)) return ScrollPart::LineDown;
  RECT thumb = Thumb();
  if (point.y < thumb.top) return ScrollPart::PageUp;
  if (point.y >= thumb.bottom) return ScrollPart::PageDown;
  return ScrollPart::Thumb;
}

int ScrollBar::PosForThumbTop(int y) const {
  RECT thumb = Thumb();
  int trackTop = UpArrow().bottom;
  int free = (DownArrow().top - trackTop) - (thumb.bottom - thumb.top);
  int range = total - page;
  if (free <= 0 || range <= 0) return 0;
  int offset = std::clamp(y - trackTop, 0, free);
  return static_cast<int>((static_cast<long long>(offset) * range + free / 2) / free);
}

namespace {

// A solid triangle in the middle of an arrow button, pointing up or down.
void DrawArrowHead(gdi::Canvas& canvas, const RECT& button, bool up) {
  const int cx = (button.left + button.right) / 2;
  const int cy = (button.top + button.bottom) / 2;
  constexpr int kHalf = 3;
  for (int i = 0; i < kHalf; ++i) {
    const int y = up ? cy - 1 + i : cy + 1 - i;
    canvas.HLine(cx - i, cx + i + 1, y, gdi::look::kButtonText);
  }
}

}  // namespace

void ScrollBar::Draw(gdi::Canvas& canvas) const {
  canvas.FillRect(bar, gdi::look::kScrollTrack);
  for (bool up : {true, false}) {
    RECT button = up ? UpArrow() : DownArrow();
    canvas.FillRect(button, gdi::look::kButtonFace);
    canvas.DrawEdge(button, gdi::Edge::RaisedThin);
    DrawArrowHead(canvas, button, up);
  }
  RECT thumb = Thumb();
  if (thumb.bottom > thumb.top) {
    canvas.FillRect(thumb, gdi::look::kButtonFace);
    canvas.DrawEdge(thumb, gdi::Edge::RaisedThin);
  }
}

}  // namespace tivvel::controls
