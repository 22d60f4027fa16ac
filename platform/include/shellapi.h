// Opening documents and web addresses through the shell.
#pragma once
#include "winuser.h"

#define SEE_MASK_NOCLOSEPROCESS 0x00000040
// hInstApp after the call: above 32 on success, else one of these.
#define SE_ERR_FNF     2    // the opener could not be started
#define SE_ERR_NOASSOC 31   // not something the shell opens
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
// "open" (or no verb) on an http or https address opens it in the desktop's
// browser without waiting for it; anything else fails (FALSE). No process
// handle is given back: hProcess is always null.
BOOL ShellExecuteEx(LPSHELLEXECUTEINFO info);
