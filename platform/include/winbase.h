// Kernel services the program calls: time, processes, 16-bit string routines.
#pragma once
#include <cstdarg>
#include <cstring>
#include "wintypes.h"

#define ZeroMemory(p, n) std::memset((p), 0, (n))
#define CopyMemory(d, s, n) std::memcpy((d), (s), (n))

void GetLocalTime(LPSYSTEMTIME time);   // the device clock (TIVVEL_CLOCK fixes it)
void GetSystemTime(LPSYSTEMTIME time);
DWORD GetTickCount(void);
void Sleep(DWORD ms);
DWORD GetLastError(void);
void SetLastError(DWORD error);
[[noreturn]] void ExitProcess(UINT exitCode);
HMODULE GetModuleHandleW(LPCWSTR name);

typedef struct _SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;
typedef struct _STARTUPINFOW {
  DWORD cb;
} STARTUPINFOW, *LPSTARTUPINFOW;
typedef struct _PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
} PROCESS_INFORMATION, *LPPROCESS_INFORMATION;
// Starts a program of the device. The device knows "peghelp.exe" (its help
// viewer, which opens the program's help page in the desktop's browser);
// every other name fails. Never waits for the program.
BOOL CreateProcessW(LPCWSTR application, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo,
                    LPPROCESS_INFORMATION processInformation);
#define CreateProcess CreateProcessW
BOOL CloseHandle(HANDLE handle);

#define ERROR_SUCCESS           0
#define ERROR_FILE_NOT_FOUND    2
#define ERROR_ACCESS_DENIED     5
#define ERROR_INVALID_HANDLE    6
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_INVALID_PARAMETER 87
#define ERROR_INSUFFICIENT_BUFFER 122
#define ERROR_BUSY              170
#define ERROR_ALREADY_EXISTS    183
#define ERROR_INVALID_WINDOW_HANDLE 1400
#define ERROR_NOT_FOUND         1168
#define ERROR_DISK_FULL         112
#define ERROR_MR_MID_NOT_FOUND  317

// The device's own text for an error: a Win32 error code or an HRESULT
// (FORMAT_MESSAGE_FROM_SYSTEM, inserts ignored), one sentence without a line
// break, copied into buffer (size units, terminator included; a longer text
// is cut). Returns the units written without the terminator; 0 with last
// error ERROR_MR_MID_NOT_FOUND for a code the device has no text for, or
// ERROR_INVALID_PARAMETER for other flags or no buffer.
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_SYSTEM    0x00001000
DWORD FormatMessageW(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPWSTR buffer, DWORD size,
                     va_list* arguments);
#define FormatMessage FormatMessageW

// ---- 16-bit string routines ------------------------------------------------
// The program's text is UTF-16; these work on 16-bit units. Case mapping is
// Unicode's simple mapping for the Basic Multilingual Plane.
int lstrlenW(LPCWSTR s);
LPWSTR lstrcpyW(LPWSTR dst, LPCWSTR src);
// Copies at most count - 1 units and a terminator; never splits a surrogate pair.
LPWSTR lstrcpynW(LPWSTR dst, LPCWSTR src, int count);
LPWSTR lstrcatW(LPWSTR dst, LPCWSTR src);
int lstrcmpW(LPCWSTR a, LPCWSTR b);    // exact, by code unit
int lstrcmpiW(LPCWSTR a, LPCWSTR b);   // case ignored
int _wcsicmp(LPCWSTR a, LPCWSTR b);    // both folded to lower case, then by code unit
int _wcsnicmp(LPCWSTR a, LPCWSTR b, size_t count);
LPWSTR _wcsupr(LPWSTR s);
LPWSTR _wcslwr(LPWSTR s);
WCHAR towupperW(WCHAR c);
WCHAR towlowerW(WCHAR c);
size_t wcslen(LPCWSTR s);
LPWSTR wcscpy(LPWSTR dst, LPCWSTR src);
LPWSTR wcsncpy(LPWSTR dst, LPCWSTR src, size_t count);
LPWSTR wcscat(LPWSTR dst, LPCWSTR src);
int wcscmp(LPCWSTR a, LPCWSTR b);
int wcsncmp(LPCWSTR a, LPCWSTR b, size_t count);
const WCHAR* wcsstr(LPCWSTR text, LPCWSTR part);
const WCHAR* wcschr(LPCWSTR text, WCHAR c);
// Formats into at most count units including the terminator; returns the
// units written without the terminator, or -1 when the text was cut.
// Understands %d %i %u %x %X %c %s %ls (16-bit strings) %% with width,
// '-' and '0' flags, and the l and h length modifiers.
int swprintf(LPWSTR buffer, size_t count, LPCWSTR format, ...);
int vswprintf(LPWSTR buffer, size_t count, LPCWSTR format, va_list args);
int wsprintfW(LPWSTR buffer, LPCWSTR format, ...);  // at most 1024 units, as on the device
