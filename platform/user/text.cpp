#include "user/text.h"

namespace tivvel::user {

int CopyBounded(std::u16string_view text, LPWSTR buffer, int count) {
  if (!buffer || count <= 0) return 0;
  size_t n = std::min(text.size(), static_cast<size_t>(count - 1));
  // A high surrogate at the cut would be left without its partner.
  if (n > 0 && n < text.size() && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
  text.copy(buffer, n);
  buffer[n] = 0;
  return static_cast<int>(n);
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (towlowerW(a[i]) != towlowerW(b[i])) return false;
  return true;
}

}  // namespace tivvel::user
