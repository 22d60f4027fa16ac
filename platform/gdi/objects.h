// The drawing objects behind the API's handles: brushes, pens, fonts,
// bitmaps, icons and device contexts, for the rest of the platform.
//
// Every handle is checked on every use: an unknown, destroyed or
// wrong-kind handle gives nullptr (or nullopt), never a dereference.
// Handles are never reused. Stock objects and the system colour brushes
// are permanent: deleting them does nothing. Objects are owned by the
// registry; a pointer from it stays valid until its handle is destroyed.
#pragma once
#include <windows.h>

#include <optional>

#include "gdi/canvas.h"
#include "gdi/font.h"
#include "gdi/image.h"

namespace tivvel::gdi {

// A device context over a canvas (a copy is kept). The window system
// makes one in BeginPaint and releases it in EndPaint.
HDC CreateWindowDC(const Canvas& canvas);
// FALSE for a handle that names no device context.
BOOL ReleaseWindowDC(HDC dc);
Canvas* CanvasOf(HDC dc);

// What FillRect paints with: a brush handle, or COLOR_ index + 1 as the
// API allows; nullopt for an unknown handle and for the hollow brush.
std::optional<COLORREF> BrushColor(HBRUSH brush);

// A permanent handle for a font (the same for the same font), for
// WM_SETFONT; FontOf gives the font of such a handle or of SYSTEM_FONT.
HFONT FontHandle(const Font& font);
const Font* FontOf(HGDIOBJ font);

// Bitmaps (deleted by DeleteObject) and icons (deleted by DestroyIcon).
HBITMAP CreateBitmapObject(Image image);
const Image* BitmapOf(HBITMAP bitmap);
HICON CreateIconObject(Image image);
const Image* IconOf(HICON icon);

}  // namespace tivvel::gdi
