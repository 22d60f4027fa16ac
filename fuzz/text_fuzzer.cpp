// The task list's category and text routines on arbitrary UTF-16: the input
// is cut at zero units into a filter text, a text, a part and category lists.
// Every routine must stay inside its buffers and leave its read-only
// arguments alone, and the category table must hold exactly the names the
// plain rule gives (fold the blanks after commas, split at commas, cut to 74,
// keep the first 98 distinct), within its 100 entries of at most 74.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#include "core/category_table.h"
#include "core/filters.h"
#include "core/text.h"
#include "fuzz_input.h"

namespace {

// A broken property names itself before the trap, for whoever triages it.
[[noreturn]] void Fail(const char* property, int line) {
  std::fprintf(stderr, "text_fuzzer.cpp:%d: %s does not hold\n", line, property);
  __builtin_trap();
}
#define Check(property) ((property) ? (void)0 : Fail(#property, __LINE__))

size_t Length(const WCHAR* text) {
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

bool HasSurrogates(const std::u16string& text) {
  return std::any_of(text.begin(), text.end(), [](char16_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; });
}

// The table the plain rule makes of these lists, before sorting.
std::vector<std::u16string> ExpectedTable(const std::vector<std::u16string>& lists) {
  std::vector<std::u16string> table = {u"", u"\x0001"};
  for (const std::u16string& list : lists) {
    std::u16string folded = list;
    for (size_t i = 0; i + 1 < folded.size(); ++i)
      if (folded[i] == u',' && folded[i + 1] == u' ') folded[i + 1] = u',';
    size_t start = 0;
    while (start <= folded.size()) {
      size_t end = folded.find(u',', start);
      if (end == std::u16string::npos) end = folded.size();
      std::u16string name = folded.substr(start, std::min<size_t>(end - start, TextChars));
      if (!name.empty()) {
        if (table.size() == CategoryTableSize) return table;
        if (std::find(table.begin(), table.end(), name) == table.end()) table.push_back(name);
      }
      start = end + 1;
    }
  }
  return table;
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
  std::vector<std::u16string> lists(strings.begin() + 1, strings.end());
  for (const std::u16string& list : lists) {
    std::u16string before = list;
    CategoryMatches(list.c_str());
    CollectCategories(list.c_str());
    Check(list == before);
  }
  SortCategoryTable();
  Check(categoryCount >= 2 && categoryCount <= CategoryTableSize);
  Check(CategoryTable[0][0] == 0 && CategoryTable[1][0] == NoCategory && CategoryTable[1][1] == 0);
  for (int i = 0; i < categoryCount; ++i) Check(Length(CategoryTable[i]) <= TextChars);

  // Where no cut can meet a surrogate pair, the names are exactly the rule's.
  if (std::none_of(lists.begin(), lists.end(), HasSurrogates)) {
    std::vector<std::u16string> expected = ExpectedTable(lists);
    std::vector<std::u16string> got(CategoryTable, CategoryTable + categoryCount);
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    Check(got == expected);
  }
  return 0;
}
