// The LISTBOX class through its messages: return values, selection rules,
// notifications, scrolling, subclassing and what a change repaints.
#include <string>

#include "controls/fixture.h"

namespace {

// Checks a LISTBOX by sending it messages and comparing return values, the selection, the style
// bits, the update region and the notifications logged by the parent. The helpers wrap the
// messages used most: MakeList creates the box, Add fills it, and Row, Sel and ItemHeight read it
// back. Row positions are computed from the item height the list reports, so the tests do not
// depend on a font size. Tests that count notifications drain the log after filling the list, so
// that only the later steps are compared.
class ListBoxTest : public ControlTest {
 protected:
  HWND MakeList(DWORD style = LBS_NOTIFY | WS_VSCROLL, int height = 100) {
    return Create(u"LISTBOX", style, 200, height);
  }
  static void Add(HWND lb, std::initializer_list<const char16_t*> rows) {
    for (const char16_t* r : rows) SendMessageW(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(r));
  }
  // LB_GETTEXT is given no buffer size, so a row read here must fit in 128 units with its
  // terminator. The zeroed buffer yields an empty string if nothing is copied.
  static std::u16string Row(HWND lb, int i) {
    WCHAR buffer[128] = {0};
    SendMessageW(lb, LB_GETTEXT, i, reinterpret_cast<LPARAM>(buffer));
    return buffer;
  }
  static LRESULT Sel(HWND lb) { return SendMessageW(lb, LB_GETCURSEL, 0, 0); }
  static int ItemHeight(HWND lb) { return static_cast<int>(SendMessageW(lb, LB_GETITEMHEIGHT, 0, 0)); }
  // Reads the live style, not the one given at creation: the list is expected to clear WS_VSCROLL
  // while its rows fit and set it again when they overflow.
  static bool ScrollBarShown(HWND lb) { return (GetWindowLongW(lb, GWL_STYLE) & WS_VSCROLL) != 0; }
};

TEST_F(ListBoxTest, AddStringKeepsOrderAndReturnsIndex) {
  HWND lb = MakeList();
  // Out of alphabetical order and with an empty text, so a list that sorted its rows or skipped
  // the empty one would return other indexes.
  const char16_t* rows[] = {u"b", u"a", u"C", u""};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(SendMessageW(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(rows[i])), i);
  EXPECT_EQ(SendMessageW(lb, LB_GETCOUNT, 0, 0), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Row(lb, i), rows[i]);
    EXPECT_EQ(SendMessageW(lb, LB_GETTEXTLEN, i, 0), static_cast<LRESULT>(std::u16string(rows[i]).size()));
  }
}

TEST_F(ListBoxTest, SortedListOrdersIgnoringCase) {
  HWND lb = MakeList(LBS_SORT);
  // The index is the row's place at the moment it is added. BRAVO goes to 1, between Alpha and
  // charlie; alpha then equals Alpha when case is ignored and lands after it, also at 1.
  struct Case {
    const char16_t* text;
    LRESULT index;
  } cases[] = {{u"delta", 0}, {u"Alpha", 0}, {u"charlie", 1}, {u"BRAVO", 1}, {u"alpha", 1}};
  for (const Case& c : cases)
    EXPECT_EQ(SendMessageW(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(c.text)), c.index);
  const char16_t* expected[] = {u"Alpha", u"alpha", u"BRAVO", u"charlie", u"delta"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Row(lb, i), expected[i]);
  // LB_INSERTSTRING puts a row where it is told, sorted or not.
  EXPECT_EQ(SendMessageW(lb, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(u"zulu")), 0);
  // By sort order zulu would have come last, at index 5.
  EXPECT_EQ(Row(lb, 0), u"zulu");
}

TEST_F(ListBoxTest, InsertAndDeleteMoveTheSelectionWithItsRow) {
  HWND lb = MakeList();
  Add(lb, {u"a", u"b", u"c"});
  EXPECT_EQ(SendMessageW(lb, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>(u"x")), 1);
  // Index -1 appends: the list holds four rows, so the new one gets index 4. With five rows, 5
  // would be the last valid place to insert, and 6 is refused.
  EXPECT_EQ(SendMessageW(lb, LB_INSERTSTRING, -1, reinterpret_cast<LPARAM>(u"end")), 4);
  EXPECT_EQ(SendMessageW(lb, LB_INSERTSTRING, 6, reinterpret_cast<LPARAM>(u"far")), LB_ERR);
  // a x b c end
  SendMessageW(lb, LB_SETCURSEL, 2, 0);   // b
  // LB_DELETESTRING returns the number of rows left, here 4 of 5. Removing a row above the
  // selection lowers the selected index from 2 to 1; removing one below it, as in the next
  // deletion, leaves the index alone.
  EXPECT_EQ(SendMessageW(lb, LB_DELETESTRING, 0, 0), 4);
  EXPECT_EQ(Sel(lb), 1);                  // still b
  EXPECT_EQ(SendMessageW(lb, LB_DELETESTRING, 3, 0), 3);
  EXPECT_EQ(Sel(lb), 1);
  EXPECT_EQ(SendMessageW(lb, LB_DELETESTRING, 1, 0), 2);
  EXPECT_EQ(Sel(lb), LB_ERR);             // its row went
  EXPECT_EQ(SendMessageW(lb, LB_DELETESTRING, 2, 0), LB_ERR);
  EXPECT_EQ(Row(lb, 0), u"x");
  EXPECT_EQ(Row(lb, 1), u"c");
  EXPECT_EQ(SendMessageW(lb, LB_RESETCONTENT, 0, 0), LB_OKAY);
  EXPECT_EQ(SendMessageW(lb, LB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(Sel(lb), LB_ERR);
}

TEST_F(ListBoxTest, IndexesThatNameNoRowGiveLbErr) {
  HWND lb = MakeList();
  Add(lb, {u"one", u"two", u"three"});
  SendMessageW(lb, LB_SETITEMDATA, 1, 4711);
  EXPECT_EQ(SendMessageW(lb, LB_GETITEMDATA, 1, 0), 4711);
  // With three rows, 3 is the first index past the end. The negative values become huge when cast
  // to WPARAM, so the list must refuse them whether it compares signed or unsigned.
  const WPARAM bad[] = {static_cast<WPARAM>(-1), 3, 1000, static_cast<WPARAM>(-5)};
  for (WPARAM i : bad) {
    SCOPED_TRACE(static_cast<long long>(i));
    EXPECT_EQ(SendMessageW(lb, LB_GETITEMDATA, i, 0), LB_ERR);
    EXPECT_EQ(SendMessageW(lb, LB_SETITEMDATA, i, 5), LB_ERR);
    EXPECT_EQ(SendMessageW(lb, LB_GETTEXTLEN, i, 0), LB_ERR);
    EXPECT_EQ(SendMessageW(lb, LB_DELETESTRING, i, 0), LB_ERR);
    // Filled with a marker value, so that a failed call that still wrote to the rectangle would
    // show.
    RECT r{7, 7, 7, 7};
    EXPECT_EQ(SendMessageW(lb, LB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r)), LB_ERR);
    EXPECT_EQ(r.left, 7);
    WCHAR buffer[8] = {u'z', u'z', 0};
    EXPECT_EQ(SendMessageW(lb, LB_GETTEXT, i, reinterpret_cast<LPARAM>(buffer)), LB_ERR);
    EXPECT_EQ(std::u16string(buffer), u"zz");   // nothing copied
  }
  EXPECT_EQ(SendMessageW(lb, LB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageW(lb, LB_GETITEMDATA, 1, 0), 4711);
  // The item data is pointer sized and may be -1 itself.
  SendMessageW(lb, LB_SETITEMDATA, 2, -1);
  // LB_ERR is -1 as well, so the return value alone cannot tell this stored value from a failure;
  // row 2 exists, so it is data.
  EXPECT_EQ(SendMessageW(lb, LB_GETITEMDATA, 2, 0), -1);
}

TEST_F(ListBoxTest, SetCurSelResultsAndNeverNotifies) {
  HWND lb = MakeList();
  Add(lb, {u"a", u"b", u"c"});
  TakeNotes();
  // The cases run in order on one list. Each one that clears follows one that selects a row, so
  // there is a selection to lose. Clearing with -1 returns LB_ERR although it did what was asked.
  struct Case {
    WPARAM index;
    LRESULT result;
    LRESULT selected;
  } cases[] = {
      {1, 1, 1},
      {2, 2, 2},
      {static_cast<WPARAM>(-1), LB_ERR, LB_ERR},   // clears
      {0, 0, 0},
      {3, LB_ERR, LB_ERR},                         // out of range also clears
      {2, 2, 2},
      {static_cast<WPARAM>(-7), LB_ERR, LB_ERR},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SendMessageW(lb, LB_SETCURSEL, c.index, 0), c.result);
    EXPECT_EQ(Sel(lb), c.selected);
  }
  EXPECT_TRUE(TakeNotes().empty());
}

TEST_F(ListBoxTest, FindStringSearchesRoundFromTheRowAfterStart) {
  HWND lb = MakeList();
  Add(lb, {u"- All categories -", u"- No category -", u"Work", u"work", u"Workshop", u"home"});
  // The search begins at the row after start, wraps at the end and tries the start row last. For
  // WORKS from row 4 it passes 5, 0, 1, 2 and 3 before it matches Workshop at 4 itself.
  // LB_FINDSTRING matches a prefix of the row, so homework does not find the shorter home.
  struct Case {
    UINT message;
    int start;
    const char16_t* text;
    LRESULT found;
  } cases[] = {
      {LB_FINDSTRINGEXACT, 0, u"work", 2},                 // case ignored, first after 0
      {LB_FINDSTRINGEXACT, 2, u"WORK", 3},
      {LB_FINDSTRINGEXACT, 3, u"work", 2},                 // round past the end
      {LB_FINDSTRINGEXACT, 0, u"- All categories -", 0},   // the start row comes last
      {LB_FINDSTRINGEXACT, -1, u"- All categories -", 0},  // -1: from the first row
      {LB_FINDSTRINGEXACT, 0, u"Wor", LB_ERR},             // whole text only
      {LB_FINDSTRINGEXACT, 0, u"gone", LB_ERR},
      {LB_FINDSTRINGEXACT, 99, u"HOME", 5},                // a start that names no row
      {LB_FINDSTRING, 0, u"wor", 2},
      {LB_FINDSTRING, 3, u"wor", 4},
      {LB_FINDSTRING, 4, u"WORKS", 4},
      {LB_FINDSTRING, -1, u"h", 5},
      {LB_FINDSTRING, 0, u"homework", LB_ERR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.start << " row " << c.found);
    EXPECT_EQ(SendMessageW(lb, c.message, static_cast<WPARAM>(c.start), reinterpret_cast<LPARAM>(c.text)),
              c.found);
  }
  SendMessageW(lb, LB_RESETCONTENT, 0, 0);
  // Without rows there is nothing to match, not even for an empty text.
  EXPECT_EQ(SendMessageW(lb, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"")), LB_ERR);
}

TEST_F(ListBoxTest, ItemHeightAndRectsFollowScrolling) {
  HWND lb = MakeList(LBS_NOTIFY | WS_VSCROLL, 100);
  int h = ItemHeight(lb);
  EXPECT_GT(h, 8);
  // The height travels in the low word of lParam. The two calls after the check show the accepted
  // range from outside: 0 and 256 are both refused.
  EXPECT_EQ(SendMessageW(lb, LB_SETITEMHEIGHT, 0, MAKELPARAM(h + 2, 0)), LB_OKAY);
  EXPECT_EQ(ItemHeight(lb), h + 2);
  EXPECT_EQ(SendMessageW(lb, LB_SETITEMHEIGHT, 0, MAKELPARAM(0, 0)), LB_ERR);
  EXPECT_EQ(SendMessageW(lb, LB_SETITEMHEIGHT, 0, MAKELPARAM(256, 0)), LB_ERR);
  // Keeps h equal to the height just set, as the rectangles below are computed from it.
  h += 2;
  for (int i = 0; i < 20; ++i) Add(lb, {u"row"});
  RECT r{};
  ASSERT_NE(SendMessageW(lb, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&r)), LB_ERR);
  EXPECT_EQ(r.top, 3 * h);
  EXPECT_EQ(r.bottom, 4 * h);
  EXPECT_EQ(r.left, 0);
  EXPECT_GT(r.right, 100);
  EXPECT_EQ(SendMessageW(lb, LB_SETTOPINDEX, 2, 0), LB_OKAY);
  EXPECT_EQ(SendMessageW(lb, LB_GETTOPINDEX, 0, 0), 2);
  SendMessageW(lb, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&r));
  // Item rectangles are relative to the client area: with row 2 on top, row 3 starts one row down,
  // at (3 - 2) * h.
  EXPECT_EQ(r.top, h);
  // There are 20 rows, so 19 is the last index that can be named.
  EXPECT_EQ(SendMessageW(lb, LB_SETTOPINDEX, 20, 0), LB_ERR);
  // The top index stops where the last row is in view.
  SendMessageW(lb, LB_SETTOPINDEX, 19, 0);
  RECT client{};
  GetClientRect(lb, &client);
  SendMessageW(lb, LB_GETITEMRECT, 19, reinterpret_cast<LPARAM>(&r));
  EXPECT_LE(r.bottom, client.bottom);
  // Together with the check above, this pins the stop exactly: the last row is fully in view, and
  // the gap beneath it is smaller than one row.
  EXPECT_GT(r.bottom + h, client.bottom);
}

TEST_F(ListBoxTest, SelectionIsKeptInView) {
  HWND lb = MakeList(WS_VSCROLL, 100);
  for (int i = 0; i < 50; ++i) Add(lb, {u"row"});
  RECT client{}, r{};
  GetClientRect(lb, &client);
  // The order makes the view jump both ways and reach the two ends: down to 40, up to 3, then the
  // last row, the first, and one in the middle.
  for (int target : {40, 3, 49, 0, 25}) {
    SendMessageW(lb, LB_SETCURSEL, target, 0);
    SendMessageW(lb, LB_GETITEMRECT, target, reinterpret_cast<LPARAM>(&r));
    EXPECT_GE(r.top, 0) << target;
    EXPECT_LE(r.bottom, client.bottom) << target;
  }
}

TEST_F(ListBoxTest, ScrollBarShowsOnlyWhileRowsOverflow) {
  HWND lb = MakeList(WS_VSCROLL, 100);
  // Integer division gives the number of whole rows that fit, so adding exactly this many must not
  // bring up the bar and one more must.
  int fit = 100 / ItemHeight(lb);
  EXPECT_FALSE(ScrollBarShown(lb));
  for (int i = 0; i < fit; ++i) Add(lb, {u"row"});
  EXPECT_FALSE(ScrollBarShown(lb));
  Add(lb, {u"one too many"});
  EXPECT_TRUE(ScrollBarShown(lb));
  SendMessageW(lb, LB_DELETESTRING, 0, 0);
  EXPECT_FALSE(ScrollBarShown(lb));
  // Overflows the list again, so that LB_RESETCONTENT has a bar to remove.
  Add(lb, {u"again"});
  SendMessageW(lb, LB_RESETCONTENT, 0, 0);
  EXPECT_FALSE(ScrollBarShown(lb));
  // A list made without WS_VSCROLL never shows one.
  HWND plain = Create(u"LISTBOX", 0, 200, 100, 11);
  for (int i = 0; i < 30; ++i) Add(plain, {u"row"});
  EXPECT_FALSE(ScrollBarShown(plain));
}

TEST_F(ListBoxTest, ScrollBarTapsAndWheelScroll) {
  HWND lb = MakeList(WS_VSCROLL, 100);
  for (int i = 0; i < 40; ++i) Add(lb, {u"row"});
  ASSERT_TRUE(ScrollBarShown(lb));
  RECT c{};
  GetClientRect(lb, &c);
  int page = c.bottom / ItemHeight(lb);
  // The largest top index that still fills the view: with 6 rows to a page, 40 - 6 = 34.
  int maxTop = 40 - page;
  int barX = c.right + 3;   // the bar lies right of the client area
  auto top = [&] { return static_cast<int>(SendMessageW(lb, LB_GETTOPINDEX, 0, 0)); };

  Tap(lb, barX, c.bottom - 2);   // down arrow
  EXPECT_EQ(top(), 1);
  Tap(lb, barX, 2);              // up arrow
  EXPECT_EQ(top(), 0);
  Tap(lb, barX, c.bottom - 20);  // the track below the thumb: a page
  // Paging keeps one row of the old view. With 6 rows in view, 0 to 5, the top becomes 5, so the
  // last row seen is now the first.
  EXPECT_EQ(top(), page - 1);
  SendMessageW(lb, LB_SETTOPINDEX, 0, 0);
  // Dragging the thumb from the top to the bottom of the bar.
  Down(lb, barX, 16);
  // Goes 50 pixels past the bar's end, so the thumb has to stop at the last position and not run
  // on.
  Move(lb, barX, c.bottom + 50);
  Up(lb, barX, c.bottom + 50);
  EXPECT_EQ(top(), maxTop);
  // The wheel distance is the signed high word of wParam, 120 for one notch, and a notch moves
  // three rows. The -240 below would go six rows down from maxTop - 3, but stops at maxTop.
  SendMessageW(lb, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);   // away from the user: up
  EXPECT_EQ(top(), maxTop - 3);
  SendMessageW(lb, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-240)), 0);
  EXPECT_EQ(top(), maxTop);
  EXPECT_EQ(Sel(lb), LB_ERR);   // scrolling never selects
}

TEST_F(ListBoxTest, UserChangesNotifyOnlyWithLbsNotify) {
  for (bool notify : {true, false}) {
    SCOPED_TRACE(notify ? "LBS_NOTIFY" : "no LBS_NOTIFY");
    HWND lb = MakeList(notify ? LBS_NOTIFY : 0, 200);
    Add(lb, {u"a", u"b", u"c", u"d"});
    int h = ItemHeight(lb);
    TakeNotes();
    // The steps run in order on one list, each starting from the selection the previous one left.
    // The drag begins on row 1, already selected by the double tap, so the press reports nothing
    // and the moves to rows 2 and 3 report one change each. Page up from row 3 reaches row 0
    // because all four rows are in view.
    struct Step {
      const char* what;
      void (*act)(HWND, int);
      LRESULT selected;
      std::vector<int> codes;
    } steps[] = {
        {"tap row 2", [](HWND w, int hh) { Tap(w, 5, 2 * hh + 1); }, 2, {LBN_SELCHANGE}},
        {"tap row 2 again", [](HWND w, int hh) { Tap(w, 5, 2 * hh + 1); }, 2, {}},
        {"tap below the rows", [](HWND w, int hh) { Tap(w, 5, 4 * hh + 5); }, 2, {}},
        {"double tap row 1",
         [](HWND w, int hh) {
           Tap(w, 5, hh + 1);
           DoubleDown(w, 5, hh + 1);
           Up(w, 5, hh + 1);
         },
         1, {LBN_SELCHANGE, LBN_DBLCLK}},
        {"drag to row 3", [](HWND w, int hh) {
           Down(w, 5, hh + 1);
           Move(w, 5, 2 * hh + 1);
           Move(w, 5, 3 * hh + 1);
           Up(w, 5, 3 * hh + 1);
         }, 3, {LBN_SELCHANGE, LBN_SELCHANGE}},
        {"down at the last row", [](HWND w, int) { Key(w, VK_DOWN); }, 3, {}},
        {"up", [](HWND w, int) { Key(w, VK_UP); }, 2, {LBN_SELCHANGE}},
        {"home", [](HWND w, int) { Key(w, VK_HOME); }, 0, {LBN_SELCHANGE}},
        {"end", [](HWND w, int) { Key(w, VK_END); }, 3, {LBN_SELCHANGE}},
        {"page up", [](HWND w, int) { Key(w, VK_PRIOR); }, 0, {LBN_SELCHANGE}},
        {"a typed letter", [](HWND w, int) { SendMessageW(w, WM_CHAR, u'C', 0); }, 2, {LBN_SELCHANGE}},
    };
    for (const Step& s : steps) {
      s.act(lb, h);
      EXPECT_EQ(Sel(lb), s.selected) << s.what;
      std::vector<Note> expected;
      // Without LBS_NOTIFY the same selections are expected, but no notes.
      if (notify)
        for (int code : s.codes) expected.push_back({kId, code});
      std::vector<Note> got;
      // Other codes are left out, so the comparison covers just the selection and double-tap
      // notes.
      for (const Note& n : TakeNotes())
        if (n.code == LBN_SELCHANGE || n.code == LBN_DBLCLK) got.push_back(n);
      EXPECT_EQ(got, expected) << s.what;
    }
    DestroyWindow(lb);
  }
}

TEST_F(ListBoxTest, DialogCodeWantsArrowsAndChars) {
  HWND lb = MakeList();
  EXPECT_EQ(SendMessageW(lb, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTCHARS);
}

// A program's subclass sees every message first and hands the rest on.
WNDPROC listDefault = nullptr;
int charsSeen = 0;
// WM_CHAR is swallowed and counted, so the list cannot select by a typed letter. For
// WM_LBUTTONDOWN the list's procedure runs first; otherwise LB_GETCURSEL would return the row
// selected before the press, and the 99 would go there or nowhere. The messages sent from inside
// re-enter this procedure and reach the list through its last line.
LRESULT CALLBACK EatCharsProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CHAR) {
    ++charsSeen;
    return 0;
  }
  if (message == WM_LBUTTONDOWN) {
    // The list's own handling selects the row first.
    CallWindowProcW(listDefault, hwnd, message, wParam, lParam);
    SendMessageW(hwnd, LB_SETITEMDATA, SendMessageW(hwnd, LB_GETCURSEL, 0, 0), 99);
    return 0;
  }
  return CallWindowProcW(listDefault, hwnd, message, wParam, lParam);
}

TEST_F(ListBoxTest, SubclassWithCallWindowProc) {
  HWND lb = MakeList();
  // SetWindowLongW returns the procedure it replaces. It must be stored before another message
  // arrives, because EatCharsProc passes messages on through listDefault.
  listDefault = reinterpret_cast<WNDPROC>(
      SetWindowLongW(lb, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(EatCharsProc)));
  ASSERT_NE(listDefault, nullptr);
  EXPECT_EQ(GetWindowLongW(lb, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(EatCharsProc));
  Add(lb, {u"alpha", u"beta"});
  EXPECT_EQ(SendMessageW(lb, LB_GETCOUNT, 0, 0), 2);
  SendMessageW(lb, WM_CHAR, u'b', 0);
  EXPECT_EQ(charsSeen, 1);
  EXPECT_EQ(Sel(lb), LB_ERR);   // the character never reached the list
  // One pixel into row 1. The press selects beta and EatCharsProc then stores 99 as its data,
  // which the last check reads.
  Tap(lb, 5, ItemHeight(lb) + 1);
  EXPECT_EQ(Sel(lb), 1);
  EXPECT_EQ(SendMessageW(lb, LB_GETITEMDATA, 1, 0), 99);
}

TEST_F(ListBoxTest, ThousandRowsRebuiltKeepTextAndData) {
  HWND lb = MakeList(LBS_NOTIFY | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, 200);
  // Refilling the list three times checks that LB_RESETCONTENT leaves nothing behind. The text
  // carries one exclamation mark per round, so rows of the last round end in two and an older text
  // would be noticed.
  for (int round = 0; round < 3; ++round) {
    SendMessageW(lb, LB_RESETCONTENT, 0, 0);
    for (int i = 0; i < 1000; ++i) {
      std::u16string text = u"task " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                            std::u16string(static_cast<size_t>(round), u'!');
      LRESULT index = SendMessageW(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
      ASSERT_EQ(index, i);
      SendMessageW(lb, LB_SETITEMDATA, index, 100000 + i);
    }
    SendMessageW(lb, LB_SETCURSEL, 999, 0);
  }
  EXPECT_EQ(SendMessageW(lb, LB_GETCOUNT, 0, 0), 1000);
  // 999 % 26 is 11, which gives the letter L.
  EXPECT_EQ(Row(lb, 999), u"task L!!");
  EXPECT_EQ(SendMessageW(lb, LB_GETITEMDATA, 500, 0), 100500);
  EXPECT_EQ(Sel(lb), 999);
  // Deleting most rows (and compacting what they left) keeps the others whole.
  for (int i = 0; i < 900; ++i) SendMessageW(lb, LB_DELETESTRING, 0, 0);
  // After 900 deletions at the top, the old row 900 is row 0, and 900 % 26 is 16, the letter Q. In
  // the same way row 99 is the old 999, with data 100999, and the selection has moved from 999 to
  // 99.
  EXPECT_EQ(Row(lb, 0), u"task Q!!");   // row 900
  EXPECT_EQ(SendMessageW(lb, LB_GETITEMDATA, 99, 0), 100999);
  EXPECT_EQ(Sel(lb), 99);
}

// What a change repaints: only the rows it touched.
TEST_F(ListBoxTest, ChangesInvalidateOnlyTheirRows) {
  HWND lb = MakeList(LBS_NOTIFY, 100);
  Add(lb, {u"a", u"b", u"c"});
  int h = ItemHeight(lb);
  RECT update{};
  // Empties the update region left by creating and filling the list, so the next GetUpdateRect
  // shows just the change under test. This is repeated before a later step whenever something is
  // still pending.
  ValidateRect(lb, nullptr);
  SendMessageW(lb, LB_SETCURSEL, 1, 0);
  ASSERT_TRUE(GetUpdateRect(lb, &update, FALSE));
  EXPECT_EQ(update.top, h);
  EXPECT_EQ(update.bottom, 2 * h);
  ValidateRect(lb, nullptr);
  SendMessageW(lb, LB_SETCURSEL, 2, 0);   // the old row and the new one
  GetUpdateRect(lb, &update, FALSE);
  EXPECT_EQ(update.top, h);
  // GetUpdateRect returns the bounding box of the region, here rows 1 and 2 together, from h to 3
  // * h.
  EXPECT_EQ(update.bottom, 3 * h);
  ValidateRect(lb, nullptr);
  SendMessageW(lb, LB_SETITEMDATA, 0, 5);   // data is not drawn
  EXPECT_FALSE(GetUpdateRect(lb, &update, FALSE));
  Add(lb, {u"d"});                          // the new last row
  GetUpdateRect(lb, &update, FALSE);
  EXPECT_EQ(update.top, 3 * h);
  EXPECT_EQ(update.bottom, 4 * h);
  // Makes 24 rows, more than a box 100 pixels high can show, so the next one added lies below the
  // view.
  for (int i = 0; i < 20; ++i) Add(lb, {u"more"});
  ValidateRect(lb, nullptr);
  Add(lb, {u"out of view"});   // below the view and no scroll bar to move
  EXPECT_FALSE(GetUpdateRect(lb, &update, FALSE));
}

}  // namespace
