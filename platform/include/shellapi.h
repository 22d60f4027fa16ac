// Opening documents and web addresses through the shell.
#pragma once
#include "winuser.h"

#define SEE_MASK_NOCLOSEPROCESS 0x00000040
typedef struct _SHELLEXECUTEINFO {
  DWORD cbSize;   // the device's 60
  ULONG fMask;
  HWND hwnd;
  LPCWSTR lpVerb;
  LPCWSTR lpFile;
  LPCWSTR lpParameters;
  LPCWSTR lpDirectory;
  int nShow;
  HINSTANCE hInstApp;
  LPVOID lpIDList;
  LPCWSTR lpClass;
  HANDLE hkeyClass;
  DWORD dwHotKey;
  HANDLE hIcon;
  HANDLE hProcess;
} SHELLEXECUTEINFO, *LPSHELLEXECUTEINFO;
// "open" on an http or https address opens it in the desktop's browser
// without waiting for it; anything else fails.
BOOL ShellExecuteEx(LPSHELLEXECUTEINFO info);
