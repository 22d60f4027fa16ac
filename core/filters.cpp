#include "core/filters.h"

#include "core/category_table.h"
#include "core/dates.h"

WCHAR categoryFilter[TextUnits];
int statusFilter = StatusActive;
int dateFilter = DateCurrent;
WCHAR textFilter[TextUnits];

bool FilterNamesCategory() { return categoryFilter[0] > NoCategory; }

bool CategoryMatches(LPCWSTR list) {
  if (!categoryFilter[0]) return true;
  if (categoryFilter[0] == NoCategory) return !list || !list[0];

  // Every name of the list ends up between two U+0001, and so does the
  // filter, so only whole names match.
  const WCHAR delimiter[] = {NoCategory, 0};
  WCHAR wrappedFilter[TextUnits + 2];
  lstrcpyW(wrappedFilter, delimiter);
  lstrcatW(wrappedFilter, categoryFilter);
  lstrcatW(wrappedFilter, delimiter);
  WCHAR pattern[TextUnits];
  CopyCut(pattern, wrappedFilter, TextChars);

  // The whole list takes part, however long: the category table offers
  // every name of it, so every name has to be able to match.
  int length = list ? lstrlenW(list) : 0;
  BSTR wrapped = SysAllocStringLen(nullptr, static_cast<UINT>(length + 2));
  if (!wrapped) return false;
  wrapped[0] = NoCategory;
  for (int i = 0; i < length; ++i) wrapped[i + 1] = list[i];
  wrapped[length + 1] = NoCategory;
  FoldCommaSpace(wrapped);
  MapCharacters(wrapped, u",", delimiter);
  bool matches = ContainsNoCase(wrapped, pattern);
  SysFreeString(wrapped);
  return matches;
}

bool DateMatches(DATE startDate, DATE today) {
  bool hasStart = startDate != NoDate;
  switch (dateFilter) {
    case DateCurrent:
      return !hasStart || !LiesAfterToday(startDate, today);
    case DateFuture:
      return hasStart && LiesAfterToday(startDate, today);
    default:
      return true;
  }
}

bool TextMatches(LPCWSTR subject) { return ContainsNoCase(subject, textFilter); }

bool StatusMatches(bool complete) {
  return complete ? statusFilter != StatusActive : statusFilter != StatusCompleted;
}
