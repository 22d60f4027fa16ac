// MessageBoxW: a dialog built in code, with its text as a static control
// above a row of buttons, centred in the work area and run modally.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "user/screen.h"
#include "user/dialog_text.h"
#include "user/dialog_window.h"

namespace tivvel::user {
namespace {

constexpr int kMargin = 8;          // around the text and the buttons
constexpr int kScreenMargin = 8;    // between the box and the screen's sides
constexpr int kButtonMinWidth = 50;
constexpr int kButtonHeight = 22;
constexpr int kButtonGap = 6;
constexpr int kButtonTextPadding = 16;

struct Button {
  int id;
  LPCWSTR label;
};

std::vector<Button> ButtonsFor(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
    case MB_YESNOCANCEL: return {{IDYES, u"Yes"}, {IDNO, u"No"}, {IDCANCEL, u"Cancel"}};
    case MB_YESNO: return {{IDYES, u"Yes"}, {IDNO, u"No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, u"Retry"}, {IDCANCEL, u"Cancel"}};
    default: return {{IDOK, u"OK"}};
  }
}

struct MessageBoxSpec {
  std::u16string text;
  std::vector<Button> buttons;
  size_t defaultButton = 0;
};

bool CreateContent(HWND dialog, const MessageBoxSpec& spec) {
  const RECT work = user::WorkArea();
  const int maxWidth = (work.right - work.left) - 2 * kScreenMargin;
  const int n = static_cast<int>(spec.buttons.size());
  int buttonWidth = kButtonMinWidth;
  for (const Button& b : spec.buttons)
    buttonWidth = std::max(buttonWidth, TextWidth(b.label) + kButtonTextPadding);
  const int rowWidth = n * buttonWidth + (n - 1) * kButtonGap;

  const int clientWidth =
      std::min(maxWidth, std::max(TextWidth(spec.text), rowWidth) + 2 * kMargin);
  const int textWidth = clientWidth - 2 * kMargin;
  const int maxTextHeight = (work.bottom - work.top) - 2 * kScreenMargin - 3 * kMargin -
                            kButtonHeight;
  const int textHeight = std::min(maxTextHeight, WrappedLineCount(spec.text, textWidth) *
                                                     TextLineHeight());
  const int clientHeight = kMargin + textHeight + kMargin + kButtonHeight + kMargin;

  // The content fills the window's client area; whatever frame the window
  // has comes on top of it.
  RECT window{}, client{};
  GetWindowRect(dialog, &window);
  GetClientRect(dialog, &client);
  const int width = clientWidth + (window.right - window.left) - client.right;
  const int height = clientHeight + (window.bottom - window.top) - client.bottom;
  MoveWindow(dialog, work.left + ((work.right - work.left) - width) / 2,
             work.top + ((work.bottom - work.top) - height) / 2, width, height, FALSE);

  // The text is shown as given: an "&" in it marks no mnemonic.
  if (!CreateDialogControl(dialog, 0, u"STATIC", spec.text.c_str(),
                           WS_VISIBLE | SS_LEFT | SS_NOPREFIX,
                           RECT{kMargin, kMargin, kMargin + textWidth, kMargin + textHeight},
                           IDC_STATIC, nullptr))
    return false;
  int x = (clientWidth - rowWidth) / 2;
  const int y = clientHeight - kMargin - kButtonHeight;
  for (size_t i = 0; i < spec.buttons.size(); ++i) {
    const DWORD style = WS_VISIBLE | WS_TABSTOP |
                        (i == spec.defaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    HWND button = CreateDialogControl(dialog, 0, u"BUTTON", spec.buttons[i].label, style,
                                      RECT{x, y, x + buttonWidth, y + kButtonHeight},
                                      spec.buttons[i].id, nullptr);
    if (!button) return false;
    if (i == spec.defaultButton) SetFocus(button);
    x += buttonWidth + kButtonGap;
  }
  return true;
}

INT_PTR CALLBACK MessageBoxDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    const auto* spec = reinterpret_cast<const MessageBoxSpec*>(lParam);
    SetWindowLongW(dialog, DWL_USER, lParam);
    // A box that cannot show its buttons fails as a whole.
    if (!CreateContent(dialog, *spec)) EndDialog(dialog, 0);
    return FALSE;  // the focus is on the default button already
  }
  if (message != WM_COMMAND) return FALSE;
  const auto* spec = reinterpret_cast<const MessageBoxSpec*>(GetWindowLongW(dialog, DWL_USER));
  if (!spec) return FALSE;
  const int id = LOWORD(wParam);
  for (const Button& b : spec->buttons) {
    if (b.id == id) {
      EndDialog(dialog, id);
      return TRUE;
    }
  }
  // Escape and closing the box (IDCANCEL) press the last button.
  if (id == IDCANCEL) {
    EndDialog(dialog, spec->buttons.back().id);
    return TRUE;
  }
  return FALSE;
}

}  // namespace
}  // namespace tivvel::user

using namespace tivvel::user;

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  MessageBoxSpec spec;
  spec.text = text ? text : u"";
  spec.buttons = ButtonsFor(type);
  spec.defaultButton = std::min<size_t>((type >> 8) & 0xF, spec.buttons.size() - 1);

  tivvel::resources::DialogTemplate box;
  box.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
  box.caption = caption ? caption : u"Error";
  const INT_PTR result =
      RunModalDialog(box, nullptr, owner, MessageBoxDialog, reinterpret_cast<LPARAM>(&spec));
  return result > 0 ? static_cast<int>(result) : 0;
}
