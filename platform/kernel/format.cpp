// The device's printf family on 16-bit text. Arguments follow the device's
// sizes: int and the device's long are 32-bit, h narrows to 16 bits, %c takes
// one unit, %s and %ls take a 16-bit string. A conversion this formatter does
// not know is copied as written and consumes no argument.
#include <windows.h>

#include <string>
#include <string_view>

#include "kernel/utf.h"

using tivvel::kernel::SurrogateSafeCut;

namespace {

struct Spec {
  bool leftAlign = false;
  bool zeroPad = false;
  size_t width = 0;
  bool shortArg = false;
};

void Pad(std::u16string& out, size_t units, char16_t fill) { out.append(units, fill); }

// Places body (after an optional sign) in the field, padded to the width.
void PutField(std::u16string& out, const Spec& spec, std::u16string_view sign,
              std::u16string_view body, bool numeric) {
  size_t length = sign.size() + body.size();
  size_t padding = spec.width > length ? spec.width - length : 0;
  if (spec.leftAlign) {
    out.append(sign).append(body);
    Pad(out, padding, u' ');
  } else if (spec.zeroPad && numeric) {
    out.append(sign);
    Pad(out, padding, u'0');
    out.append(body);
  } else {
    Pad(out, padding, u' ');
    out.append(sign).append(body);
  }
}

std::u16string Digits(uint32_t value, unsigned base, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char16_t buffer[16];
  size_t n = 0;
  do {
    buffer[n++] = static_cast<char16_t>(digits[value % base]);
    value /= base;
  } while (value);
  std::u16string text;
  while (n) text += buffer[--n];
  return text;
}

// Formats the whole text; the caller bounds it.
std::u16string Format(LPCWSTR format, va_list args) {
  std::u16string out;
  for (const WCHAR* p = format; *p;) {
    if (*p != u'%') {
      out += *p++;
      continue;
    }
    const WCHAR* start = p++;
    Spec spec;
    for (;; ++p) {
      if (*p == u'-') spec.leftAlign = true;
      else if (*p == u'0') spec.zeroPad = true;
      else break;
    }
    while (*p >= u'0' && *p <= u'9') spec.width = spec.width * 10 + (*p++ - u'0');
    if (*p == u'l') ++p;
    else if (*p == u'h') spec.shortArg = true, ++p;
    switch (*p) {
      case u'%':
        out += u'%';
        break;
      case u'd':
      case u'i': {
        int32_t value = va_arg(args, int);
        if (spec.shortArg) value = static_cast<int16_t>(value);
        uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
        PutField(out, spec, value < 0 ? u"-" : u"", Digits(magnitude, 10, false), true);
        break;
      }
      case u'u':
      case u'x':
      case u'X': {
        uint32_t value = va_arg(args, unsigned int);
        if (spec.shortArg) value = static_cast<uint16_t>(value);
        PutField(out, spec, u"", Digits(value, *p == u'u' ? 10 : 16, *p == u'X'), true);
        break;
      }
      case u'c': {
        char16_t unit = static_cast<char16_t>(va_arg(args, int));
        PutField(out, spec, u"", std::u16string_view(&unit, 1), false);
        break;
      }
      case u's': {
        const WCHAR* text = va_arg(args, const WCHAR*);
        PutField(out, spec, u"", text ? text : u"(null)", false);
        break;
      }
      default:
        // Unknown or cut short: copy what was read, the conversion letter too.
        if (*p) ++p;
        out.append(start, p);
        continue;
    }
    ++p;
  }
  return out;
}

// Copies as much of text as fits in count units with a terminator, never
// keeping half a surrogate pair; returns the units copied.
size_t CopyBounded(LPWSTR buffer, size_t count, std::u16string_view text) {
  size_t n = SurrogateSafeCut(text, count - 1);
  text.copy(buffer, n);
  buffer[n] = 0;
  return n;
}

}  // namespace

int vswprintf(LPWSTR buffer, size_t count, LPCWSTR format, va_list args) {
  if (!buffer || count == 0 || !format) return -1;
  std::u16string text = Format(format, args);
  size_t n = CopyBounded(buffer, count, text);
  return n == text.size() ? static_cast<int>(n) : -1;
}

int swprintf(LPWSTR buffer, size_t count, LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  int result = vswprintf(buffer, count, format, args);
  va_end(args);
  return result;
}

int wsprintfW(LPWSTR buffer, LPCWSTR format, ...) {
  if (!buffer || !format) return 0;
  va_list args;
  va_start(args, format);
  std::u16string text = Format(format, args);
  va_end(args);
  return static_cast<int>(CopyBounded(buffer, 1024, text));
}
