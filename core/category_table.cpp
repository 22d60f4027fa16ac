#include "core/category_table.h"

#include <objbase.h>

WCHAR CategoryTable[CategoryTableSize][TextUnits];
int categoryCount = 2;

// An index of the used entries by a hash of their text, so that a name is
// found without comparing it against every entry: every task's names pass
// through here on every rebuild. A slot holds entry number + 1 (0: free),
// that entry's length and its text's hash; the index covers the entries
// below indexedCount. A rebuild sets categoryCount back to 2 itself, so a
// count that differs from indexedCount means the index is made again from
// the table as it stands.
static const int IndexSlots = 256;   // a power of two, well above the table's size
static BYTE slotEntry[IndexSlots];
static BYTE slotLength[IndexSlots];
static unsigned slotHash[IndexSlots];
static int indexedCount = -1;

static const unsigned HashStart = 2166136261u;

static unsigned HashStep(unsigned hash, WCHAR unit) { return (hash ^ static_cast<unsigned>(unit)) * 16777619u; }

static unsigned HashUnits(LPCWSTR units, int length) {
  unsigned hash = HashStart;
  for (int i = 0; i < length; ++i) hash = HashStep(hash, units[i]);
  return hash;
}

static BOOL SameUnits(LPCWSTR a, LPCWSTR b, int length) {
  for (int i = 0; i < length; ++i)
    if (a[i] != b[i]) return FALSE;
  return TRUE;
}

// The slot of the `length` units at name: the one holding them, or the
// free one where they go.
static int FindSlot(LPCWSTR name, int length, unsigned hash) {
  int slot = static_cast<int>(hash & (IndexSlots - 1));
  while (slotEntry[slot] != 0 &&
         !(slotHash[slot] == hash && slotLength[slot] == length &&
           SameUnits(CategoryTable[slotEntry[slot] - 1], name, length)))
    slot = (slot + 1) & (IndexSlots - 1);
  return slot;
}

static void IndexEntry(int slot, int entry, int length, unsigned hash) {
  slotEntry[slot] = static_cast<BYTE>(entry + 1);
  slotLength[slot] = static_cast<BYTE>(length);
  slotHash[slot] = hash;
}

static void IndexTable() {
  for (int i = 0; i < IndexSlots; ++i) slotEntry[i] = 0;
  for (int i = 0; i < categoryCount; ++i) {
    int length = lstrlenW(CategoryTable[i]);
    unsigned hash = HashUnits(CategoryTable[i], length);
    int slot = FindSlot(CategoryTable[i], length, hash);
    if (slotEntry[slot] == 0) IndexEntry(slot, i, length, hash);
  }
  indexedCount = categoryCount;
}

void SeedCategoryTable() {
  CategoryTable[0][0] = 0;
  CategoryTable[1][0] = NoCategory;
  CategoryTable[1][1] = 0;
  categoryCount = 2;
}

// Adds one name, the `n` units at piece, unless the table holds it already;
// hash is HashUnits of them.
static void AddCategoryName(LPCWSTR piece, int n, unsigned hash) {
  if (indexedCount != categoryCount) IndexTable();
  int slot = FindSlot(piece, n, hash);
  if (slotEntry[slot] != 0) return;
  WCHAR* entry = CategoryTable[categoryCount];
  for (int i = 0; i < n; ++i) entry[i] = piece[i];
  entry[n] = 0;
  IndexEntry(slot, categoryCount, n, hash);
  ++categoryCount;
  ++indexedCount;
}

// The pieces between commas, where the spaces right after a comma also
// separate (the store writes "a, b"); empty pieces name nothing. Each name
// is cut to the table's width as CopyCut cuts (never half a surrogate
// pair). Read in place, each piece hashed as it is found: this runs for
// every task of every rebuild.
void CollectCategories(LPCWSTR list) {
  if (!list || !list[0]) return;
  LPCWSTR piece = list;
  for (;;) {
    // The hash of the first TextChars units, and of one fewer for a cut
    // that would split a pair.
    LPCWSTR end = piece;
    unsigned hash = HashStart, shorter = HashStart;
    for (; *end && *end != u','; ++end) {
      if (end - piece < TextChars) {
        shorter = hash;
        hash = HashStep(hash, *end);
      }
    }
    int length = static_cast<int>(end - piece);
    if (length > 0) {
      if (categoryCount == CategoryTableSize) break;
      int n = length < TextChars ? length : TextChars;
      if (n < length && piece[n - 1] >= 0xD800 && piece[n - 1] <= 0xDBFF) {
        --n;
        hash = shorter;
      }
      AddCategoryName(piece, n, hash);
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
