// Case mapping and case-blind comparison. Units are mapped one by one with
// Unicode's simple case mapping (ICU's tables); surrogate units and mappings
// that would leave the Basic Multilingual Plane stay as they are.
#include <unicode/uchar.h>
#include <windows.h>

namespace {

WCHAR MapUnit(WCHAR c, bool upper) {
  if (c < 0x80) {
    if (upper) return (c >= u'a' && c <= u'z') ? WCHAR(c - 32) : c;
    return (c >= u'A' && c <= u'Z') ? WCHAR(c + 32) : c;
  }
  if (c >= 0xD800 && c <= 0xDFFF) return c;
  UChar32 mapped = upper ? u_toupper(c) : u_tolower(c);
  return mapped <= 0xFFFF ? static_cast<WCHAR>(mapped) : c;
}

}  // namespace

WCHAR towupperW(WCHAR c) { return MapUnit(c, true); }
WCHAR towlowerW(WCHAR c) { return MapUnit(c, false); }

LPWSTR _wcsupr(LPWSTR s) {
  for (WCHAR* p = s; *p; ++p) *p = towupperW(*p);
  return s;
}

LPWSTR _wcslwr(LPWSTR s) {
  for (WCHAR* p = s; *p; ++p) *p = towlowerW(*p);
  return s;
}

// The terminator takes part in the comparison, so a proper prefix sorts first.
int _wcsnicmp(LPCWSTR a, LPCWSTR b, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    WCHAR x = towlowerW(a[i]), y = towlowerW(b[i]);
    if (x != y) return x < y ? -1 : 1;
    if (!x) break;
  }
  return 0;
}

int _wcsicmp(LPCWSTR a, LPCWSTR b) { return _wcsnicmp(a, b, SIZE_MAX); }

int lstrcmpiW(LPCWSTR a, LPCWSTR b) { return _wcsicmp(a ? a : u"", b ? b : u""); }
