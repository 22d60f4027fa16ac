/*
 * Runs dialogs from templates in the program's resources and holds the steps their procedures
 * share: setup during WM_INITDIALOG, closing during WM_COMMAND.
 */
#include "dialogs/dialogs.h"

#include <aygshell.h>

#include "core/text.h"
#include "core/program.h"

void RunDialog(int templateId, HWND owner, DLGPROC proc, LPARAM initParam) {
  HRSRC found = FindResourceW(appInstance, MAKEINTRESOURCE(templateId), RT_DIALOG);
  HGLOBAL loaded = LoadResource(appInstance, found);
  // Returns only after the procedure calls EndDialog; initParam reaches it as the lParam of
  // WM_INITDIALOG.
  DialogBoxIndirectParamW(appInstance, (LPCDLGTEMPLATEW)loaded, owner, proc, initParam);
}

void InitFullScreenDialog(HWND hwnd) {
  SHINITDLGINFO shell;
  shell.dwMask = SHIDIM_FLAGS;
  shell.hDlg = hwnd;
  shell.dwFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN;
  SHInitDialog(&shell);
}

HWND PrepareTextBox(HWND hwnd, int editId) {
  HWND edit = GetDlgItem(hwnd, editId);
  SetFocus(edit);
  // The limit holds for typing, not for text set by SetDlgItemTextW.
  SendMessageW(edit, EM_LIMITTEXT, TextChars, 0);
  return edit;
}

bool EndOnOkOrCancel(HWND hwnd, WPARAM wParam) {
  if (LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL) return false;
  EndDialog(hwnd, LOWORD(wParam));
  return true;
}
