// Provisional until the window system's PostMessageW lands; weak so that theirs wins.
#include "windows.h"

__attribute__((weak)) BOOL PostMessageW(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
