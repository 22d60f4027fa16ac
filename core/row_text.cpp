#include "core/dates.h"
#include "core/task_list.h"
#include "core/text.h"

const int RowSubjectChars = 65;

void BuildRowText(LPWSTR text, LONG importance, DATE dueDate, DATE startDate, bool recurring, bool complete,
                  LPCWSTR subject, DATE today) {
  if (importance == 2)
    lstrcpyW(text, u"+ ");
  else if (importance == 1)
    lstrcpyW(text, u"   ");
  else
    lstrcpyW(text, u"-- ");
  if (LiesBeforeToday(dueDate, today)) lstrcatW(text, u"[d] ");
  // The same comparison as the current-date filter: "[f] " marks exactly
  // the tasks that it hides.
  if (startDate != NoDate && LiesAfterToday(startDate, today)) lstrcatW(text, u"[f] ");
  if (recurring) lstrcatW(text, u"[r] ");
  if (complete) lstrcatW(text, u"[c] ");
  int used = lstrlenW(text);
  CopyCut(text + used, subject, RowSubjectChars);
}
