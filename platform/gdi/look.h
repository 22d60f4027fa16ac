// The handheld's look in one place: every colour and metric that the
// window system, the controls and the shell draw with. Colours are
// COLORREF (RGB()).
#pragma once
#include <windows.h>

namespace tivvel::gdi::look {

// Colours.
constexpr COLORREF kWindow = RGB(255, 255, 255);
constexpr COLORREF kWindowText = RGB(0, 0, 0);
constexpr COLORREF kGrayText = RGB(128, 128, 128);
constexpr COLORREF kSelection = RGB(0, 36, 132);  // dark blue behind selected rows
constexpr COLORREF kSelectionText = RGB(255, 255, 255);
constexpr COLORREF kTaskbar = RGB(0, 36, 132);
constexpr COLORREF kTaskbarText = RGB(255, 255, 255);
constexpr COLORREF kMenuBar = RGB(192, 192, 192);  // the same grey as the button strip's background
constexpr COLORREF kMenuText = RGB(0, 0, 0);
constexpr COLORREF kButtonFace = RGB(192, 192, 192);
constexpr COLORREF kButtonText = RGB(0, 0, 0);
constexpr COLORREF kEdgeHighlight = RGB(255, 255, 255);  // top-left of a raised edge
constexpr COLORREF kEdgeLight = RGB(223, 223, 223);
constexpr COLORREF kEdgeShadow = RGB(128, 128, 128);  // bottom-right of a raised edge
constexpr COLORREF kEdgeDarkShadow = RGB(0, 0, 0);
constexpr COLORREF kScrollTrack = RGB(224, 224, 224);
constexpr COLORREF kCaptionText = RGB(0, 36, 132);  // dialog titles: dark blue on white
constexpr COLORREF kCaptionLine = RGB(0, 0, 0);     // the rule under a dialog title
constexpr COLORREF kDesktop = RGB(255, 255, 255);
constexpr COLORREF kTooltip = RGB(255, 255, 225);
constexpr COLORREF kPopupMenu = RGB(255, 255, 255);
constexpr COLORREF kInactiveCaption = RGB(128, 128, 128);

// GetSysColor's table, by COLOR_ index (0..24).
constexpr COLORREF kSystemColors[] = {
    kScrollTrack,      // COLOR_SCROLLBAR
    kDesktop,          // COLOR_BACKGROUND
    kTaskbar,          // COLOR_ACTIVECAPTION
    kInactiveCaption,  // COLOR_INACTIVECAPTION
    kPopupMenu,        // COLOR_MENU
    kWindow,           // COLOR_WINDOW
    kWindowText,       // COLOR_WINDOWFRAME
    kMenuText,         // COLOR_MENUTEXT
    kWindowText,       // COLOR_WINDOWTEXT
    kTaskbarText,      // COLOR_CAPTIONTEXT
    kButtonFace,       // COLOR_ACTIVEBORDER
    kButtonFace,       // COLOR_INACTIVEBORDER
    kButtonFace,       // COLOR_APPWORKSPACE
    kSelection,        // COLOR_HIGHLIGHT
    kSelectionText,    // COLOR_HIGHLIGHTTEXT
    kButtonFace,       // COLOR_BTNFACE
    kEdgeShadow,       // COLOR_BTNSHADOW
    kGrayText,         // COLOR_GRAYTEXT
    kButtonText,       // COLOR_BTNTEXT
    kButtonFace,       // COLOR_INACTIVECAPTIONTEXT
    kEdgeHighlight,    // COLOR_BTNHIGHLIGHT
    kEdgeDarkShadow,   // COLOR_3DDKSHADOW
    kEdgeLight,        // COLOR_3DLIGHT
    kWindowText,       // COLOR_INFOTEXT
    kTooltip,          // COLOR_INFOBK
};
constexpr int kSystemColorCount = static_cast<int>(sizeof kSystemColors / sizeof kSystemColors[0]);

// Metrics, in device pixels.
constexpr int kTaskbarHeight = 26;
constexpr int kMenuBarHeight = 26;
constexpr int kScrollBarWidth = 13;
constexpr int kDialogCaptionHeight = 24;
constexpr int kBorder = 1;  // WS_BORDER

// Text: the dialog font ("System" 8 pt) and the taskbar title.
constexpr int kScreenDpi = 96;
constexpr int kTaskbarTitlePixels = 12;  // bold

}  // namespace tivvel::gdi::look
