// The dialog font and dialog units. A dialog template names its font by
// face and point size; every face maps to the device's sans-serif (font.h)
// at the screen's 96 dpi, so "System" 8 pt is 11 pixels.
//
// Base units come from the font: x is the average advance of "A".."Z" and
// "a".."z" (rounded), y is the font's height; a dialog unit is a quarter of
// the x base unit across and an eighth of the y base unit down.
#pragma once
#include <windows.h>

#include "gdi/font.h"

namespace tivvel::gdi {

int PointsToPixels(int points);

// The font of a template's DS_SETFONT (any face) at pointSize; nullptr only
// when no font can be loaded at all.
const Font* FontForPoints(int pointSize, Weight weight = Weight::Regular);
// "System" 8 pt: the font of dialogs, controls and message boxes.
const Font* DialogFont(Weight weight = Weight::Regular);

struct BaseUnits {
  int x = 0;
  int y = 0;
};
BaseUnits DialogBaseUnits(const Font& font);

// units * base / 4 across and units * base / 8 down, rounded to the nearest
// pixel (halves away from zero).
int DialogXToPixels(int units, BaseUnits base);
int DialogYToPixels(int units, BaseUnits base);
RECT DialogRectToPixels(const RECT& units, BaseUnits base);

}  // namespace tivvel::gdi
