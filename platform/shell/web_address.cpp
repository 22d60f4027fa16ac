/*
 * Turns UTF-16 text into a plain ASCII web address or refuses it. WebAddressToOpen joins surrogate
 * pairs into code points, checks the scheme, then walks the text once, copying permitted ASCII and
 * percent-encoding the UTF-8 bytes of the rest. The host is checked last, on the code points and
 * not on the encoded output. A failed check yields nullopt, so a partly built address never gets
 * out.
 */
#include "shell/web_address.h"

#include <cstdint>

#include "kernel/utf.h"

namespace tivvel::shell {
namespace {

bool IsAsciiAlnum(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool IsHexDigit(char32_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The ASCII an address may hold (RFC 3986: unreserved, reserved and '%').
bool IsAddressAscii(char32_t c) {
  if (IsAsciiAlnum(c)) return true;
  for (char allowed : std::string_view("-._~:/?#[]@!$&'()*+,;=%"))
    if (c == static_cast<char32_t>(allowed)) return true;
  return false;
}

// Characters beyond ASCII that only hide or fake what an address says:
// C1 controls, spaces of every width, invisible formatting marks.
bool IsHiddenOrSpace(char32_t c) {
  // 0x2010 to 0x2027 stay allowed: they are visible dashes, quotes and dots, while the ranges on
  // either side hold direction marks and overrides.
  return (c >= 0x80 && c <= 0xA0) || c == 0xAD || c == 0x1680 || c == 0x180E || (c >= 0x2000 && c <= 0x200F) ||
         (c >= 0x2028 && c <= 0x202F) || (c >= 0x205F && c <= 0x206F) || c == 0x3000 || c == 0xFEFF ||
         (c >= 0xFFF9 && c <= 0xFFFB);
}

// The code points of text, or nullopt when it holds a lone surrogate.
std::optional<std::u32string> CodePoints(std::u16string_view text) {
  std::u32string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return std::nullopt;
      // Each half carries 10 bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      out.push_back(0x10000 + ((char32_t{unit} - 0xD800) << 10) + (char32_t{text[i + 1]} - 0xDC00));
      ++i;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      return std::nullopt;
    } else {
      out.push_back(unit);
    }
  }
  return out;
}

// Only text is lowered, so prefix must be given in lower case.
bool StartsWithNoCase(std::u32string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char32_t c = text[i];
    if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    if (c != static_cast<char32_t>(prefix[i])) return false;
  }
  return true;
}

bool AllDigits(std::u32string_view text) {
  // Refusing empty text here is what refuses a colon with no port after it, as in "host:".
  if (text.empty()) return false;
  for (char32_t c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// host = IP literal in brackets, or a name; each with an optional port.
bool IsHost(std::u32string_view host) {
  if (host.empty()) return false;
  if (host.front() == '[') {
    size_t close = host.find(']');
    // A close of 1 means "[]", an empty literal. For "[::1]:80" close is 4 and the rest ":80" must
    // be a colon and digits.
    if (close == std::u32string_view::npos || close == 1) return false;
    for (char32_t c : host.substr(1, close - 1))
      if (!IsHexDigit(c) && c != ':' && c != '.') return false;
    std::u32string_view rest = host.substr(close + 1);
    return rest.empty() || (rest.front() == ':' && AllDigits(rest.substr(1)));
  }
  // The first colon ends the name, so an IPv6 address without brackets fails: what follows its
  // first colon is not all digits.
  size_t colon = host.find(':');
  std::u32string_view name = host.substr(0, colon);
  if (colon != std::u32string_view::npos && !AllDigits(host.substr(colon + 1))) return false;
  // At least one letter, digit or character beyond ASCII is required, so "..", "-" and a lone port
  // are no hosts.
  bool named = false;
  for (char32_t c : name) {
    if (c >= 0x80 || IsAsciiAlnum(c)) named = true;
    else if (c != '-' && c != '.' && c != '_' && c != '~' && c != '%') return false;
  }
  return named;
}

}  // namespace

void AppendPercentEncoded(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out.push_back('%');
  out.push_back(kHex[byte >> 4]);
  out.push_back(kHex[byte & 15]);
}

std::optional<std::string> WebAddressToOpen(std::u16string_view address) {
  auto points = CodePoints(address);
  if (!points) return std::nullopt;
  std::u32string_view text = *points;
  size_t schemeEnd;
  if (StartsWithNoCase(text, "http://")) schemeEnd = 7;
  else if (StartsWithNoCase(text, "https://")) schemeEnd = 8;
  else return std::nullopt;

  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c < 0x80) {
      if (!IsAddressAscii(c)) return std::nullopt;
      // A '%' must lead two hex digits. The length test comes first, which keeps the two reads
      // after it inside the text.
      if (c == '%' && (i + 2 >= text.size() || !IsHexDigit(text[i + 1]) || !IsHexDigit(text[i + 2])))
        return std::nullopt;
      out.push_back(static_cast<char>(c));
      continue;
    }
    if (IsHiddenOrSpace(c)) return std::nullopt;
    // ToUtf8 is given UTF-16, so a code point above 0xFFFF is split into its pair again. U+00E9 is
    // one unit and comes out as "%C3%A9".
    std::u16string unit = c >= 0x10000 ? std::u16string{static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)),
                                                        static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF))}
                                       : std::u16string(1, static_cast<char16_t>(c));
    for (unsigned char byte : kernel::ToUtf8(unit)) AppendPercentEncoded(out, byte);
  }

  std::u32string_view rest = text.substr(schemeEnd);
  std::u32string_view authority = rest.substr(0, rest.find_first_of(U"/?#"));
  size_t at = authority.rfind('@');
  if (!IsHost(at == std::u32string_view::npos ? authority : authority.substr(at + 1))) return std::nullopt;
  return out;
}

}  // namespace tivvel::shell
