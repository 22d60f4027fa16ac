// A canvas draws onto a surface through an origin and a clip rectangle.
//
// Coordinates given to a canvas are local (a window's client coordinates):
// local (0, 0) is the screen point origin(). Nothing is ever written
// outside clip() (screen coordinates) or outside the surface, whatever
// the arguments; every operation adds what it touched to the surface's
// damage. A canvas is a small value that refers to its surface, which must
// outlive it. Rectangles are half-open (right and bottom are outside).
#pragma once
#include <windows.h>

#include <cstdint>

#include "gdi/image.h"
#include "gdi/surface.h"

namespace tivvel::gdi {

enum class Edge {
  Raised,      // two pixels: a button
  Sunken,      // two pixels: an edit box, a well
  RaisedThin,  // one pixel
  SunkenThin,  // one pixel: a status bar pane
};

class Canvas {
 public:
  // The whole surface, origin at its top-left corner.
  explicit Canvas(Surface& surface);
  // origin and clip in screen coordinates.
  Canvas(Surface& surface, POINT origin, const RECT& clip);

  Surface& surface() const { return *surface_; }
  POINT origin() const { return origin_; }
  // Screen coordinates, already cut to the surface.
  RECT clip() const;
  // The clip in local coordinates.
  RECT LocalClip() const;

  // A canvas for the part `local` of this one: its origin is local's
  // top-left corner and its clip is local within this clip.
  Canvas Part(const RECT& local) const;
  // Narrows the clip to `local` (never widens it).
  void IntersectClip(const RECT& local);

  void FillRect(const RECT& r, COLORREF color);
  // One pixel inside r, all four sides.
  void FrameRect(const RECT& r, COLORREF color);
  // Pixels x0 <= x < x1 of row y; y0 <= y < y1 of column x.
  void HLine(int x0, int x1, int y, COLORREF color);
  void VLine(int x, int y0, int y1, COLORREF color);
  // From `from` up to, not including, `to` (as LineTo draws).
  void Line(POINT from, POINT to, COLORREF color);
  // Draws the edge just inside r; returns the rectangle inside the edge.
  RECT DrawEdge(const RECT& r, Edge edge);
  // Inverts every other pixel of r's outline; drawing it twice restores.
  void FocusRect(const RECT& r);

  // Blends color at the coverage (0 none .. 255 full) of a width x height
  // grey map whose rows are pitch bytes apart, top-left at local (x, y).
  void BlendCoverage(int x, int y, int width, int height, const uint8_t* coverage, int pitch,
                     COLORREF color);
  // Draws the part `source` of image (cut to the image) with its top-left
  // at local `dest`, honouring the image's alpha.
  void DrawImage(const Image& image, const RECT& source, POINT dest);
  void DrawImage(const Image& image, POINT dest);

 private:
  // A local rectangle in screen coordinates, cut to the clip.
  RECT ToScreen(const RECT& local) const;
  void Fill(const RECT& screen, uint32_t pixel);

  Surface* surface_;
  POINT origin_;
  RECT clip_;
};

}  // namespace tivvel::gdi
