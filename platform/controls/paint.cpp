/*
 * Holds a window's BeginPaint/EndPaint pair for the life of an object; a null device context
 * becomes a null canvas, for which Dirty() answers an empty rectangle.
 */
#include "controls/paint.h"

#include "gdi/look.h"
#include "gdi/objects.h"

namespace tivvel::controls {

PaintScope::PaintScope(HWND hwnd) : hwnd_(hwnd) {
  HDC dc = BeginPaint(hwnd, &ps_);
  canvas_ = dc ? gdi::CanvasOf(dc) : nullptr;
}

PaintScope::~PaintScope() { EndPaint(hwnd_, &ps_); }

RECT PaintScope::Dirty() const { return canvas_ ? canvas_->LocalClip() : RECT{}; }

// A mark at the very end has nothing after it and is dropped: "A&&B&" shows as "A&B".
std::u16string WithoutMnemonics(std::u16string_view label) {
  std::u16string shown;
  shown.reserve(label.size());
  for (size_t i = 0; i < label.size(); ++i) {
    // The unit after a mark shows as it is, so "&&" shows one "&".
    if (label[i] == u'&' && ++i == label.size()) break;
    shown.push_back(label[i]);
  }
  return shown;
}

COLORREF TextColor(HWND hwnd, COLORREF enabled) {
  return IsWindowEnabled(hwnd) ? enabled : gdi::look::kGrayText;
}

}  // namespace tivvel::controls
