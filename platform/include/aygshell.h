// The handheld's shell: menu bar, full-screen dialogs, input panel, gestures.
#pragma once
#include "winuser.h"
#include "commctrl.h"

#define SETTINGCHANGE_RESET 0x3002

#define SHCMBF_EMPTYBAR      0x0001
#define SHCMBF_HIDDEN        0x0002
#define SHCMBF_HIDESIPBUTTON 0x0004
#define SHCMBF_COLORBK       0x0008
#define SHCMBF_HMENU         0x0010
// cbSize is the device's (36); fields are read by name.
typedef struct tagSHMENUBARINFO {
  DWORD cbSize;
  HWND hwndParent;
  DWORD dwFlags;
  UINT nToolBarId;
  HINSTANCE hInstRes;
  int nBmpId;
  int cBmpImages;
  HWND hwndMB;
  COLORREF clrBk;
} SHMENUBARINFO, *PSHMENUBARINFO;
// Builds the menu bar from the menu bar resource nToolBarId of hInstRes
// (raw data: menu id, button count, then seven words per button), the image
// strip nBmpId (16 x 16 images side by side) and the strings it names, and
// shows it along the bottom of the screen, owned by hwndParent, which gets
// the buttons' commands as WM_COMMAND. The bar answers TB_BUTTONCOUNT,
// TB_GETBUTTON, TB_GETITEMRECT, TB_SETTOOLTIPS (the strings are copied) and
// TB_GETTOOLTIPTEXT; DestroyWindow removes it. FALSE, with hwndMB null, for
// a missing window, a missing or malformed resource (or a menu, submenu,
// string or image strip it names that cannot be loaded) and SHCMBF_HMENU,
// which the device does not offer.
BOOL SHCreateMenuBar(SHMENUBARINFO* info);

typedef struct {
  DWORD cbSize;   // the device's 12
  HWND hwndLastFocus;
  UINT fSipUp : 1;
  UINT fSipOnDeactivation : 1;
  UINT fActive : 1;
  UINT fReserved : 29;
} SHACTIVATEINFO, *PSHACTIVATEINFO;
// For WM_ACTIVATE: on deactivation info keeps the focus window (when it is
// inside hwnd) and the input panel's state; on activation the focus goes
// back to that window if it still exists inside hwnd, and the panel is
// restored. fActive follows. FALSE without info.
BOOL SHHandleWMActivate(HWND hwnd, WPARAM wParam, LPARAM lParam, SHACTIVATEINFO* info, DWORD flags);
// For WM_SETTINGCHANGE: keeps the input panel as it is; TRUE.
BOOL SHHandleWMSettingChange(HWND hwnd, WPARAM wParam, LPARAM lParam, SHACTIVATEINFO* info);

#define SHIDIM_FLAGS              0x0001
#define SHIDIF_DONEBUTTON         0x0001
#define SHIDIF_SIZEDLG            0x0002
#define SHIDIF_SIZEDLGFULLSCREEN  0x0004
#define SHIDIF_SIPDOWN            0x0008
#define SHIDIF_FULLSCREENNOMENUBAR 0x0010
#define SHIDIF_EMPTYMENU          0x0020
typedef struct tagSHINITDLGINFO {
  DWORD dwMask;
  HWND hDlg;
  DWORD dwFlags;
} SHINITDLGINFO, *PSHINITDLGINFO;
// With SHIDIM_FLAGS: SHIDIF_DONEBUTTON gives the dialog the taskbar's ok
// button (WM_COMMAND IDOK); SHIDIF_SIZEDLG, SHIDIF_SIZEDLGFULLSCREEN and
// SHIDIF_FULLSCREENNOMENUBAR size it to the screen below the taskbar (above
// a menu bar of its own when one is shown); SHIDIF_SIPDOWN lowers the input
// panel. The shell remembers what the dialog asked until it is destroyed.
BOOL SHInitDialog(SHINITDLGINFO* info);

#define SIP_UP          0
#define SIP_DOWN        1
#define SIP_FORCEDOWN   2
#define SIP_UNCHANGED   3
#define SIP_INPUTDIALOG 4
// SIP_UP and SIP_INPUTDIALOG raise the input panel, SIP_DOWN and
// SIP_FORCEDOWN lower it, SIP_UNCHANGED leaves it; FALSE for another state.
BOOL SHSipPreference(HWND hwnd, int state);

#define SHRG_RETURNCMD    0x00000001
#define SHRG_NOTIFYPARENT 0x00000002
#define SHRG_LONGDELAY    0x00000008
#define SHRG_NOANIMATION  0x00000010
#define GN_CONTEXTMENU    1000
typedef struct tagSHRGI {
  DWORD cbSize;   // the device's 20
  HWND hwndClient;
  POINT ptDown;   // client coordinates of hwndClient
  DWORD dwFlags;
} SHRGINFO, *PSHRGINFO;
// What SHRG_NOTIFYPARENT sends the parent of hwndClient with WM_NOTIFY.
typedef struct tagNMRGINFO {
  NMHDR hdr;          // hwndFrom hwndClient, idFrom its id, code GN_CONTEXTMENU
  POINT ptAction;     // screen coordinates
  DWORD dwItemSpec;
} NMRGINFO, *PNMRGINFO;
// Waits while the stylus stays down near ptDown: GN_CONTEXTMENU once it has
// been held for about half a second, 0 when it is lifted or moved away first
// (and at once when the stylus is not down). Other windows' messages are
// handled meanwhile; the stylus's own input stays queued for its window.
// A ring of dots grows around the point while it waits (not with
// SHRG_NOANIMATION); SHRG_LONGDELAY waits three quarters of a second. With
// SHRG_NOTIFYPARENT the parent is also sent WM_NOTIFY with an NMRGINFO.
DWORD SHRecognizeGesture(SHRGINFO* info);
