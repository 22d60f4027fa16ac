// Bitmaps and icons from the program's resources (through FindResourceW,
// LoadResource, LockResource and SizeofResource). LoadIconW gives the
// 32 x 32 image; the shell asks for other sizes here (16 for small icons).
#pragma once
#include <windows.h>

namespace tivvel::gdi {

// The icon group `name` as a size x size icon: the group's best image,
// resized if the group has none of that size. nullptr when the group or
// its image is missing or malformed. The caller owns it (DestroyIcon).
HICON LoadIconOfSize(HINSTANCE instance, LPCWSTR name, int size);

}  // namespace tivvel::gdi
