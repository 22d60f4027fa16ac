// Common controls: the status bar and the toolbar messages of the menu bar.
#pragma once
#include "winuser.h"

#define STATUSCLASSNAMEW u"msctls_statusbar32"
#define SB_SETPARTS          (WM_USER + 4)
#define SB_GETPARTS          (WM_USER + 6)
#define SB_GETBORDERS        (WM_USER + 7)
#define SB_GETRECT           (WM_USER + 10)
#define SB_SETTEXTW          (WM_USER + 11)
#define SB_GETTEXTLENGTHW    (WM_USER + 12)
#define SB_GETTEXTW          (WM_USER + 13)
#define SB_SETTEXT SB_SETTEXTW
#define SB_GETTEXT SB_GETTEXTW
#define SBT_NOBORDERS        0x0100
#define SBT_POPOUT           0x0200

#define TB_PRESSBUTTON       (WM_USER + 3)
#define TB_ISBUTTONPRESSED   (WM_USER + 12)
#define TB_GETBUTTON         (WM_USER + 23)
#define TB_BUTTONCOUNT       (WM_USER + 24)
#define TB_GETITEMRECT       (WM_USER + 29)
#define TB_SETTOOLTIPS       (WM_USER + 81)   // wParam: count, lParam: array of strings
// Ours: wParam the button index, lParam a buffer of 80 units; returns the length.
#define TB_GETTOOLTIPTEXT    (WM_USER + 82)

typedef struct _TBBUTTON {
  int iBitmap;
  int idCommand;
  BYTE fsState;
  BYTE fsStyle;
  BYTE bReserved[2];
  DWORD_PTR dwData;
  INT_PTR iString;
} TBBUTTON, *LPTBBUTTON;

#define NM_FIRST   0U
#define NM_CLICK   (NM_FIRST - 2)
typedef struct tagNMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
} NMHDR;
