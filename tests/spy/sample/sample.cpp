// A small program of the device for the end-to-end tests of tivvel-spy: a
// list whose selection shows in the title, a button that adds a row through a
// dialog, and one that asks (by message box) whether to quit with code 3.
#include <windows.h>

#include <string>

#include "sample_ids.h"

namespace {

// Registers a window class, creates the main window and pumps messages until WM_QUIT, whose wParam
// becomes the exit code. MainProc fills the list on WM_CREATE and answers WM_COMMAND from its
// controls. The procedures share instance and list, so WinMain must set instance before it creates
// the window, and the list exists before the dialog can add to it.
HINSTANCE instance;
HWND list;

INT_PTR CALLBACK AddDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        WCHAR text[75];
        // The count includes the terminator, so longer input is cut to 74 units.
        GetDlgItemTextW(dialog, IDC_ADD_EDIT, text, 75);
        int row = static_cast<int>(SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
        // LB_ADDSTRING returned the new index: the first row added after the initial three gets
        // index 3 and item data 1003.
        SendMessageW(list, LB_SETITEMDATA, row, 1000 + row);
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

void ShowSelection(HWND window) {
  int row = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
  WCHAR text[75] = u"";
  // LB_GETTEXT takes no buffer size, so the length is checked first. It excludes the terminator,
  // so 74 units still fit. With no selection the row is -1 and text stays as initialised.
  if (row >= 0 && SendMessageW(list, LB_GETTEXTLEN, row, 0) < 75)
    SendMessageW(list, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text));
  SetWindowTextW(window, (std::u16string(u"Selected: ") + text).c_str());
}

LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      // Without LBS_NOTIFY the list would not send the LBN_SELCHANGE handled below. For a child
      // window the menu argument carries the control id.
      list = CreateWindowExW(0, u"LISTBOX", u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY, 0, 0, 240, 200,
                             window, reinterpret_cast<HMENU>(IDC_LIST), instance, nullptr);
      const WCHAR* rows[] = {u"alpha", u"beta", u"gamma"};
      for (int i = 0; i < 3; ++i) {
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(rows[i]));
        // The list is unsorted, so row i sits at index i and gets 10, 20 or 30.
        SendMessageW(list, LB_SETITEMDATA, i, 10 * (i + 1));
      }
      CreateWindowExW(0, u"BUTTON", u"Add", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 210, 110, 24, window,
                      reinterpret_cast<HMENU>(IDC_ADD), instance, nullptr);
      CreateWindowExW(0, u"BUTTON", u"Quit", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 120, 210, 110, 24, window,
                      reinterpret_cast<HMENU>(IDC_ASK), instance, nullptr);
      SetFocus(list);
      return 0;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDC_LIST && HIWORD(wParam) == LBN_SELCHANGE) ShowSelection(window);
      if (LOWORD(wParam) == IDC_ADD) DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_ADD), window, AddDialog, 0);
      if (LOWORD(wParam) == IDC_ASK) {
        if (MessageBoxW(window, u"Quit the sample?", u"Sample", MB_YESNO) == IDYES)
          PostQuitMessage(3);
        else
          SetWindowTextW(window, u"Kept");
      }
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR, int showCommand) {
  instance = hInstance;
  WNDCLASSW wc{};
  wc.lpfnWndProc = MainProc;
  wc.hInstance = instance;
  wc.lpszClassName = u"SpySample";
  RegisterClassW(&wc);
  // WM_CREATE is handled inside this call, so the controls exist once it returns.
  HWND window = CreateWindowExW(0, u"SpySample", u"Sample", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
  ShowWindow(window, showCommand);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}
