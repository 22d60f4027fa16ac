/*
 * Turns the filter variables into the captions of status bar panes 0 to 3. UpdateStatusPanes
 * chooses which writers run, and each reads its filter at that moment, so a filter has to be
 * changed before the call.
 */
#include "core/category_table.h"
#include "core/filters.h"
#include "core/task_list_view.h"

// A pane caption holds the text filter between two quotes.
const int CaptionChars = TextChars + 2;

static void WriteCategoryPane() {
  // The empty text and U+0001 are markers with nothing to show, so they get words of their own.
  if (!categoryFilter[0])
    SetStatusPaneText(0, u"all cat.");
  else if (categoryFilter[0] == NoCategory)
    SetStatusPaneText(0, u"no cat.");
  else
    SetStatusPaneText(0, categoryFilter);
}

static void WriteStatusPane() {
  if (statusFilter == StatusCompleted)
    SetStatusPaneText(1, u"complet.");
  else if (statusFilter == StatusAll)
    SetStatusPaneText(1, u"all stat.");
  else
    SetStatusPaneText(1, u"active");
}

static void WriteDatePane() {
  if (dateFilter == DateFuture)
    SetStatusPaneText(2, u"future");
  else if (dateFilter == DateAll)
    SetStatusPaneText(2, u"all date");
  else
    SetStatusPaneText(2, u"current");
}

static void WriteTextPane() {
  if (!textFilter[0]) {
    SetStatusPaneText(3, u"no filter");
    return;
  }
  // Room for the worst case: 74 characters and two quotes make 76, plus the terminating zero.
  // CaptionChars is 76 as well, so a full-length filter keeps its closing quote.
  WCHAR quoted[CaptionChars + 3];
  lstrcpyW(quoted, u"\"");
  lstrcatW(quoted, textFilter);
  lstrcatW(quoted, u"\"");
  WCHAR caption[CaptionChars + 1];
  SetStatusPaneText(3, CopyCut(caption, quoted, CaptionChars));
}

void UpdateStatusPanes(int pane) {
  if (pane == -1 || pane == 0) WriteCategoryPane();
  if (pane == -1 || pane == 1) WriteStatusPane();
  if (pane == -1 || pane == 2) WriteDatePane();
  if (pane == -1 || pane == 3) WriteTextPane();
}
