// Windows, messages, dialogs, menus, accelerators, message boxes, resources.
#pragma once
#include "wintypes.h"

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
// In Win32 a dialog procedure returns whether it handled the message, not the message's result. A
// result for the sender goes into DWL_MSGRESULT before TRUE is returned.
typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

// ---- messages --------------------------------------------------------------
#define WM_NULL             0x0000
#define WM_CREATE           0x0001
#define WM_DESTROY          0x0002
#define WM_MOVE             0x0003
#define WM_SIZE             0x0005
#define WM_ACTIVATE         0x0006
#define WM_SETFOCUS         0x0007
#define WM_KILLFOCUS        0x0008
#define WM_ENABLE           0x000A
#define WM_SETREDRAW        0x000B
#define WM_SETTEXT          0x000C
#define WM_GETTEXT          0x000D
#define WM_GETTEXTLENGTH    0x000E
#define WM_PAINT            0x000F
#define WM_CLOSE            0x0010
// Not meant for a window procedure: it makes GetMessageW return 0, which ends the message loop.
// PostQuitMessage is the way to ask for it.
#define WM_QUIT             0x0012
#define WM_ERASEBKGND       0x0014
#define WM_SHOWWINDOW       0x0018
#define WM_SETTINGCHANGE    0x001A
#define WM_CANCELMODE       0x001F
#define WM_SETFONT          0x0030
#define WM_GETFONT          0x0031
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_NOTIFY           0x004E
#define WM_HELP             0x0053
#define WM_NCCREATE         0x0081
// The last message a window gets, after WM_DESTROY and after its children are gone. State attached
// to the window is best freed here, since messages can still arrive between the two.
#define WM_NCDESTROY        0x0082
#define WM_NCPAINT          0x0085
#define WM_GETDLGCODE       0x0087
#define WM_KEYDOWN          0x0100
#define WM_KEYUP            0x0101
#define WM_CHAR             0x0102
#define WM_SYSKEYDOWN       0x0104
#define WM_SYSKEYUP         0x0105
#define WM_SYSCHAR          0x0106
#define WM_INITDIALOG       0x0110
#define WM_COMMAND          0x0111
#define WM_SYSCOMMAND       0x0112
#define WM_TIMER            0x0113
#define WM_HSCROLL          0x0114
#define WM_VSCROLL          0x0115
#define WM_INITMENUPOPUP    0x0117
#define WM_MENUSELECT       0x011F
#define WM_ENTERIDLE        0x0121
#define WM_MOUSEMOVE        0x0200
#define WM_LBUTTONDOWN      0x0201
#define WM_LBUTTONUP        0x0202
#define WM_LBUTTONDBLCLK    0x0203
#define WM_MOUSEWHEEL       0x020A
#define WM_CAPTURECHANGED   0x0215
// Numbers from here up to WM_APP belong to the receiving window's class, so the same value can
// mean different things to different windows.
#define WM_USER             0x0400
#define WM_APP              0x8000

#define WA_INACTIVE    0
#define WA_ACTIVE      1
#define WA_CLICKACTIVE 2

#define MK_LBUTTON 0x0001
#define MK_SHIFT   0x0004
#define MK_CONTROL 0x0008

// ---- window classes and windows --------------------------------------------
#define CS_VREDRAW  0x0001
#define CS_HREDRAW  0x0002
#define CS_DBLCLKS  0x0008
#define CS_PARENTDC 0x0080
#define CS_NOCLOSE  0x0200

typedef struct tagWNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
} WNDCLASSW, WNDCLASS;

typedef struct tagCREATESTRUCTW {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  // These four run in the opposite order to the arguments of CreateWindowExW, so a positional
  // initializer has to give height, width, y, x.
  int cy, cx, y, x;
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
} CREATESTRUCTW, CREATESTRUCT, *LPCREATESTRUCT;

typedef struct tagMSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
} MSG, *LPMSG;

// The smallest 32-bit int, used as a mark and not as a coordinate. Check for it before calculating
// with a position or size: adding a negative offset to it overflows.
#define CW_USEDEFAULT ((int)0x80000000)

#define GWL_WNDPROC    (-4)
#define GWL_HINSTANCE  (-6)
#define GWL_HWNDPARENT (-8)
#define GWL_ID         (-12)
#define GWL_STYLE      (-16)
#define GWL_EXSTYLE    (-20)
#define GWL_USERDATA   (-21)
// Negative indices above name the window's own properties; these three name a dialog's slots. They
// are spaced for 4-byte values while SetWindowLongW carries pointer-sized ones, so pass the names
// as they are and do no arithmetic on them.
#define DWL_MSGRESULT  0
#define DWL_DLGPROC    4
#define DWL_USER       8

#define GW_HWNDFIRST 0
#define GW_HWNDLAST  1
#define GW_HWNDNEXT  2
#define GW_HWNDPREV  3
#define GW_OWNER     4
#define GW_CHILD     5

#define SW_HIDE           0
#define SW_SHOWNORMAL     1
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW           5
#define SW_MINIMIZE       6
#define SW_SHOWNA         8
#define SW_RESTORE        9

// The first bits switch parts of the call off: without SWP_NOSIZE or SWP_NOMOVE the size and
// position arguments are applied, even zeros. To renew just the frame, pass 0x01 | 0x02 | 0x04 |
// 0x20 = 0x27.
#define SWP_NOSIZE         0x0001
#define SWP_NOMOVE         0x0002
#define SWP_NOZORDER       0x0004
#define SWP_NOREDRAW       0x0008
#define SWP_NOACTIVATE     0x0010
#define SWP_FRAMECHANGED   0x0020
#define SWP_SHOWWINDOW     0x0040
#define SWP_HIDEWINDOW     0x0080
#define SWP_NOOWNERZORDER  0x0200

// Places in the stacking order rather than windows, meant for SetWindowPos's insertAfter. HWND_TOP
// is the same value as a null handle, so a failed lookup passed there silently means "to the top".
#define HWND_TOP       ((HWND)0)
#define HWND_BOTTOM    ((HWND)1)
#define HWND_TOPMOST   ((HWND)-1)
#define HWND_NOTOPMOST ((HWND)-2)

typedef WORD ATOM;

ATOM RegisterClassW(const WNDCLASSW* wc);
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
// The window procedure runs before this returns, for WM_NCCREATE and WM_CREATE, so it cannot rely
// on a variable the caller assigns from the result. param reaches it as lpCreateParams. For a
// child window menuOrId holds the control id cast to HMENU.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style,
                     int x, int y, int width, int height, HWND parent, HMENU menuOrId,
                     HINSTANCE instance, LPVOID param);
#define CreateWindowW(c, n, s, x, y, w, h, p, m, i, a) CreateWindowExW(0, c, n, s, x, y, w, h, p, m, i, a)
// These aliases are plain text replacement, so a method or variable with such a name is renamed
// too. Its declaration and its uses must all see this header, or they end up with different names.
#define RegisterClass RegisterClassW
#define CreateWindowEx CreateWindowExW
#define CreateWindow CreateWindowW
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL ShowWindow(HWND hwnd, int cmdShow);
BOOL UpdateWindow(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
// The result tells the earlier state, not success: nonzero when the window was disabled before the
// call.
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
// A child's position is relative to its parent's client area, and the last numbers are a width and
// a height. A rectangle from GetWindowRect is in screen coordinates and has to be converted, and
// its right and bottom turned into sizes, before it is used here.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL GetWindowRect(HWND hwnd, LPRECT rect);   // screen coordinates
BOOL GetClientRect(HWND hwnd, LPRECT rect);   // left and top are 0
BOOL ClientToScreen(HWND hwnd, LPPOINT point);
BOOL ScreenToClient(HWND hwnd, LPPOINT point);
HWND WindowFromPoint(POINT screenPoint);
HWND GetParent(HWND hwnd);
HWND GetWindow(HWND hwnd, UINT relation);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND hwnd);
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName);
#define FindWindow FindWindowW
int GetClassNameW(HWND hwnd, LPWSTR buffer, int count);

// SetWindowLongW carries pointer-sized values: on the device LONG was pointer
// sized, here a window procedure does not fit in 32 bits.
LONG_PTR SetWindowLongW(HWND hwnd, int index, LONG_PTR value);
// Keep the result in a LONG_PTR; storing a window procedure or a GWL_USERDATA pointer in a LONG
// cuts off its upper half.
LONG_PTR GetWindowLongW(HWND hwnd, int index);
#define SetWindowLong SetWindowLongW
#define GetWindowLong GetWindowLongW
// For a replaced window procedure: keep the value SetWindowLongW returned for GWL_WNDPROC and pass
// on through this whatever the new procedure does not handle. Without that the control loses its
// built-in behaviour.
LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
#define CallWindowProc CallWindowProcW

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text);
int GetWindowTextW(HWND hwnd, LPWSTR buffer, int count);
// Counts units without the terminator, while GetWindowTextW's count includes it. A text of 5 units
// needs a buffer and a count of 6.
int GetWindowTextLengthW(HWND hwnd);
#define SetWindowText SetWindowTextW
#define GetWindowText GetWindowTextW

// ---- rectangles ----------------------------------------------------------------
BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(LPRECT rect);
BOOL CopyRect(LPRECT dst, const RECT* src);
BOOL OffsetRect(LPRECT rect, int dx, int dy);
// Moves every edge outward, so the size changes by twice the amount: a width of 10 with dx 3
// becomes 16. Negative values shrink the rectangle.
BOOL InflateRect(LPRECT rect, int dx, int dy);
BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b);   // FALSE (and empty) when they do not meet
BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b);
BOOL IsRectEmpty(const RECT* rect);
BOOL EqualRect(const RECT* a, const RECT* b);
BOOL PtInRect(const RECT* rect, POINT point);   // left and top inside, right and bottom outside

// ---- focus, activation, capture --------------------------------------------
HWND SetFocus(HWND hwnd);
HWND GetFocus(void);
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow(void);
HWND GetForegroundWindow(void);
// A handle with its lowest bit set brings forward the window's topmost owned
// window (an open dialog or message box) instead of the window itself.
BOOL SetForegroundWindow(HWND hwnd);
HWND SetCapture(HWND hwnd);
// The loser of the capture gets WM_CAPTURECHANGED, also when another window takes it away. Ending
// a drag there covers both cases.
BOOL ReleaseCapture(void);
HWND GetCapture(void);
// Gives the key's state as of the last message taken from the queue, which suits handling of that
// message; GetAsyncKeyState asks for the state now. A held key sets the top bit, so the SHORT is
// negative; the lowest bit is the toggle state.
SHORT GetKeyState(int virtualKey);
SHORT GetAsyncKeyState(int virtualKey);

// ---- messages --------------------------------------------------------------
LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Returns before the message is handled, so a pointer in lParam must not refer to the caller's
// local variables. SendMessageW waits for the handler and has no such limit.
BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
#define SendMessage SendMessageW
#define PostMessage PostMessageW
// In Win32 the result has three cases despite its type: positive for a message, 0 for WM_QUIT and
// -1 for an error. Looping while it is > 0 stops on both of the last two.
BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax);
#define PM_NOREMOVE 0x0000
#define PM_REMOVE   0x0001
// Which kinds of message PeekMessageW looks at (none given: every kind).
// Sent messages are handled only when PM_QS_SENDMESSAGE is given or no kind is.
#define QS_KEY         0x0001
#define QS_MOUSEMOVE   0x0002
#define QS_MOUSEBUTTON 0x0004
#define QS_POSTMESSAGE 0x0008
#define QS_TIMER       0x0010
#define QS_PAINT       0x0020
#define QS_SENDMESSAGE 0x0040
#define QS_HOTKEY      0x0080
#define QS_MOUSE       (QS_MOUSEMOVE | QS_MOUSEBUTTON)
#define QS_INPUT       (QS_MOUSE | QS_KEY)
// The kinds are moved to the upper 16 bits so that they can be combined with PM_REMOVE: QS_INPUT
// is 2 | 4 | 1 = 7, which gives 0x00070000, or 0x00070001 with removal.
#define PM_QS_INPUT       (QS_INPUT << 16)
#define PM_QS_POSTMESSAGE ((QS_POSTMESSAGE | QS_HOTKEY | QS_TIMER) << 16)
#define PM_QS_PAINT       (QS_PAINT << 16)
#define PM_QS_SENDMESSAGE (QS_SENDMESSAGE << 16)
BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
#define GetMessage GetMessageW
#define PeekMessage PeekMessageW
// Posts the WM_CHAR that belongs to a key press and leaves msg unchanged. Call it after
// TranslateAcceleratorW and IsDialogMessageW have declined the message, or a shortcut also types
// its character.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageW(const MSG* msg);
#define DispatchMessage DispatchMessageW
void PostQuitMessage(int exitCode);
// In Win32 this waits for new input and is not woken by messages an earlier PeekMessageW already
// saw and left in the queue. Empty the queue before calling it.
BOOL WaitMessage(void);
LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
#define DefWindowProc DefWindowProcW
DWORD GetMessageTime(void);
DWORD GetMessagePos(void);

// Using the same window and id again restarts the existing timer instead of adding one. With no
// window the id is not used, and the returned value is the one KillTimer needs.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
// A WM_TIMER already in the queue is not taken back, so a handler may still run once after this
// and should cope with that.
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// ---- painting ----------------------------------------------------------------
typedef struct tagPAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
} PAINTSTRUCT, *LPPAINTSTRUCT;
// A null rect means the whole client area. The call just marks the area; painting happens later
// through WM_PAINT, so several calls in a row merge into one repaint.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase);
// Also clears the update area. A WM_PAINT handler that calls neither this nor ValidateRect keeps
// getting the message. Each call needs its EndPaint, even when nothing is drawn.
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);

// ---- keyboard accelerators -------------------------------------------------
typedef struct tagACCEL {
  // Combines the F... flags: Ctrl+S is FVIRTKEY | FCONTROL = 0x09 with key 0x53. With padding this
  // struct takes 6 bytes, while an entry of an accelerator resource takes 8, so resource data
  // cannot be read as an array of it.
  BYTE fVirt;
  WORD key;
  WORD cmd;
} ACCEL, *LPACCEL;
HACCEL LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name);
HACCEL CreateAcceleratorTableW(const ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
// Nonzero means the key was turned into a command and already handled; the loop must then skip
// TranslateMessage and DispatchMessageW, or the key acts twice.
int TranslateAcceleratorW(HWND hwnd, HACCEL table, LPMSG msg);
#define LoadAccelerators LoadAcceleratorsW
#define TranslateAccelerator TranslateAcceleratorW

// ---- resources -------------------------------------------------------------
#define MAKEINTRESOURCEW(i) ((LPWSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEW
// True when everything above the low 16 bits is zero, meaning a number and not a string to read.
// Test this before dereferencing a resource name; a null pointer passes as number 0.
#define IS_INTRESOURCE(p) ((((ULONG_PTR)(p)) >> 16) == 0)
#define RT_CURSOR       MAKEINTRESOURCE(1)
#define RT_BITMAP       MAKEINTRESOURCE(2)
#define RT_ICON         MAKEINTRESOURCE(3)
#define RT_MENU         MAKEINTRESOURCE(4)
#define RT_DIALOG       MAKEINTRESOURCE(5)
#define RT_STRING       MAKEINTRESOURCE(6)
#define RT_FONTDIR      MAKEINTRESOURCE(7)
#define RT_FONT         MAKEINTRESOURCE(8)
#define RT_ACCELERATOR  MAKEINTRESOURCE(9)
#define RT_RCDATA       MAKEINTRESOURCE(10)
// The group types are directories listing images in several sizes, and each image is a resource of
// its own type. Their numbers are 11 higher: cursor 1 and 12, icon 3 and 14.
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON   MAKEINTRESOURCE(14)
#define RT_VERSION      MAKEINTRESOURCE(16)

// The first step of reading raw data: pass the result to LoadResource, and that result to
// LockResource for the pointer. SizeofResource takes this handle too, not the loaded one. Note
// that the name comes before the type.
HRSRC FindResourceW(HINSTANCE instance, LPCWSTR name, LPCWSTR type);
HGLOBAL LoadResource(HINSTANCE instance, HRSRC resource);
LPVOID LockResource(HGLOBAL loaded);
DWORD SizeofResource(HINSTANCE instance, HRSRC resource);
#define FindResource FindResourceW
// Copies at most count - 1 units and a terminator; returns the units copied
// (0 when the string does not exist). count 0 gives a read-only pointer to
// the resource text in *buffer and returns its length.
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int count);
#define LoadString LoadStringW
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name);
BOOL DestroyIcon(HICON icon);
#define LoadIcon LoadIconW
#define LoadBitmap LoadBitmapW

// ---- cursors -------------------------------------------------------------------
// The device has no pointer: its one cursor is the wait cursor, a busy wheel
// in the middle of the screen. LoadCursorW gives the system's cursors
// (instance null: IDC_WAIT, IDC_ARROW), null for any other. SetCursor shows
// the wheel from the call on while the wait cursor is set, drawn at once, so
// that it shows while the thread then works without looking at its queue;
// any other cursor (null included) hides it. It returns the previous cursor.
// GetCursor answers on any thread.
#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define IDC_WAIT  MAKEINTRESOURCEW(32514)
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor(void);
#define LoadCursor LoadCursorW

// ---- menus -------------------------------------------------------------------
HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name);
#define LoadMenu LoadMenuW
HMENU GetSubMenu(HMENU menu, int position);
// Takes the submenus along, so a popup obtained with GetSubMenu is released through the menu it
// came from and must not be used afterwards.
BOOL DestroyMenu(HMENU menu);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);
int GetMenuStringW(HMENU menu, UINT item, LPWSTR buffer, int count, UINT flags);
HMENU CreatePopupMenu(void);
// With MF_POPUP, idOrSubmenu is an HMENU cast to an integer, and that submenu then belongs to this
// menu; do not destroy it separately.
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrSubmenu, LPCWSTR text);

#define TPM_LEFTALIGN    0x0000
#define TPM_CENTERALIGN  0x0004
#define TPM_RIGHTALIGN   0x0008
#define TPM_TOPALIGN     0x0000
#define TPM_VCENTERALIGN 0x0010
#define TPM_BOTTOMALIGN  0x0020
#define TPM_NONOTIFY     0x0080
// The chosen id comes back in the BOOL, and 0 means that nothing was chosen. Compare the result
// with ids, not with TRUE, and give no item the id 0.
#define TPM_RETURNCMD    0x0100
typedef struct tagTPMPARAMS {
  UINT cbSize;
  RECT rcExclude;
} TPMPARAMS, *LPTPMPARAMS;
// Runs a nested loop until an item is chosen or the menu is dismissed; the
// chosen id is posted to the owner as WM_COMMAND (or returned with
// TPM_RETURNCMD).
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS params);

// ---- dialogs -----------------------------------------------------------------
#pragma pack(push, 2)
typedef struct {
  // The packing of 2 makes both structs 18 bytes, as in the resource data; default alignment would
  // round them to 20 and shift all that follows. In the template each item starts on a 4-byte
  // boundary, so a reader rounds its offset up before each one.
  DWORD style;
  DWORD dwExtendedStyle;
  WORD cdit;
  // Positions and sizes here and in the items are in dialog units, not pixels; MapDialogRect
  // converts them.
  short x;
  short y;
  short cx;
  short cy;
} DLGTEMPLATE;
typedef struct {
  DWORD style;
  DWORD dwExtendedStyle;
  short x;
  short y;
  short cx;
  short cy;
  WORD id;
} DLGITEMTEMPLATE;
#pragma pack(pop)
typedef const DLGTEMPLATE* LPCDLGTEMPLATEW;
typedef LPCDLGTEMPLATEW LPCDLGTEMPLATE;

#define DM_GETDEFID (WM_USER + 0)
// As WM_USER + 1 this is the same number as DB_CEOID_CREATED in windbase.h. Which one is meant
// depends on the window that receives it, so a dialog cannot tell them apart by number.
#define DM_SETDEFID (WM_USER + 1)
// Found in the high word of DM_GETDEFID's result when there is a default button, with its id in
// the low word. Check the high word first, since the low word alone cannot show that there is
// none.
#define DC_HASDEFID 0x534B

#define DLGC_WANTARROWS      0x0001
#define DLGC_WANTTAB         0x0002
#define DLGC_WANTALLKEYS     0x0004
#define DLGC_WANTMESSAGE     0x0004
#define DLGC_HASSETSEL       0x0008
#define DLGC_DEFPUSHBUTTON   0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON     0x0040
#define DLGC_WANTCHARS       0x0080
#define DLGC_STATIC          0x0100
#define DLGC_BUTTON          0x2000

// Returns when the dialog procedure calls EndDialog, with the value given there. -1 reports that
// the dialog could not be created, so avoid it as a result of your own.
INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND owner,
                                DLGPROC proc, LPARAM initParam);
INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC proc,
                        LPARAM initParam);
#define DialogBoxIndirectParam DialogBoxIndirectParamW
#define DialogBoxParam DialogBoxParamW
// Returns at once, leaving the dialog open. The caller's message loop must offer messages to
// IsDialogMessageW for Tab, Enter and Esc to work, and the dialog is closed with DestroyWindow,
// not EndDialog.
HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND owner,
                                DLGPROC proc, LPARAM initParam);
// Marks the dialog as finished and returns to the caller; the window goes away after the dialog
// procedure returns, so code after this call still runs.
BOOL EndDialog(HWND dialog, INT_PTR result);
BOOL IsDialogMessageW(HWND dialog, LPMSG msg);
#define IsDialogMessage IsDialogMessageW
UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int count);
BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
#define GetDlgItemText GetDlgItemTextW
#define SetDlgItemText SetDlgItemTextW
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
// Scales by the dialog font: horizontal values times the base width / 4, vertical ones times the
// base height / 8. With a base of 8 by 16, a size of 40 by 14 units becomes 80 by 28 pixels.
BOOL MapDialogRect(HWND dialog, LPRECT rect);
LONG GetDialogBaseUnits(void);

// ---- message boxes -----------------------------------------------------------
#define MB_OK               0x00000000L
#define MB_OKCANCEL         0x00000001L
#define MB_YESNOCANCEL      0x00000003L
#define MB_YESNO            0x00000004L
#define MB_RETRYCANCEL      0x00000005L
// The button sets are numbers, so mask before comparing: MB_YESNOCANCEL (3) contains the bit of
// MB_OKCANCEL (1). The icons work alike in the next four bits, where MB_ICONEXCLAMATION is 0x30,
// both MB_ICONHAND and MB_ICONQUESTION.
#define MB_TYPEMASK         0x0000000FL
#define MB_ICONHAND         0x00000010L
#define MB_ICONQUESTION     0x00000020L
#define MB_ICONEXCLAMATION  0x00000030L
#define MB_ICONASTERISK     0x00000040L
#define MB_ICONWARNING      MB_ICONEXCLAMATION
#define MB_ICONERROR        MB_ICONHAND
#define MB_ICONINFORMATION  MB_ICONASTERISK
#define MB_DEFBUTTON1       0x00000000L
#define MB_DEFBUTTON2       0x00000100L
#define MB_APPLMODAL        0x00000000L
#define MB_SETFOREGROUND    0x00010000L
#define MB_TOPMOST          0x00040000L
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
#define MessageBox MessageBoxW

// ---- list box ------------------------------------------------------------------
#define LB_OKAY             0
#define LB_ERR              (-1)
#define LB_ERRSPACE         (-2)
// Notification codes arrive in HIWORD(wParam), which is unsigned: -2 shows up there as 0xFFFE
// (65534). Cast it to short before comparing with this.
#define LBN_ERRSPACE        (-2)
#define LBN_SELCHANGE       1
#define LBN_DBLCLK          2
#define LBN_SELCANCEL       3
#define LBN_SETFOCUS        4
#define LBN_KILLFOCUS       5
#define LB_ADDSTRING        0x0180
#define LB_INSERTSTRING     0x0181
// The items after the deleted one move down by one index. When removing several, go from the
// highest index to the lowest, or the remaining indices point at the wrong items.
#define LB_DELETESTRING     0x0182
#define LB_RESETCONTENT     0x0184
// The arguments are the reverse of what one might expect: wParam is the new state and lParam the
// index, with -1 for all items. It is for multiple-selection lists; LB_SETCURSEL serves
// single-selection ones.
#define LB_SETSEL           0x0185
#define LB_SETCURSEL        0x0186
#define LB_GETSEL           0x0187
#define LB_GETCURSEL        0x0188
// Takes no buffer size and writes a terminator, so ask LB_GETTEXTLEN first and provide that many
// units plus one.
#define LB_GETTEXT          0x0189
#define LB_GETTEXTLEN       0x018A
#define LB_GETCOUNT         0x018B
#define LB_SELECTSTRING     0x018C
#define LB_GETTOPINDEX      0x018E
// Matches the beginning of an item, whereas LB_FINDSTRINGEXACT needs the whole text. The search
// starts after the index in wParam and wraps round; -1 searches from the top.
#define LB_FINDSTRING       0x018F
#define LB_SETTOPINDEX      0x0197
#define LB_GETITEMRECT      0x0198
#define LB_GETITEMDATA      0x0199
#define LB_SETITEMDATA      0x019A
#define LB_SETCARETINDEX    0x019E
#define LB_GETCARETINDEX    0x019F
#define LB_SETITEMHEIGHT    0x01A0
#define LB_GETITEMHEIGHT    0x01A1
#define LB_FINDSTRINGEXACT  0x01A2

// ---- scroll bar ------------------------------------------------------------------
// WM_VSCROLL / WM_HSCROLL: LOWORD(wParam) one of these, HIWORD the position for
// the thumb codes, lParam the scroll bar control.
#define SB_LINEUP           0
#define SB_LINELEFT         0
#define SB_LINEDOWN         1
#define SB_LINERIGHT        1
#define SB_PAGEUP           2
#define SB_PAGELEFT         2
#define SB_PAGEDOWN         3
#define SB_PAGERIGHT        3
#define SB_THUMBPOSITION    4
// Sent repeatedly while the thumb is dragged, with a position of just 16 bits in the message. For
// larger ranges read nTrackPos through SBM_GETSCROLLINFO with SIF_TRACKPOS.
#define SB_THUMBTRACK       5
#define SB_TOP              6
#define SB_BOTTOM           7
#define SB_ENDSCROLL        8
#define SIF_RANGE           0x0001
#define SIF_PAGE            0x0002
#define SIF_POS             0x0004
#define SIF_TRACKPOS        0x0010
#define SIF_ALL             (SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS)
typedef struct tagSCROLLINFO {
  UINT cbSize;
  UINT fMask;
  int nMin;
  int nMax;
  // The page counts against the range: the highest position is nMax - nPage + 1. With a range of 0
  // to 99 and a page of 10 that is 90, which shows items 90 to 99.
  UINT nPage;
  int nPos;
  int nTrackPos;
} SCROLLINFO, *LPSCROLLINFO;
typedef const SCROLLINFO* LPCSCROLLINFO;
#define SBM_SETSCROLLINFO   0x00E9   // wParam: redraw; lParam: the SCROLLINFO; returns the position
#define SBM_GETSCROLLINFO   0x00EA   // lParam: the SCROLLINFO, fMask says what to fill

// ---- edit ----------------------------------------------------------------------
#define EN_SETFOCUS         0x0100
#define EN_KILLFOCUS        0x0200
#define EN_CHANGE           0x0300
#define EN_UPDATE           0x0400
#define EN_MAXTEXT          0x0501
#define EM_GETSEL           0x00B0
// The end is exclusive, so 2 and 5 select three characters. 0 and -1 select everything.
#define EM_SETSEL           0x00B1
#define EM_SCROLLCARET      0x00B7
#define EM_GETMODIFY        0x00B8
#define EM_SETMODIFY        0x00B9
#define EM_GETLINECOUNT     0x00BA
#define EM_LINEINDEX        0x00BB
// Takes a character index, not a line number; get one for the wanted line from EM_LINEINDEX.
// Passing the line number itself measures whichever line holds that character.
#define EM_LINELENGTH       0x00C1
#define EM_REPLACESEL       0x00C2
// Before sending, the buffer's first WORD must hold its size in units. The copied line has no
// terminator, so add one at the returned length and leave room for it.
#define EM_GETLINE          0x00C4
// Limits what the user can type or paste; text set by the program through WM_SETTEXT may be
// longer.
#define EM_LIMITTEXT        0x00C5
#define EM_SETLIMITTEXT     EM_LIMITTEXT
#define EM_LINEFROMCHAR     0x00C9
#define EM_GETFIRSTVISIBLELINE 0x00CE
#define EM_SETREADONLY      0x00CF
#define EM_GETLIMITTEXT     0x00D5

// ---- buttons and statics -------------------------------------------------------
#define BN_CLICKED          0
#define BM_GETCHECK         0x00F0
#define BM_SETCHECK         0x00F1
#define BM_GETSTATE         0x00F2
#define BM_SETSTATE         0x00F3
#define BM_SETSTYLE         0x00F4
#define BM_CLICK            0x00F5
#define BST_UNCHECKED       0x0000
#define BST_CHECKED         0x0001
#define BST_PUSHED          0x0004
#define BST_FOCUS           0x0008

// ---- shell -----------------------------------------------------------------------
#define SPI_SETSIPINFO      224
#define SPI_GETSIPINFO      225
