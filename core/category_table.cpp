#include "core/category_table.h"

#include <objbase.h>

WCHAR CategoryTable[CategoryTableSize][TextUnits];
int categoryCount = 2;

// An index of the used entries by a hash of their text, so that a name is
// found without comparing it against every entry: every task's names pass
// through here on every rebuild. It holds entry number + 1 (0: a free slot)
// and covers entries below indexedCount; a rebuild sets categoryCount back
// to 2 itself, so a count that differs from indexedCount means the index is
// made again from the table as it stands.
static const int IndexSlots = 256;   // a power of two, well above the table's size
static BYTE categoryIndex[IndexSlots];
static int indexedCount = -1;

static unsigned HashName(LPCWSTR name) {
  unsigned hash = 2166136261u;
  for (; *name; ++name) hash = (hash ^ static_cast<unsigned>(*name)) * 16777619u;
  return hash;
}

// The slot of name in the index: the one holding it, or the free one where
// it goes.
static int FindSlot(LPCWSTR name) {
  int slot = static_cast<int>(HashName(name) & (IndexSlots - 1));
  while (categoryIndex[slot] != 0 && lstrcmpW(CategoryTable[categoryIndex[slot] - 1], name) != 0)
    slot = (slot + 1) & (IndexSlots - 1);
  return slot;
}

static void IndexTable() {
  for (int i = 0; i < IndexSlots; ++i) categoryIndex[i] = 0;
  for (int i = 0; i < categoryCount; ++i) {
    int slot = FindSlot(CategoryTable[i]);
    if (categoryIndex[slot] == 0) categoryIndex[slot] = static_cast<BYTE>(i + 1);
  }
  indexedCount = categoryCount;
}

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
  if (indexedCount != categoryCount) IndexTable();
  int slot = FindSlot(name);
  if (categoryIndex[slot] != 0) return;
  lstrcpyW(CategoryTable[categoryCount], name);
  categoryIndex[slot] = static_cast<BYTE>(categoryCount + 1);
  ++categoryCount;
  ++indexedCount;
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
  indexedCount = -1;   // the entries moved
}
