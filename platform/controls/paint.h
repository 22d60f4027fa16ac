// What the controls draw with: a paint scope over BeginPaint/EndPaint that
// gives the canvas of the window's client area, and the small pieces of
// look that several controls share.
#pragma once
#include <string>
#include <string_view>
#include <windows.h>

#include "gdi/canvas.h"

namespace tivvel::controls {

// BeginPaint on construction, EndPaint on destruction. canvas() is the
// client area in client coordinates, clipped to what needs painting; null
// when the window system gave nothing to draw on.
class PaintScope {
 public:
  explicit PaintScope(HWND hwnd);
  ~PaintScope();
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;

  gdi::Canvas* canvas() const { return canvas_; }
  // The part of the client area to draw (client coordinates).
  RECT Dirty() const;

 private:
  HWND hwnd_;
  PAINTSTRUCT ps_{};
  gdi::Canvas* canvas_ = nullptr;
};

// A label as shown: "&&" is one "&", a lone "&" (the mnemonic mark) goes.
std::u16string WithoutMnemonics(std::u16string_view label);

// Text colour of a control, grey while it is disabled.
COLORREF TextColor(HWND hwnd, COLORREF enabled);

}  // namespace tivvel::controls
