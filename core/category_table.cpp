#include "core/category_table.h"

#include <objbase.h>

WCHAR CategoryTable[CategoryTableSize][TextUnits];
int categoryCount = 2;

void SeedCategoryTable() {
  CategoryTable[0][0] = 0;
  CategoryTable[1][0] = NoCategory;
  CategoryTable[1][1] = 0;
  categoryCount = 2;
}

// Adds one name, the piece of `length` units at piece cut to the table's
// width (as CopyCut cuts: never half a surrogate pair), unless the table
// holds it already.
static void AddCategoryName(LPCWSTR piece, int length) {
  WCHAR name[TextUnits];
  int n = length < TextChars ? length : TextChars;
  if (n < length && n > 0 && piece[n - 1] >= 0xD800 && piece[n - 1] <= 0xDBFF) --n;
  for (int i = 0; i < n; ++i) name[i] = piece[i];
  name[n] = 0;
  // Every task's names pass through here: the first unit settles most.
  for (int i = 0; i < categoryCount; ++i) {
    if (CategoryTable[i][0] == name[0] && lstrcmpW(CategoryTable[i], name) == 0) return;
  }
  lstrcpyW(CategoryTable[categoryCount], name);
  ++categoryCount;
}

// The pieces between commas, where the spaces right after a comma also
// separate (the store writes "a, b"); empty pieces name nothing. Read in
// place: this runs for every task of every rebuild.
void CollectCategories(LPCWSTR list) {
  if (!list || !list[0]) return;
  LPCWSTR piece = list;
  for (;;) {
    LPCWSTR end = piece;
    while (*end && *end != u',') ++end;
    if (end > piece) {
      if (categoryCount == CategoryTableSize) break;
      AddCategoryName(piece, static_cast<int>(end - piece));
    }
    if (!*end) break;
    piece = end + 1;
    while (*piece == u' ') ++piece;
  }
}

void SortCategoryTable() {
  // At most 100 entries: an insertion sort is plenty.
  WCHAR entry[TextUnits];
  for (int i = 1; i < categoryCount; ++i) {
    lstrcpyW(entry, CategoryTable[i]);
    int j = i;
    while (j > 0 && CompareCategoryNames(CategoryTable[j - 1], entry) > 0) {
      lstrcpyW(CategoryTable[j], CategoryTable[j - 1]);
      --j;
    }
    lstrcpyW(CategoryTable[j], entry);
  }
}
