// FormatMessageW for the errors the device reports: what its store, files
// and windows return. The texts are the system's usual ones.
#include <windows.h>
#include <objbase.h>

#include <algorithm>
#include <string_view>

namespace {

struct ErrorText {
  DWORD code;
  std::u16string_view text;
};

// Win32 codes; an HRESULT of the Win32 facility reads as its code.
constexpr ErrorText kWin32Texts[] = {
    {ERROR_SUCCESS, u"The operation completed successfully."},
    {ERROR_FILE_NOT_FOUND, u"The system cannot find the file specified."},
    {ERROR_ACCESS_DENIED, u"Access is denied."},
    {ERROR_INVALID_HANDLE, u"The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, u"Not enough memory resources are available to process this command."},
    {14, u"Not enough memory resources are available to complete this operation."},   // ERROR_OUTOFMEMORY
    {ERROR_INVALID_PARAMETER, u"The parameter is incorrect."},
    {ERROR_DISK_FULL, u"There is not enough space on the disk."},
    {ERROR_INSUFFICIENT_BUFFER, u"The data area passed to a system call is too small."},
    {ERROR_BUSY, u"The requested resource is in use."},
    {ERROR_NOT_FOUND, u"Element not found."},
    {ERROR_INVALID_WINDOW_HANDLE, u"Invalid window handle."},
};

// Matched against the whole code, so these entries need their full HRESULT value.
constexpr ErrorText kHresultTexts[] = {
    {static_cast<DWORD>(E_FAIL), u"Unspecified error"},
    {static_cast<DWORD>(E_NOTIMPL), u"Not implemented"},
    {static_cast<DWORD>(E_POINTER), u"Invalid pointer"},
    {static_cast<DWORD>(E_ABORT), u"Operation aborted"},
    {static_cast<DWORD>(E_UNEXPECTED), u"Catastrophic failure"},
    {static_cast<DWORD>(STG_E_MEDIUMFULL), u"There is insufficient disk space to complete operation."},
};

constexpr DWORD kWin32Facility = 0x80070000u;

// Looks the code up in the Win32 table first, then among the HRESULTs. An empty result means
// unknown, which works because no table entry has an empty text.
std::u16string_view TextOf(DWORD code) {
  // 0x80070005 has the Win32 facility in its upper half and is looked up as 5, "Access is denied."
  // E_FAIL, 0x80004005, does not, so it stays whole and is found in the second table.
  DWORD win32 = (code & 0xFFFF0000u) == kWin32Facility ? (code & 0xFFFFu) : code;
  for (const ErrorText& e : kWin32Texts)
    if (e.code == win32) return e.text;
  for (const ErrorText& e : kHresultTexts)
    if (e.code == code) return e.text;
  return {};
}

}  // namespace

DWORD FormatMessageW(DWORD flags, LPCVOID, DWORD messageId, DWORD, LPWSTR buffer, DWORD size, va_list*) {
  // Only system messages into a caller's buffer are served. The ignore-inserts flag may be set or
  // not; any other flag, such as one asking for an allocated buffer, is refused. The zero size
  // test also keeps size - 1 below from wrapping.
  if ((flags & ~FORMAT_MESSAGE_IGNORE_INSERTS) != FORMAT_MESSAGE_FROM_SYSTEM || !buffer || size == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string_view text = TextOf(messageId);
  if (text.empty()) {
    SetLastError(ERROR_MR_MID_NOT_FOUND);
    return 0;
  }
  // The texts are plain ASCII: a cut never splits a pair.
  DWORD units = std::min<DWORD>(static_cast<DWORD>(text.size()), size - 1);
  // A text that does not fit is cut, not refused: with size 10, the 17 units of "Access is
  // denied." become the 9 of "Access is".
  text.copy(buffer, units);
  // copy writes no terminator, so it is added here; the returned count leaves it out.
  buffer[units] = 0;
  return units;
}
