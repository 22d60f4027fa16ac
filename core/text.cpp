#include "core/text.h"

#include <objbase.h>

LPWSTR CopyCut(LPWSTR target, LPCWSTR source, int maxChars) {
  int n = 0;
  if (source) {
    while (n < maxChars && source[n]) {
      target[n] = source[n];
      ++n;
    }
    // Half a pair would be a broken character; the whole character goes.
    if (n == maxChars && source[n] && n > 0 && target[n - 1] >= 0xD800 && target[n - 1] <= 0xDBFF) --n;
  }
  target[n] = 0;
  return target;
}

bool ContainsNoCase(LPCWSTR text, LPCWSTR part) {
  if (!part || !part[0]) return true;
  if (!text || !text[0]) return false;
  // Subjects and category lists have no length limit, so the copies are sized to them.
  BSTR upperText = SysAllocString(text);
  BSTR upperPart = SysAllocString(part);
  bool found = false;
  if (upperText && upperPart) {
    _wcsupr(upperText);
    _wcsupr(upperPart);
    found = wcsstr(upperText, upperPart) != nullptr;
  }
  SysFreeString(upperText);
  SysFreeString(upperPart);
  return found;
}

void FoldCommaSpace(LPWSTR text) {
  if (!text || !text[0]) return;
  for (int i = 0; text[i + 1]; ++i) {
    if (text[i] == u',' && text[i + 1] == u' ') text[i + 1] = u',';
  }
}

void MapCharacters(LPWSTR text, LPCWSTR set, LPCWSTR replacements) {
  for (; *text; ++text) {
    for (int k = 0; set[k]; ++k) {
      if (*text == set[k]) {
        *text = replacements[k];
        break;
      }
    }
  }
}

int CompareCategoryNames(LPCWSTR a, LPCWSTR b) { return _wcsicmp(a, b); }
