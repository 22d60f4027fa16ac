// The small string routines of the task list, on UTF-16 text.
//
// Texts that the user types or that name a category live in buffers of
// TextUnits units: at most TextChars characters and a terminating zero.
// Longer texts are cut with CopyCut, never rejected.
#pragma once
#include <windows.h>

const int TextUnits = 75;
const int TextChars = TextUnits - 1;

// Copies at most maxChars units of source (null counts as empty) into target,
// which holds maxChars + 1 units, and terminates it. A cut that would leave
// the first half of a surrogate pair at the end drops that half too.
// Returns target.
LPWSTR CopyCut(LPWSTR target, LPCWSTR source, int maxChars);

// True when part occurs in text, letter case ignored; an empty part occurs in
// every text, an empty one included. Neither argument is changed.
bool ContainsNoCase(LPCWSTR text, LPCWSTR part);

// Every space that follows a comma becomes a comma, so a run of spaces after
// a comma turns into commas; other spaces stay.
void FoldCommaSpace(LPWSTR text);

// Every character of text found in set becomes the character at the same
// position of replacements.
void MapCharacters(LPWSTR text, LPCWSTR set, LPCWSTR replacements);

// The sort order of category names: case-insensitive, a proper prefix first;
// negative, zero or positive.
int CompareCategoryNames(LPCWSTR a, LPCWSTR b);
