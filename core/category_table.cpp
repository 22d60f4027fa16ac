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

// Adds one name, cut to the table's width, unless the table holds it already.
static void AddCategoryName(LPCWSTR piece) {
  WCHAR name[TextUnits];
  CopyCut(name, piece, TextChars);
  for (int i = 0; i < categoryCount; ++i) {
    if (lstrcmpW(CategoryTable[i], name) == 0) return;
  }
  lstrcpyW(CategoryTable[categoryCount], name);
  ++categoryCount;
}

void CollectCategories(LPCWSTR list) {
  if (!list || !list[0]) return;
  BSTR names = SysAllocString(list);
  if (!names) return;
  FoldCommaSpace(names);
  WCHAR* piece = names;
  for (;;) {
    WCHAR* end = piece;
    while (*end && *end != u',') ++end;
    bool last = *end == 0;
    *end = 0;
    if (*piece) {
      if (categoryCount == CategoryTableSize) break;
      AddCategoryName(piece);
    }
    if (last) break;
    piece = end + 1;
  }
  SysFreeString(names);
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
