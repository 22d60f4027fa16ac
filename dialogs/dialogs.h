// The program's modal dialogs, each opened from its template with one
// parameter; their results are not used.
#pragma once
#include <windows.h>

// Finds template templateId among the resources and runs it modally.
void RunDialog(int templateId, HWND owner, DLGPROC proc, LPARAM initParam);

// What several dialogs do alike:
// the shell's full-screen form with its Done button and the input panel down;
void InitFullScreenDialog(HWND hwnd);
// the edit box of a text dialog takes the focus and at most 74 characters;
HWND PrepareTextBox(HWND hwnd, int editId);
// IDOK and IDCANCEL end the dialog with that id (true when one of them came).
bool EndOnOkOrCancel(HWND hwnd, WPARAM wParam);

// 0: choose the category filter; an oid: move that task to a category.
INT_PTR CALLBACK CategoriesDialog(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK FilterDialog(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Renames the task selected when it opens.
INT_PTR CALLBACK RenameDialog(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The parameter is the character typed into the task list.
INT_PTR CALLBACK QuickInsertDialog(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK StatsDialog(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK AboutDialog(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
