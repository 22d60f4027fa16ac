// The little of drawing that programs reach: stock objects and colours.
#pragma once
#include "wintypes.h"

#define WHITE_BRUSH   0
#define LTGRAY_BRUSH  1
#define GRAY_BRUSH    2
#define DKGRAY_BRUSH  3
#define BLACK_BRUSH   4
#define NULL_BRUSH    5
#define WHITE_PEN     6
#define BLACK_PEN     7
#define NULL_PEN      8
#define SYSTEM_FONT   13
// Takes one of the indices above, not a handle. Stock objects belong to the system, so callers
// have no need to delete them.
HGDIOBJ GetStockObject(int object);
// The caller owns the new brush and releases it with DeleteObject once nothing draws with it;
// system colour brushes are not released this way.
HBRUSH CreateSolidBrush(COLORREF color);
BOOL DeleteObject(HGDIOBJ object);

#define COLOR_SCROLLBAR      0
#define COLOR_BACKGROUND     1
#define COLOR_ACTIVECAPTION  2
#define COLOR_WINDOW         5
#define COLOR_WINDOWTEXT     8
#define COLOR_HIGHLIGHT      13
#define COLOR_HIGHLIGHTTEXT  14
#define COLOR_BTNFACE        15
#define COLOR_BTNSHADOW      16
#define COLOR_GRAYTEXT       17
#define COLOR_BTNTEXT        18
DWORD GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
