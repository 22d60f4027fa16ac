// The program's modal dialogs, each opened from its template with one
// parameter; their results are not used.
#pragma once
#include <windows.h>

// Finds template templateId among the resources and runs it modally.
void RunDialog(int templateId, HWND owner, DLGPROC proc, LPARAM initParam);

// 0: choose the category filter; an oid: move that task to a category.
INT_PTR CALLBACK CategoriesDialog(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK FilterDialog(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Renames the task selected when it opens.
INT_PTR CALLBACK RenameDialog(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The parameter is the character typed into the task list.
INT_PTR CALLBACK QuickInsertDialog(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK StatsDialog(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK AboutDialog(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
