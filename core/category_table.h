// The catalogue of category names from which the category filter is chosen.
//
// Entry 0 is the empty text (all categories), entry 1 the one-character text
// U+0001 (no category), then at most 98 distinct names (compared exactly, so
// Work and work are two). Only entries below categoryCount are used.
// SeedCategoryTable runs once at process start; every rebuild of the list
// sets categoryCount back to 2, calls CollectCategories for each task read
// and then SortCategoryTable. Between rebuilds the table does not change.
#pragma once
#include "core/text.h"

const int CategoryTableSize = 100;
const WCHAR NoCategory = 0x0001;

extern WCHAR CategoryTable[CategoryTableSize][TextUnits];
extern int categoryCount;

// Writes the two fixed entries and sets categoryCount to 2.
void SeedCategoryTable();

// Adds the names of one task's category list (names separated by commas, a
// comma optionally followed by blanks) that the table does not hold yet, each
// cut to TextChars. Once the table is full, further names are dropped.
void CollectCategories(LPCWSTR list);

// Sorts the used entries by CompareCategoryNames; entries 0 and 1 stay first.
void SortCategoryTable();
