// The task list's category and text routines on arbitrary UTF-16: the input
// is cut at zero units into a filter text, a text, a part and category lists.
// Every routine must stay inside its buffers, and the category table inside
// its 100 entries of at most 74 characters.
#include <string>
#include "core/category_table.h"
#include "core/filters.h"
#include "core/text.h"
#include "fuzz_input.h"

namespace {

void Check(bool holds) {
  if (!holds) __builtin_trap();
}

size_t Length(const WCHAR* text) {
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto strings = fuzz::Strings(fuzz::Units(data, size), 3);
  const std::u16string& filter = strings[0];
  std::u16string text = strings[1], part = strings[2];

  CopyCut(categoryFilter, filter.c_str(), TextChars);
  Check(Length(categoryFilter) <= TextChars);
  Check(ContainsNoCase(text.c_str(), u""));
  bool contained = ContainsNoCase(text.c_str(), part.c_str());
  if (text.find(part) != std::u16string::npos) Check(contained);

  std::u16string folded = text;
  FoldCommaSpace(folded.data());
  Check(folded.size() == text.size());
  std::u16string mapped = part;
  MapCharacters(mapped.data(), u",", u"\x0001");
  Check(mapped.find(u',') == std::u16string::npos);

  int ab = CompareCategoryNames(text.c_str(), part.c_str());
  int ba = CompareCategoryNames(part.c_str(), text.c_str());
  Check((ab < 0 && ba > 0) || (ab > 0 && ba < 0) || (ab == 0 && ba == 0));

  SeedCategoryTable();
  for (size_t i = 1; i < strings.size(); ++i) {
    CategoryMatches(strings[i].c_str());
    CollectCategories(strings[i].c_str());
  }
  SortCategoryTable();
  Check(categoryCount >= 2 && categoryCount <= CategoryTableSize);
  Check(CategoryTable[0][0] == 0 && CategoryTable[1][0] == NoCategory && CategoryTable[1][1] == 0);
  for (int i = 0; i < categoryCount; ++i) Check(Length(CategoryTable[i]) <= TextChars);
  return 0;
}
