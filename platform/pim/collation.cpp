#include "pim/collation.h"
#include <unicode/ucol.h>
#include <cstdint>
#include <memory>
#include <vector>

namespace pim {

namespace {

struct CollatorCloser {
  void operator()(UCollator* c) const { ucol_close(c); }
};

// A collator is not safe to share between threads; each thread opens its own.
UCollator* Collator() {
  thread_local std::unique_ptr<UCollator, CollatorCloser> collator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCollator, CollatorCloser> made(ucol_open("", &status));
    if (made) ucol_setStrength(made.get(), UCOL_SECONDARY);
    return made;
  }();
  return collator.get();
}

}  // namespace

std::string_view SortKeyInBuffer(std::u16string_view text) {
  UCollator* collator = Collator();
  if (!collator) return std::string_view(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
  thread_local std::vector<uint8_t> buffer(256);
  auto* data = reinterpret_cast<const UChar*>(text.data());
  auto length = static_cast<int32_t>(text.size());
  if (buffer.size() < text.size() * 3 + 16) buffer.resize(text.size() * 3 + 16);
  int32_t needed = ucol_getSortKey(collator, data, length, buffer.data(), static_cast<int32_t>(buffer.size()));
  if (needed > static_cast<int32_t>(buffer.size())) {
    buffer.resize(static_cast<size_t>(needed));
    needed = ucol_getSortKey(collator, data, length, buffer.data(), needed);
  }
  // Without the terminating zero.
  return std::string_view(reinterpret_cast<const char*>(buffer.data()), needed > 0 ? static_cast<size_t>(needed) - 1 : 0);
}

// Copied out of the buffer at its length: a key lives as long as its row,
// so it holds no more than it needs.
std::string SortKey(std::u16string_view text) { return std::string(SortKeyInBuffer(text)); }

int CompareText(std::u16string_view a, std::u16string_view b) {
  UCollator* collator = Collator();
  if (!collator) return a.compare(b);
  return ucol_strcoll(collator, reinterpret_cast<const UChar*>(a.data()), static_cast<int32_t>(a.size()),
                      reinterpret_cast<const UChar*>(b.data()), static_cast<int32_t>(b.size()));
}

}  // namespace pim
