// Every command of the main window, and the help and home page openers.
#include "shell/application.h"

#include <shellapi.h>

#include "core/filters.h"
#include "core/task_list.h"
#include "core/task_list_view.h"
#include "dialogs/dialogs.h"
#include "core/ids.h"
#include "store/task_actions.h"

// The maker's home page, opened by Tools, Homepage.
static const WCHAR HomePageAddress[] = TEXT("https://tivvel.example.org/");

// The "open" verb leaves the choice of program to the shell, which starts whatever handles web
// addresses.
static void OpenHomePage() {
  SHELLEXECUTEINFO info;
  ZeroMemory(&info, sizeof info);
  info.cbSize = 60;
  info.fMask = 0;
  info.hwnd = mainWindow;
  info.lpVerb = TEXT("open");
  info.lpFile = HomePageAddress;
  info.lpParameters = TEXT("");
  info.lpDirectory = TEXT("");
  info.nShow = SW_SHOW;
  ShellExecuteEx(&info);
}

void ShowHelp() {
  // CreateProcessW may write into its command line, so this is a local array and not a pointer to
  // a literal.
  WCHAR commandLine[] = TEXT("file:tivvel.html#Main_Contents");
  CreateProcessW(TEXT("peghelp.exe"), commandLine, NULL, NULL, FALSE, 0, NULL, NULL, NULL, NULL);
}

// Enter and the Open button: a held stylus on the selected row opens the
// context menu; otherwise the task opens.
static void OpenOrShowContextMenu() {
  RECT row = {0, 0, 0, 0};
  SendMessageW(taskList, LB_GETITEMRECT, selectedRow, (LPARAM)&row);
  // A command carries no position, so the middle of the selected row stands in for the stylus: a
  // row from 0, 40 to 240, 60 gives 120, 50. ShowContextMenu takes x from the low half and y from
  // the high half, as MAKELPARAM packs them.
  int x = row.left + (row.right - row.left) / 2;
  int y = row.top + (row.bottom - row.top) / 2;
  if (ShowContextMenu(MAKELPARAM(x, y))) return;
  OpenTask(SelectedOid());
}

// Menu choices, accelerator keys and list box notifications all arrive here through
// MainWindowProc. The low word of wParam is the id; for the list box the high word tells what
// happened. Whatever is not handled goes to the default procedure.
LRESULT HandleCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case IDC_TASKLIST:
      // Keeps selectedRow in step with the list box; with no row selected LB_GETCURSEL gives -1.
      if (HIWORD(wParam) == LBN_SELCHANGE) {
        selectedRow = (int)SendMessageW(taskList, LB_GETCURSEL, 0, 0);
        return 0;
      }
      if (HIWORD(wParam) == LBN_DBLCLK) {
        OpenTask(SelectedOid());
        return 0;
      }
      break;
    case IDM_ABOUT: RunDialog(IDD_ABOUT, mainWindow, AboutDialog, 0); return 0;
    // WM_DESTROY then reaches MainWindowProc, which posts the quit message that ends WinMain's
    // loop.
    case IDM_EXIT: DestroyWindow(mainWindow); return 0;
    case IDM_NEW: NewTask(); return 0;
    case IDM_DELETE: DeleteTask(SelectedOid()); return 0;
    case IDM_CATEGORIES: RunDialog(IDD_CATEGORIES, mainWindow, CategoriesDialog, 0); return 0;
    case IDM_RAISE: ChangeTaskPriority(SelectedOid(), +1); return 0;
    case IDM_LOWER: ChangeTaskPriority(SelectedOid(), -1); return 0;
    case IDM_OPEN: OpenOrShowContextMenu(); return 0;
    case IDM_COMPLETE: ToggleTaskComplete(SelectedOid()); return 0;
    case IDM_DELETELISTED: DeleteListedTasks(); return 0;
    case IDM_HOMEPAGE: OpenHomePage(); return 0;
    case IDM_FILTER: RunDialog(IDD_FILTER, mainWindow, FilterDialog, 0); return 0;
    case IDM_RENAME: RunDialog(IDD_RENAME, mainWindow, RenameDialog, 0); return 0;
    case IDM_NEXTSTATUS: SetStatusFilter(-1); return 0;
    case IDM_NEXTDATE: SetDateFilter(-1); return 0;
    // Same dialog as IDM_CATEGORIES; the last argument, the selected task instead of 0, tells the
    // two uses apart.
    case IDM_MOVE: RunDialog(IDD_CATEGORIES, mainWindow, CategoriesDialog, SelectedOid()); return 0;
    // A second start of the program also sends IDM_NEXTCATEGORY, when this window is already in
    // front.
    case IDM_NEXTCATEGORY: StepCategoryFilter(+1); return 0;
    case IDM_PREVCATEGORY: StepCategoryFilter(-1); return 0;
    case IDM_STATUSACTIVE: SetStatusFilter(StatusActive); return 0;
    case IDM_STATUSCOMPLETED: SetStatusFilter(StatusCompleted); return 0;
    case IDM_STATUSALL: SetStatusFilter(StatusAll); return 0;
    case IDM_DATECURRENT: SetDateFilter(DateCurrent); return 0;
    case IDM_DATEFUTURE: SetDateFilter(DateFuture); return 0;
    case IDM_DATEALL: SetDateFilter(DateAll); return 0;
    case IDM_STATS: RunDialog(IDD_STATS, mainWindow, StatsDialog, 0); return 0;
    case IDM_SHOWALL: ResetFilters(); return 0;
  }
  return DefWindowProcW(hwnd, WM_COMMAND, wParam, lParam);
}
