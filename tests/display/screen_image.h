// Reading the device's screen back as a user would see it: a screenshot
// taken through the display, decoded.
#pragma once
#include <windows.h>

#include "automation/driver.h"
#include "gdi/image.h"

namespace tivvel::test {

// Starts the headless display on the driver's UI thread (once per process).
void StartHeadless(automation::Driver& d);
// The whole screen as the display last showed it, after the device went idle.
gdi::Image Screenshot(automation::Driver& d);
// The colour at (x, y) of a screenshot; kOutsideTheScreen beyond its edges.
constexpr COLORREF kOutsideTheScreen = 0xFFFFFFFFu;
COLORREF ColorAt(const gdi::Image& image, int x, int y);
// How many pixels of the part r of the image have that colour.
int CountColor(const gdi::Image& image, const RECT& r, COLORREF color);

}  // namespace tivvel::test
