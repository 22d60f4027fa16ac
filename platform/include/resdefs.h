/* Numeric constants shared by resource scripts and C++ code.
 * Only plain #defines: llvm-rc reads this file too. */
#ifndef TIVVEL_RESDEFS_H
#define TIVVEL_RESDEFS_H

/* Window styles */
#define WS_OVERLAPPED       0x00000000L
#define WS_POPUP            0x80000000L
#define WS_CHILD            0x40000000L
#define WS_VISIBLE          0x10000000L
#define WS_DISABLED         0x08000000L
#define WS_CLIPSIBLINGS     0x04000000L
#define WS_CLIPCHILDREN     0x02000000L
#define WS_BORDER           0x00800000L
#define WS_DLGFRAME         0x00400000L
/* This is WS_BORDER and WS_DLGFRAME together (0x00800000 + 0x00400000), so a test for a caption
   must compare both bits: (style & WS_CAPTION) == WS_CAPTION. A plain nonzero test also matches a
   window that has just a border. */
#define WS_CAPTION          0x00C00000L
#define WS_VSCROLL          0x00200000L
#define WS_HSCROLL          0x00100000L
#define WS_SYSMENU          0x00080000L
#define WS_THICKFRAME       0x00040000L
#define WS_GROUP            0x00020000L
#define WS_TABSTOP          0x00010000L

#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_TOPMOST       0x00000008L
#define WS_EX_TOOLWINDOW    0x00000080L
#define WS_EX_WINDOWEDGE    0x00000100L
#define WS_EX_CLIENTEDGE    0x00000200L
#define WS_EX_CONTEXTHELP   0x00000400L
#define WS_EX_NODRAG        0x40000000L
/* Extended styles are a separate set of bits: this one equals WS_POPUP and WS_EX_NODRAG equals
   WS_CHILD. Passing one in the ordinary style argument compiles without complaint and means
   something else. */
#define WS_EX_CAPTIONOKBTN  0x80000000L

/* Dialog styles */
#define DS_ABSALIGN         0x0001L
#define DS_SYSMODAL         0x0002L
#define DS_3DLOOK           0x0004L
#define DS_FIXEDSYS         0x0008L
#define DS_NOFAILCREATE     0x0010L
#define DS_LOCALEDIT        0x0020L
/* In the Win32 template format this bit says that a point size and a face name follow the dialog's
   title. Code that walks a template has to check it, or it takes the font data for the first
   control. */
#define DS_SETFONT          0x0040L
#define DS_MODALFRAME       0x0080L
#define DS_NOIDLEMSG        0x0100L
#define DS_SETFOREGROUND    0x0200L
#define DS_CONTROL          0x0400L
#define DS_CENTER           0x0800L
#define DS_CENTERMOUSE      0x1000L

/* Button styles */
#define BS_PUSHBUTTON       0x0000L
#define BS_DEFPUSHBUTTON    0x0001L
#define BS_CHECKBOX         0x0002L
#define BS_AUTOCHECKBOX     0x0003L
#define BS_RADIOBUTTON      0x0004L
#define BS_GROUPBOX         0x0007L
#define BS_AUTORADIOBUTTON  0x0009L
#define BS_OWNERDRAW        0x000BL
/* The button kinds above are numbers, not flags: BS_AUTOCHECKBOX (3) contains the bits of
   BS_DEFPUSHBUTTON (1) and BS_CHECKBOX (2). Mask first and then compare for equality; 0x50010009 &
   0x0F gives 9, an auto radio button. */
#define BS_TYPEMASK         0x000FL

/* Static styles */
#define SS_LEFT             0x0000L
#define SS_CENTER           0x0001L
#define SS_RIGHT            0x0002L
#define SS_ICON             0x0003L
#define SS_BITMAP           0x000EL
#define SS_NOPREFIX         0x0080L
#define SS_NOTIFY           0x0100L

/* Edit styles */
#define ES_LEFT             0x0000L
#define ES_CENTER           0x0001L
#define ES_RIGHT            0x0002L
#define ES_MULTILINE        0x0004L
#define ES_UPPERCASE        0x0008L
#define ES_LOWERCASE        0x0010L
#define ES_PASSWORD         0x0020L
#define ES_AUTOVSCROLL      0x0040L
#define ES_AUTOHSCROLL      0x0080L
#define ES_NOHIDESEL        0x0100L
#define ES_READONLY         0x0800L
#define ES_WANTRETURN       0x1000L
#define ES_NUMBER           0x2000L

/* List box styles */
#define LBS_NOTIFY            0x0001L
#define LBS_SORT              0x0002L
#define LBS_NOREDRAW          0x0004L
#define LBS_MULTIPLESEL       0x0008L
#define LBS_HASSTRINGS        0x0040L
#define LBS_USETABSTOPS       0x0080L
#define LBS_NOINTEGRALHEIGHT  0x0100L
#define LBS_WANTKEYBOARDINPUT 0x0400L
#define LBS_EXTENDEDSEL       0x0800L
#define LBS_DISABLENOSCROLL   0x1000L

/* Scroll bar styles */
#define SBS_HORZ            0x0000L
#define SBS_VERT            0x0001L

/* Common control styles (status bar) */
#define CCS_TOP             0x0001L
#define CCS_NOMOVEY         0x0002L
/* Equal to CCS_TOP | CCS_NOMOVEY (1 + 2), so the low two bits have to be compared as one value;
   testing CCS_TOP alone also succeeds for a bottom bar. */
#define CCS_BOTTOM          0x0003L
#define CCS_NORESIZE        0x0004L
#define CCS_NOPARENTALIGN   0x0008L
#define SBARS_SIZEGRIP      0x0100L

/* Dialog and message box results */
#define IDOK                1
#define IDCANCEL            2
#define IDABORT             3
#define IDRETRY             4
#define IDIGNORE            5
#define IDYES               6
#define IDNO                7
/* Shared by labels that nobody looks up. In the 16-bit id field of a dialog item it is stored as
   0xFFFF, so it compares equal to -1 only after a cast to a signed 16-bit type. */
#define IDC_STATIC          (-1)

/* Menu item flags (also the menu template's item flags) */
#define MF_STRING           0x0000
#define MF_GRAYED           0x0001
#define MF_DISABLED         0x0002
#define MF_CHECKED          0x0008
#define MF_POPUP            0x0010
/* In a menu template this marks the last item of its level, which is how a reader knows when to go
   back to the enclosing menu; there is no item count to rely on. */
#define MF_END              0x0080
#define MF_BYCOMMAND        0x0000
/* Makes an item argument mean a zero-based position instead of a command id. MF_BYCOMMAND is 0, so
   leaving both out selects by id. */
#define MF_BYPOSITION       0x0400
#define MF_SEPARATOR        0x0800

/* Toolbar button states and styles (menu bar resources) */
#define TBSTATE_CHECKED     0x01
#define TBSTATE_PRESSED     0x02
#define TBSTATE_ENABLED     0x04
#define TBSTATE_HIDDEN      0x08
#define TBSTYLE_BUTTON      0x00
#define TBSTYLE_SEP         0x01
#define TBSTYLE_CHECK       0x02
#define TBSTYLE_GROUP       0x04
#define TBSTYLE_DROPDOWN    0x08
#define TBSTYLE_AUTOSIZE    0x10
#define I_IMAGENONE         (-2)
#define NOMENU              0xFFFF

/* Virtual keys */
#define VK_BACK             0x08
#define VK_TAB              0x09
#define VK_RETURN           0x0D
#define VK_SHIFT            0x10
#define VK_CONTROL          0x11
#define VK_MENU             0x12
#define VK_ESCAPE           0x1B
#define VK_SPACE            0x20
#define VK_PRIOR            0x21
#define VK_NEXT             0x22
#define VK_END              0x23
#define VK_HOME             0x24
#define VK_LEFT             0x25
#define VK_UP               0x26
#define VK_RIGHT            0x27
#define VK_DOWN             0x28
#define VK_INSERT           0x2D
#define VK_DELETE           0x2E
/* VK_ADD and VK_SUBTRACT are the numeric keypad's keys; the main keyboard's plus and minus are
   VK_OEM_PLUS and VK_OEM_MINUS. A shortcut meant for either key needs an entry for each. */
#define VK_ADD              0x6B
#define VK_SUBTRACT         0x6D
#define VK_F1               0x70
#define VK_F2               0x71
#define VK_F3               0x72
#define VK_F4               0x73
#define VK_F5               0x74
#define VK_F6               0x75
#define VK_F7               0x76
#define VK_F8               0x77
#define VK_F9               0x78
#define VK_F10              0x79
#define VK_F11              0x7A
#define VK_F12              0x7B
#define VK_OEM_PLUS         0xBB
#define VK_OEM_COMMA        0xBC
#define VK_OEM_MINUS        0xBD
#define VK_OEM_PERIOD       0xBE

/* Accelerator flags */
#define FVIRTKEY            0x01
/* Says that the key is a virtual key code; without it the number is taken as a character. VK_F1
   (0x70) would then mean the letter p. Ctrl+Shift with a virtual key is 0x01 | 0x04 | 0x08 = 0x0D. */
#define FNOINVERT           0x02
#define FSHIFT              0x04
#define FCONTROL            0x08
#define FALT                0x10

#endif
