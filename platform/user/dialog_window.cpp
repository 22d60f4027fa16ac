// The dialog class "#32770": building a dialog from a template, its default
// handling of messages the dialog procedure leaves alone, and the modal run.
#include "user/dialog_window.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <aygshell.h>

#include "user/screen.h"
#include "gdi/dialog_font.h"
#include "user/dialog_scroll.h"
#include "user/dialog_state.h"
#include "user/modal_loop.h"
#include "user/system_class.h"
#include "user/window_object.h"

namespace tivvel::user {
namespace {

// What CreateDialogWindow hands to the class procedure's WM_NCCREATE.
struct DialogCreateParams {
  DLGPROC proc;
  SIZE baseUnits;
};

// Room for DWL_MSGRESULT, DWL_DLGPROC and DWL_USER.
constexpr int kDialogWindowExtra = DWL_USER + 4;

LPCWSTR ControlClassName(const resources::NameOrOrdinal& cls) {
  if (cls.ordinal == 0) return cls.name.c_str();
  switch (cls.ordinal) {
    case 0x80: return u"BUTTON";
    case 0x81: return u"EDIT";
    case 0x82: return u"STATIC";
    case 0x83: return u"LISTBOX";
    case 0x84: return u"SCROLLBAR";
    case 0x85: return u"COMBOBOX";
    default: return nullptr;
  }
}

// Focus goes back inside the dialog when it is activated: to the control
// that had it when the dialog was deactivated, else the first tab stop.
void RestoreFocus(HWND dialog, DialogState& state) {
  HWND focus = GetFocus();
  if (focus != dialog && IsDescendant(dialog, focus)) return;
  HWND target = state.savedFocus;
  if (!target || !IsWindow(target) || !IsDescendant(dialog, target))
    target = GetNextDlgTabItem(dialog, nullptr, FALSE);
  if (target) SetFocus(target);
  else if (focus != dialog) SetFocus(dialog);
}

// Messages whose handled result is the dialog procedure's own return value
// rather than DWL_MSGRESULT.
bool ReturnsProcResult(UINT message) { return message == WM_INITDIALOG; }

LRESULT DefaultDialogHandling(HWND hwnd, DialogState& state, UINT message, WPARAM wParam,
                              LPARAM lParam) {
  switch (message) {
    case WM_ACTIVATE:
      // Activated by a SetFocus of WM_INITDIALOG: that call places the focus.
      if (state.initializing) return 0;
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus != hwnd && IsDescendant(hwnd, focus)) state.savedFocus = focus;
      } else {
        RestoreFocus(hwnd, state);
      }
      return 0;
    case WM_SETFOCUS:
      RestoreFocus(hwnd, state);
      return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
      if (lParam && (reinterpret_cast<HWND>(lParam) == state.verticalBar ||
                     reinterpret_cast<HWND>(lParam) == state.horizontalBar))
        ScrollDialog(hwnd, state, message == WM_VSCROLL, LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
      return 0;
    case WM_SETTINGCHANGE:
      // A new screen size: centred again, and fitted to it.
      if (wParam == SETTINGCHANGE_RESET) FitDialogToScreen(hwnd, state, true);
      return 0;
    case WM_CLOSE:
      SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(hwnd, IDCANCEL)));
      return 0;
    case DM_GETDEFID: {
      if (state.defId) return MAKELRESULT(state.defId, DC_HASDEFID);
      for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (SendMessageW(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)
          return MAKELRESULT(GetDlgCtrlID(c), DC_HASDEFID);
      }
      return 0;
    }
    case DM_SETDEFID: {
      // The old default push button turns plain, the new one default.
      const LRESULT old = DefaultDialogHandling(hwnd, state, DM_GETDEFID, 0, 0);
      if (HIWORD(old) == DC_HASDEFID && LOWORD(old) != LOWORD(wParam)) {
        HWND oldButton = GetDlgItem(hwnd, LOWORD(old));
        if (oldButton && (SendMessageW(oldButton, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
          SendMessageW(oldButton, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
      }
      HWND newButton = GetDlgItem(hwnd, static_cast<int>(wParam));
      if (newButton && (SendMessageW(newButton, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON))
        SendMessageW(newButton, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
      state.defId = static_cast<WORD>(wParam);
      return TRUE;
    }
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

LRESULT CALLBACK DialogClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    const auto* params = static_cast<const DialogCreateParams*>(create->lpCreateParams);
    auto state = std::make_unique<DialogState>();
    if (params) {
      SetWindowLongW(hwnd, DWL_DLGPROC, reinterpret_cast<LONG_PTR>(params->proc));
      state->baseUnits = params->baseUnits;
    }
    SetWindowState(hwnd, std::move(state));
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  if (!StateOf<DialogState>(hwnd)) return DefWindowProcW(hwnd, message, wParam, lParam);

  // Each message starts with a result of 0; a message the procedure sends
  // to its own dialog on the way gets its own and leaves this one's alone.
  const LONG_PTR outerResult = SetWindowLongW(hwnd, DWL_MSGRESULT, 0);
  const auto proc = reinterpret_cast<DLGPROC>(GetWindowLongW(hwnd, DWL_DLGPROC));
  const INT_PTR handled = proc ? proc(hwnd, message, wParam, lParam) : FALSE;
  // The procedure may have destroyed the dialog; its state is gone then.
  DialogState* state = StateOf<DialogState>(hwnd);
  if (!state) return handled;
  const LONG_PTR msgResult = SetWindowLongW(hwnd, DWL_MSGRESULT, outerResult);
  if (handled) return ReturnsProcResult(message) ? handled : msgResult;
  return DefaultDialogHandling(hwnd, *state, message, wParam, lParam);
}

// Creates the dialog's controls in template order; false when one fails.
bool CreateControls(HWND dialog, const resources::DialogTemplate& dialogTemplate,
                    HINSTANCE instance, SIZE baseUnits) {
  for (const auto& item : dialogTemplate.items) {
    LPCWSTR cls = ControlClassName(item.windowClass);
    if (!cls) return false;
    const RECT r = DialogUnitsToPixels(
        RECT{item.x, item.y, item.x + item.cx, item.y + item.cy}, baseUnits);
    // A text given by ordinal names an image resource, which a text control
    // does not show; such controls start without text.
    LPCWSTR text = item.text.ordinal == 0 ? item.text.name.c_str() : u"";
    LPVOID creationData = item.creationData.empty()
                              ? nullptr
                              : const_cast<BYTE*>(item.creationData.data());
    if (!CreateDialogControl(dialog, item.exStyle, cls, text, item.style, r, item.id, instance,
                             creationData))
      return false;
  }
  return true;
}

// The template gives the client area; the frame (caption, border) comes on
// top of it. DS_CENTER centres the whole window in the work area, otherwise
// the template position is taken relative to the work area.
void PlaceDialog(HWND dialog, const resources::DialogTemplate& dialogTemplate, SIZE baseUnits) {
  const RECT px = DialogUnitsToPixels(
      RECT{dialogTemplate.x, dialogTemplate.y, dialogTemplate.x + dialogTemplate.cx,
           dialogTemplate.y + dialogTemplate.cy},
      baseUnits);
  RECT window{}, client{};
  GetWindowRect(dialog, &window);
  GetClientRect(dialog, &client);
  const LONG width = (px.right - px.left) + (window.right - window.left) - client.right;
  const LONG height = (px.bottom - px.top) + (window.bottom - window.top) - client.bottom;
  const RECT work = user::WorkArea();
  LONG left = work.left + px.left;
  LONG top = work.top + px.top;
  if (dialogTemplate.style & DS_CENTER) {
    left = std::max(work.left, work.left + ((work.right - work.left) - width) / 2);
    top = std::max(work.top, work.top + ((work.bottom - work.top) - height) / 2);
  }
  MoveWindow(dialog, left, top, width, height, FALSE);
}

// The owner takes no input while its modal dialog runs, and neither do the
// windows that are part of it without ever being activated (its menu bar and
// toolbar): they would act on the owner behind the dialog's back. Gives what
// this run disabled, for EnableOwner.
std::vector<HWND> DisableOwner(HWND owner, HWND dialog) {
  std::vector<HWND> disabled;
  if (!owner) return disabled;
  auto disable = [&](HWND h) {
    if (!IsWindowEnabled(h)) return;
    EnableWindow(h, FALSE);
    disabled.push_back(h);
  };
  disable(owner);
  for (HWND h : TopLevelWindows()) {
    const Window* w = WindowOf(h);
    if (h != dialog && w && w->owner == owner && w->neverActivate && !w->destroying) disable(h);
  }
  return disabled;
}

// The owner's parts come back before it, and it before the dialog goes, so
// that activation returns to it.
void EnableOwner(const std::vector<HWND>& disabled) {
  for (auto it = disabled.rbegin(); it != disabled.rend(); ++it)
    if (IsWindow(*it)) EnableWindow(*it, TRUE);
}

}  // namespace

SIZE DialogBaseUnits(WORD pointSize) {
  const gdi::Font* font = pointSize ? gdi::FontForPoints(pointSize) : gdi::DialogFont();
  if (!font) {
    // No font file at all: the metrics of the device's usual dialog font.
    constexpr SIZE kFallbackBaseUnits{6, 13};
    return kFallbackBaseUnits;
  }
  const gdi::BaseUnits units = gdi::DialogBaseUnits(*font);
  return SIZE{units.x, units.y};
}

RECT DialogUnitsToPixels(const RECT& units, SIZE baseUnits) {
  return gdi::DialogRectToPixels(units, gdi::BaseUnits{baseUnits.cx, baseUnits.cy});
}

HWND CreateDialogControl(HWND dialog, DWORD exStyle, LPCWSTR className, LPCWSTR text,
                         DWORD style, const RECT& rect, int id, HINSTANCE instance,
                         LPVOID creationData) {
  HWND control = CreateWindowExW(exStyle, className, text, style | WS_CHILD, rect.left, rect.top,
                                 rect.right - rect.left, rect.bottom - rect.top, dialog,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance,
                                 creationData);
  if (control)
    SetWindowPos(control, HWND_BOTTOM, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
  return control;
}

HWND CreateDialogWindow(const resources::DialogTemplate& dialogTemplate, HINSTANCE instance,
                        HWND owner, DLGPROC proc, LPARAM initParam) {
  // Only the device's own dialog class runs the dialog manager.
  const auto& cls = dialogTemplate.windowClass;
  if (cls.ordinal != 0 || !(cls.name.empty() || cls.name == kDialogClassName)) return nullptr;

  DialogCreateParams params{
      proc, DialogBaseUnits((dialogTemplate.style & DS_SETFONT) ? dialogTemplate.pointSize : 0)};
  // A dialog's scroll bars are the dialog manager's, shown while it does
  // not fit the screen (dialog_scroll.h).
  const DWORD style = (dialogTemplate.style & ~(WS_VISIBLE | WS_CHILD | WS_VSCROLL | WS_HSCROLL)) | WS_POPUP;
  // Made screen-sized at first, so that its frame can be measured whole.
  const SIZE screen = user::ScreenSize();
  HWND dialog = CreateWindowExW(dialogTemplate.exStyle, kDialogClassName,
                                dialogTemplate.caption.c_str(), style, 0, 0, screen.cx, screen.cy,
                                TopLevelOf(owner), nullptr, instance, &params);
  if (!dialog) return nullptr;
  if (auto* state = StateOf<DialogState>(dialog)) state->centred = (dialogTemplate.style & DS_CENTER) != 0;
  PlaceDialog(dialog, dialogTemplate, params.baseUnits);
  if (!CreateControls(dialog, dialogTemplate, instance, params.baseUnits)) {
    DestroyWindow(dialog);
    return nullptr;
  }

  HWND firstTab = GetNextDlgTabItem(dialog, nullptr, FALSE);
  if (auto* state = StateOf<DialogState>(dialog)) state->initializing = true;
  const LRESULT setFocus = SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstTab),
                                        initParam);
  if (!IsWindow(dialog)) return nullptr;
  if (auto* state = StateOf<DialogState>(dialog)) state->initializing = false;
  if (setFocus && firstTab && IsWindow(firstTab)) SetFocus(firstTab);
  // Where WM_INITDIALOG left it, brought onto the screen.
  if (auto* state = StateOf<DialogState>(dialog)) FitDialogToScreen(dialog, *state, false);
  if (dialogTemplate.style & WS_VISIBLE) ShowWindow(dialog, SW_SHOW);
  return dialog;
}

INT_PTR RunModalDialog(const resources::DialogTemplate& dialogTemplate, HINSTANCE instance,
                       HWND owner, DLGPROC proc, LPARAM initParam) {
  HWND top = TopLevelOf(owner);
  HWND dialog = CreateDialogWindow(dialogTemplate, instance, top, proc, initParam);
  if (!dialog) return -1;
  DialogState* state = StateOf<DialogState>(dialog);
  if (!state) {
    DestroyWindow(dialog);
    return -1;
  }
  state->modal = true;

  std::vector<HWND> disabled;
  if (!state->ended) {
    disabled = DisableOwner(top, dialog);
    ShowWindow(dialog, SW_SHOW);
    SetActiveWindow(dialog);
    RunModalLoop(
        [dialog] {
          const DialogState* s = StateOf<DialogState>(dialog);
          return !s || s->ended;
        },
        [dialog](MSG& msg) { return IsDialogMessageW(dialog, &msg) != FALSE; });
  }

  state = StateOf<DialogState>(dialog);
  const INT_PTR result = state && state->ended ? state->result : 0;
  EnableOwner(disabled);
  if (IsWindow(dialog)) ShowWindow(dialog, SW_HIDE);
  if (top && IsWindow(top)) SetActiveWindow(top);
  if (IsWindow(dialog)) DestroyWindow(dialog);
  return result;
}

std::optional<SIZE> BaseUnitsOf(HWND dialog) {
  const DialogState* state = StateOf<DialogState>(dialog);
  if (!state) return std::nullopt;
  return state->baseUnits;
}

void RegisterDialogClass() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DialogClassProc;
  wc.cbWndExtra = kDialogWindowExtra;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));   // the handheld's dialogs are white
  wc.lpszClassName = kDialogClassName;
  RegisterSystemClass(wc);
}

}  // namespace tivvel::user

// ---- the public calls --------------------------------------------------------
using namespace tivvel;

BOOL EndDialog(HWND dialog, INT_PTR result) {
  auto* state = user::StateOf<user::DialogState>(dialog);
  if (!state) return FALSE;
  state->ended = true;
  state->result = result;
  // Wakes the modal loop: EndDialog may come from work another thread sent,
  // handled inside the loop's wait, after which the loop looks again.
  PostMessageW(dialog, WM_NULL, 0, 0);
  // A modeless dialog is only hidden; its creator destroys it.
  if (!state->modal) ShowWindow(dialog, SW_HIDE);
  return TRUE;
}
