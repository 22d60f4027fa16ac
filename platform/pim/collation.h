// Ordering of texts as people expect it: ICU's root collator at secondary
// strength, so case is ignored and an accented letter sorts beside its base
// letter. Sort keys compare with memcmp (std::string's operator<).
#pragma once
#include <string>
#include <string_view>

namespace pim {

std::string SortKey(std::u16string_view text);
// The same key in a buffer of this thread, valid until its next call.
std::string_view SortKeyInBuffer(std::u16string_view text);
// <0, 0, >0 as a sorts before, equal to, after b.
int CompareText(std::u16string_view a, std::u16string_view b);

}  // namespace pim
