// Length, copy, compare and search on 16-bit units. The lstr* routines take
// a null pointer as an empty string, as the device's do; the wcs* routines
// have the C library's contracts.
#include <windows.h>

#include <string_view>

#include "kernel/utf.h"

using tivvel::kernel::SurrogateSafeCut;

int lstrlenW(LPCWSTR s) { return s ? static_cast<int>(wcslen(s)) : 0; }

LPWSTR lstrcpyW(LPWSTR dst, LPCWSTR src) {
  if (!dst) return nullptr;
  return wcscpy(dst, src ? src : u"");
}

LPWSTR lstrcpynW(LPWSTR dst, LPCWSTR src, int count) {
  // A count of zero or less leaves dst untouched, without even a terminator.
  if (!dst || count <= 0) return dst;
  std::u16string_view text = src ? std::u16string_view(src) : std::u16string_view();
  // One unit is reserved for the terminator. With count 3, "a" followed by a surrogate pair is cut
  // to "a", since only half the pair would fit.
  size_t n = SurrogateSafeCut(text, static_cast<size_t>(count) - 1);
  text.copy(dst, n);
  dst[n] = 0;
  return dst;
}

LPWSTR lstrcatW(LPWSTR dst, LPCWSTR src) {
  if (!dst) return nullptr;
  return wcscat(dst, src ? src : u"");
}

int lstrcmpW(LPCWSTR a, LPCWSTR b) { return wcscmp(a ? a : u"", b ? b : u""); }

size_t wcslen(LPCWSTR s) { return std::char_traits<char16_t>::length(s); }

LPWSTR wcscpy(LPWSTR dst, LPCWSTR src) {
  size_t n = wcslen(src);
  // The extra unit is the terminator; move, unlike copy, allows the two ranges to overlap.
  std::char_traits<char16_t>::move(dst, src, n + 1);
  return dst;
}

LPWSTR wcsncpy(LPWSTR dst, LPCWSTR src, size_t count) {
  size_t i = 0;
  for (; i < count && src[i]; ++i) dst[i] = src[i];
  // Zeros fill the rest up to count; when src has count units or more, no terminator is written.
  for (; i < count; ++i) dst[i] = 0;
  return dst;
}

LPWSTR wcscat(LPWSTR dst, LPCWSTR src) {
  wcscpy(dst + wcslen(dst), src);
  return dst;
}

int wcscmp(LPCWSTR a, LPCWSTR b) { return wcsncmp(a, b, SIZE_MAX); }

int wcsncmp(LPCWSTR a, LPCWSTR b, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    // The units are equal here, so a zero means both strings ended; reading on would pass their
    // terminators.
    if (!a[i]) break;
  }
  return 0;
}

const WCHAR* wcsstr(LPCWSTR text, LPCWSTR part) {
  std::u16string_view haystack(text);
  size_t at = haystack.find(std::u16string_view(part));
  // An empty part is found at 0, which returns text itself.
  return at == std::u16string_view::npos ? nullptr : text + at;
}

const WCHAR* wcschr(LPCWSTR text, WCHAR c) {
  for (;; ++text) {
    // Tested before the end check, so searching for 0 finds the terminator.
    if (*text == c) return text;
    if (!*text) return nullptr;
  }
}
