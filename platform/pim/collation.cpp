#include "pim/collation.h"
#include <unicode/ucol.h>
#include <memory>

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

std::string SortKey(std::u16string_view text) {
  UCollator* collator = Collator();
  if (!collator) return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
  std::string key(text.size() * 2 + 16, '\0');
  auto* data = reinterpret_cast<const UChar*>(text.data());
  auto length = static_cast<int32_t>(text.size());
  int32_t needed = ucol_getSortKey(collator, data, length, reinterpret_cast<uint8_t*>(key.data()),
                                   static_cast<int32_t>(key.size()));
  if (needed > static_cast<int32_t>(key.size())) {
    key.resize(needed);
    needed = ucol_getSortKey(collator, data, length, reinterpret_cast<uint8_t*>(key.data()), needed);
  }
  key.resize(needed > 0 ? needed - 1 : 0);   // without the terminating zero
  return key;
}

int CompareText(std::u16string_view a, std::u16string_view b) {
  UCollator* collator = Collator();
  if (!collator) return a.compare(b);
  return ucol_strcoll(collator, reinterpret_cast<const UChar*>(a.data()), static_cast<int32_t>(a.size()),
                      reinterpret_cast<const UChar*>(b.data()), static_cast<int32_t>(b.size()));
}

}  // namespace pim
