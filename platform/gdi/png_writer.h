// Saving the screen: a surface, or a rectangle of it, as an 8-bit RGB PNG.
#pragma once
#include <windows.h>

#include <string>

#include "gdi/surface.h"

namespace tivvel::gdi {

// Writes the part `area` of surface (cut to the surface) to path, replacing
// the file. False when the area is empty or the file cannot be written
// (the file is then removed, never left half written under its name).
bool WritePng(const Surface& surface, const RECT& area, const std::string& path);
bool WritePng(const Surface& surface, const std::string& path);

}  // namespace tivvel::gdi
