// The EDIT class through its messages: typing against the limit and the
// selection, the selection messages, lines of a multi-line box, dialog
// codes and notifications.
#include <string>

#include "controls/fixture.h"

namespace {

class EditTest : public ControlTest {
 protected:
  HWND MakeEdit(DWORD style = ES_AUTOHSCROLL, int width = 200, int height = 20) {
    return Create(u"EDIT", WS_BORDER | style, width, height);
  }
  static void SetText(HWND e, const char16_t* text) {
    SendMessageW(e, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  }
  static std::pair<DWORD, DWORD> Sel(HWND e) {
    DWORD start = 99, end = 99;
    SendMessageW(e, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {start, end};
  }
  static void SetSel(HWND e, int start, int end) { SendMessageW(e, EM_SETSEL, start, end); }
  static std::pair<DWORD, DWORD> P(DWORD a, DWORD b) { return {a, b}; }
};

TEST_F(EditTest, TypingReplacesTheSelectionAndStopsAtTheLimit) {
  struct Case {
    const char16_t* text;
    int selStart, selEnd;
    int limit;
    const char16_t* typed;
    const char16_t* result;
    DWORD caret;
    int maxTextNotes;
  } cases[] = {
      {u"", 0, 0, 74, u"buy milk", u"buy milk", 8, 0},
      {u"abc", 0, -1, 74, u"x", u"x", 1, 0},                // all selected: replaced
      {u"abcdef", 2, 4, 74, u"XY", u"abXYef", 4, 0},
      {u"a", 1, 1, 3, u"bcde", u"abc", 3, 2},               // each refused key says so
      {u"abc", 1, 2, 3, u"Z", u"aZc", 2, 0},                // at the limit, the selection makes room
      {u"abc", 3, 3, 3, u"d", u"abc", 3, 1},
      {u"abcdef", 6, 6, 3, u"g", u"abcdef", 6, 1},          // longer than the limit: typing stops
      {u"abcdef", 0, 5, 3, u"xyz", u"xyf", 2, 1},           // the replacement leaves room for two
      {u"ab", 1, 1, 74, u"\x02\x1b\t\r", u"ab", 1, 0},      // control characters insert nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    HWND e = MakeEdit();
    SetText(e, c.text);
    SendMessageW(e, EM_LIMITTEXT, c.limit, 0);
    SetSel(e, c.selStart, c.selEnd);
    TakeNotes();
    Type(e, c.typed);
    EXPECT_EQ(TextOf(e), c.result);
    EXPECT_EQ(Sel(e), P(c.caret, c.caret));
    int maxText = 0;
    for (const Note& n : TakeNotes()) maxText += n.code == EN_MAXTEXT;
    EXPECT_EQ(maxText, c.maxTextNotes);
    DestroyWindow(e);
  }
}

TEST_F(EditTest, TextSetByTheProgramMayPassTheLimit) {
  HWND e = MakeEdit();
  SendMessageW(e, EM_LIMITTEXT, 74, 0);
  EXPECT_EQ(SendMessageW(e, EM_GETLIMITTEXT, 0, 0), 74);
  std::u16string eighty(80, u'r');
  EXPECT_EQ(SendMessageW(e, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(eighty.c_str())), TRUE);
  EXPECT_EQ(SendMessageW(e, WM_GETTEXTLENGTH, 0, 0), 80);
  // Read back as the dialogs do: into 75 units, cut to 74.
  WCHAR buffer[75];
  EXPECT_EQ(SendMessageW(e, WM_GETTEXT, 75, reinterpret_cast<LPARAM>(buffer)), 74);
  EXPECT_EQ(std::u16string(buffer), std::u16string(74, u'r'));
}

TEST_F(EditTest, GetTextIsBoundedAndNeverSplitsAPair) {
  HWND e = MakeEdit();
  SetText(e, u"ab\xD83D\xDE00z");   // a, b, one emoji (two units), z
  struct Case {
    WPARAM count;
    LRESULT copied;
    std::u16string text;
  } cases[] = {
      {1, 0, u""}, {3, 2, u"ab"}, {4, 2, u"ab"}, {5, 4, u"ab\xD83D\xDE00"}, {100, 5, u"ab\xD83D\xDE00z"}};
  for (const Case& c : cases) {
    WCHAR buffer[100];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(SendMessageW(e, WM_GETTEXT, c.count, reinterpret_cast<LPARAM>(buffer)), c.copied);
    EXPECT_EQ(std::u16string(buffer), c.text);
    EXPECT_EQ(buffer[c.copied + 1], u'#');   // nothing written past the terminator
  }
  WCHAR untouched[2] = {u'#', 0};
  EXPECT_EQ(SendMessageW(e, WM_GETTEXT, 0, reinterpret_cast<LPARAM>(untouched)), 0);
  EXPECT_EQ(untouched[0], u'#');
}

TEST_F(EditTest, SetSelAndGetSel) {
  HWND e = MakeEdit();
  SetText(e, u"hello world");
  EXPECT_EQ(Sel(e), P(0, 0));   // new text: caret at its start
  struct Case {
    int start, end;
    std::pair<DWORD, DWORD> sel;
  } cases[] = {
      {0, -1, {0, 11}},     // all
      {-1, 0, {11, 11}},    // -1 removes the selection, the caret stays at its end
      {2, 5, {2, 5}},
      {7, 3, {3, 7}},       // reversed: the lower value first
      {1, 1, {1, 1}},
      {4, 500, {4, 11}},    // cut to the text
      {500, 600, {11, 11}},
  };
  for (const Case& c : cases) {
    SetSel(e, c.start, c.end);
    EXPECT_EQ(Sel(e), c.sel) << c.start << "," << c.end;
  }
  SetSel(e, 2, 5);
  EXPECT_EQ(SendMessageW(e, EM_GETSEL, 0, 0), MAKELRESULT(2, 5));
  SendMessageW(e, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(u"LLO"));
  EXPECT_EQ(TextOf(e), u"heLLO world");
  EXPECT_EQ(Sel(e), P(5, 5));
  // Inside a surrogate pair a position moves to the pair's start.
  SetText(e, u"a\xD83D\xDE00" u"b");
  SetSel(e, 2, 2);
  EXPECT_EQ(Sel(e), P(1, 1));
}

TEST_F(EditTest, EditingKeysTreatAPairAndALineBreakAsOneCharacter) {
  struct Case {
    const char16_t* text;
    int selStart, selEnd;
    int key;   // VK_ code, or 0 for Backspace as a character
    const char16_t* result;
    DWORD caret;
  } cases[] = {
      {u"abc", 3, 3, 0, u"ab", 2},
      {u"abc", 0, 0, 0, u"abc", 0},
      {u"a\xD83D\xDE00", 3, 3, 0, u"a", 1},
      {u"a\r\nb", 3, 3, 0, u"ab", 1},
      {u"abcd", 1, 3, 0, u"ad", 1},
      {u"abc", 0, 0, VK_DELETE, u"bc", 0},
      {u"abc", 3, 3, VK_DELETE, u"abc", 3},
      {u"\xD83D\xDE00z", 0, 0, VK_DELETE, u"z", 0},
      {u"abcd", 3, 1, VK_DELETE, u"ad", 1},
      {u"x\xD83D\xDE00y", 3, 3, VK_LEFT, u"x\xD83D\xDE00y", 1},
      {u"x\xD83D\xDE00y", 1, 1, VK_RIGHT, u"x\xD83D\xDE00y", 3},
      {u"abcd", 1, 3, VK_LEFT, u"abcd", 1},    // a selection collapses to its side
      {u"abcd", 1, 3, VK_RIGHT, u"abcd", 3},
      {u"abcd", 2, 2, VK_HOME, u"abcd", 0},
      {u"abcd", 2, 2, VK_END, u"abcd", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << c.key << " at " << c.selStart << "," << c.selEnd);
    HWND e = MakeEdit(ES_MULTILINE, 200, 60);
    SetText(e, c.text);
    SetSel(e, c.selStart, c.selEnd);
    if (c.key) Key(e, c.key);
    else SendMessageW(e, WM_CHAR, u'\b', 0);
    EXPECT_EQ(TextOf(e), c.result);
    EXPECT_EQ(Sel(e), P(c.caret, c.caret));
    DestroyWindow(e);
  }
}

TEST_F(EditTest, TypingAPairInsertsItWholeOrNotAtAll) {
  HWND e = MakeEdit();
  SendMessageW(e, EM_LIMITTEXT, 3, 0);
  Type(e, u"ab\xD83D\xDE00");   // one unit of room: the pair does not go in
  EXPECT_EQ(TextOf(e), u"ab");
  SetText(e, u"a");
  SetSel(e, 1, 1);
  Type(e, u"\xD83D\xDE00");
  EXPECT_EQ(TextOf(e), u"a\xD83D\xDE00");
  SetText(e, u"");
  Type(e, u"\xDE00x\xD83Dy");   // lone halves are dropped
  EXPECT_EQ(TextOf(e), u"xy");
}

TEST_F(EditTest, MultiLineLines) {
  HWND e = MakeEdit(ES_MULTILINE | ES_AUTOVSCROLL, 200, 60);
  SetText(e, u"aaaaa\r\naaaaaa aaaa\r\n\r\naaaa");
  EXPECT_EQ(SendMessageW(e, EM_GETLINECOUNT, 0, 0), 4);
  struct Line {
    LRESULT index;
    LRESULT length;
    std::u16string text;
  } lines[] = {{0, 5, u"aaaaa"}, {7, 11, u"aaaaaa aaaa"}, {20, 0, u""}, {22, 4, u"aaaa"}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(SendMessageW(e, EM_LINEINDEX, i, 0), lines[i].index);
    EXPECT_EQ(SendMessageW(e, EM_LINELENGTH, lines[i].index, 0), lines[i].length);
    EXPECT_EQ(SendMessageW(e, EM_LINEFROMCHAR, lines[i].index, 0), i);
    WCHAR buffer[40] = {0};
    buffer[0] = 40;   // the buffer's size goes in its first unit
    LRESULT n = SendMessageW(e, EM_GETLINE, i, reinterpret_cast<LPARAM>(buffer));
    EXPECT_EQ(std::u16string(buffer, static_cast<size_t>(n)), lines[i].text);
  }
  EXPECT_EQ(SendMessageW(e, EM_LINEINDEX, 4, 0), -1);
  WCHAR small[4] = {3, 0, 0, 0};
  EXPECT_EQ(SendMessageW(e, EM_GETLINE, 1, reinterpret_cast<LPARAM>(small)), 3);
  EXPECT_EQ(std::u16string(small, 3), u"aaa");
  SetSel(e, 9, 9);
  EXPECT_EQ(SendMessageW(e, EM_LINEINDEX, static_cast<WPARAM>(-1), 0), 7);     // the caret's line
  EXPECT_EQ(SendMessageW(e, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0), 1);
  SetSel(e, 2, 9);   // 2 units unselected before, 9 after, on the two lines
  EXPECT_EQ(SendMessageW(e, EM_LINELENGTH, static_cast<WPARAM>(-1), 0), 11);
  // Up and Down keep the column.
  SetSel(e, 4, 4);
  Key(e, VK_DOWN);
  EXPECT_EQ(Sel(e), P(11, 11));
  Key(e, VK_DOWN);   // the empty line
  EXPECT_EQ(Sel(e), P(20, 20));
  Key(e, VK_DOWN);
  EXPECT_EQ(Sel(e), P(26, 26));
  Key(e, VK_UP);
  Key(e, VK_UP);
  EXPECT_EQ(Sel(e), P(11, 11));
}

TEST_F(EditTest, MultiLineWrapsAtTheWidth) {
  HWND narrow = MakeEdit(ES_MULTILINE, 60, 80);
  HWND wide = Create(u"EDIT", ES_MULTILINE, 400, 80, 11);
  const char16_t* text = u"call the plumber about the leak";
  SetText(narrow, text);
  SetText(wide, text);
  EXPECT_EQ(SendMessageW(wide, EM_GETLINECOUNT, 0, 0), 1);
  LRESULT lines = SendMessageW(narrow, EM_GETLINECOUNT, 0, 0);
  ASSERT_GT(lines, 2);
  // Lines break at spaces: each starts with a word, and the lines cover
  // the text in order, with only the spaces of the breaks between them.
  LRESULT covered = 0;
  for (LRESULT i = 0; i < lines; ++i) {
    LRESULT start = SendMessageW(narrow, EM_LINEINDEX, i, 0);
    ASSERT_GE(start, covered);
    for (LRESULT k = covered; k < start; ++k) EXPECT_EQ(text[k], u' ') << "line " << i;
    EXPECT_NE(text[start], u' ');
    EXPECT_TRUE(start == 0 || text[start - 1] == u' ') << "line " << i << " starts inside a word";
    EXPECT_EQ(SendMessageW(narrow, EM_LINEFROMCHAR, start, 0), i);
    covered = start + SendMessageW(narrow, EM_LINELENGTH, start, 0);
  }
  EXPECT_EQ(covered, 31);
  // A word longer than the line is cut where it stops fitting.
  SetText(narrow, u"abcdefghijklmnopqrstuvwxyz");
  EXPECT_GT(SendMessageW(narrow, EM_GETLINECOUNT, 0, 0), 1);
  // Typing into a line that is full moves on to the next line.
  SetText(narrow, u"");
  Type(narrow, u"aaaa bbbb cccc");
  EXPECT_GT(SendMessageW(narrow, EM_LINEFROMCHAR, 14, 0), 0);
}

TEST_F(EditTest, DialogCodesAndEnter) {
  struct Case {
    DWORD style;
    LRESULT code;
    const char16_t* afterEnter;
  } cases[] = {
      {ES_AUTOHSCROLL, DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS, u"ab"},
      {ES_MULTILINE | ES_AUTOVSCROLL, DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS, u"ab"},
      {ES_MULTILINE | ES_WANTRETURN,
       DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | DLGC_WANTALLKEYS, u"a\r\nb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    HWND e = MakeEdit(c.style, 200, 60);
    EXPECT_EQ(SendMessageW(e, WM_GETDLGCODE, 0, 0), c.code);
    SetText(e, u"ab");
    SetSel(e, 1, 1);
    SendMessageW(e, WM_CHAR, u'\r', 0);
    EXPECT_EQ(TextOf(e), c.afterEnter);
    DestroyWindow(e);
  }
}

TEST_F(EditTest, NotificationsAndTheModifyFlag) {
  struct Case {
    DWORD style;
    std::vector<int> onSetText;
  } cases[] = {
      {ES_AUTOHSCROLL, {EN_UPDATE, EN_CHANGE}},
      {ES_MULTILINE, {}},   // a multi-line box does not report text set by its program
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    HWND e = MakeEdit(c.style, 200, 40);
    auto codes = [] {
      std::vector<int> out;
      for (const Note& n : TakeNotes()) out.push_back(n.code);
      return out;
    };
    TakeNotes();
    SetText(e, u"abc");
    EXPECT_EQ(codes(), c.onSetText);
    EXPECT_EQ(SendMessageW(e, EM_GETMODIFY, 0, 0), FALSE);
    SetSel(e, 0, -1);
    EXPECT_EQ(codes(), std::vector<int>{});
    Type(e, u"x");
    EXPECT_EQ(codes(), (std::vector<int>{EN_UPDATE, EN_CHANGE}));
    EXPECT_EQ(SendMessageW(e, EM_GETMODIFY, 0, 0), TRUE);
    SendMessageW(e, EM_SETMODIFY, FALSE, 0);
    EXPECT_EQ(SendMessageW(e, EM_GETMODIFY, 0, 0), FALSE);
    Key(e, VK_LEFT);   // moving changes nothing
    SendMessageW(e, WM_CHAR, u'\b', 0);   // nothing before the caret
    EXPECT_EQ(codes(), std::vector<int>{});
    SetFocus(e);
    SetFocus(parent_);
    EXPECT_EQ(codes(), (std::vector<int>{EN_SETFOCUS, EN_KILLFOCUS}));
    DestroyWindow(e);
  }
}

TEST_F(EditTest, ReadOnlyRefusesTypingButNotTheProgram) {
  HWND e = MakeEdit();
  SetText(e, u"keep");
  EXPECT_EQ(SendMessageW(e, EM_SETREADONLY, TRUE, 0), TRUE);
  EXPECT_NE(GetWindowLongW(e, GWL_STYLE) & ES_READONLY, 0);
  SetSel(e, 4, 4);
  Type(e, u"x\b");
  Key(e, VK_DELETE);
  EXPECT_EQ(TextOf(e), u"keep");
  SendMessageW(e, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(u"!"));
  EXPECT_EQ(TextOf(e), u"keep!");
  SendMessageW(e, EM_SETREADONLY, FALSE, 0);
  Type(e, u"?");
  EXPECT_EQ(TextOf(e), u"keep!?");
}

TEST_F(EditTest, ATapPlacesTheCaret) {
  HWND e = MakeEdit(ES_MULTILINE, 200, 60);
  SetText(e, u"one\r\ntwo");
  Tap(e, 199, 2);   // right of the first line's end
  EXPECT_EQ(Sel(e), P(3, 3));
  EXPECT_EQ(GetFocus(), e);
  Tap(e, 0, 2);
  EXPECT_EQ(Sel(e), P(0, 0));
  Tap(e, 199, 55);   // below the last line: its end
  EXPECT_EQ(Sel(e), P(8, 8));
  // Dragging selects from the press to where the stylus is.
  Down(e, 0, 2);
  Move(e, 199, 55);
  Up(e, 199, 55);
  EXPECT_EQ(Sel(e), P(0, 8));
}

TEST_F(EditTest, TheCaretIsKeptInView) {
  HWND multi = MakeEdit(ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, 200, 46);   // three lines
  Type(multi, u"1\r2\r3\r4\r5");
  EXPECT_EQ(SendMessageW(multi, EM_GETLINECOUNT, 0, 0), 5);
  EXPECT_EQ(SendMessageW(multi, EM_GETFIRSTVISIBLELINE, 0, 0), 2);
  SetSel(multi, 0, 0);   // the selection alone does not scroll
  EXPECT_EQ(SendMessageW(multi, EM_GETFIRSTVISIBLELINE, 0, 0), 2);
  EXPECT_EQ(SendMessageW(multi, EM_SCROLLCARET, 0, 0), TRUE);
  EXPECT_EQ(SendMessageW(multi, EM_GETFIRSTVISIBLELINE, 0, 0), 0);

  HWND single = Create(u"EDIT", ES_AUTOHSCROLL, 60, 20, 11);
  Type(single, std::u16string(40, u'm'));
  EXPECT_GT(SendMessageW(single, EM_GETFIRSTVISIBLELINE, 0, 0), 0);   // its first visible character
  SetSel(single, 0, 0);
  SendMessageW(single, EM_SCROLLCARET, 0, 0);
  EXPECT_EQ(SendMessageW(single, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
}

TEST_F(EditTest, ANarrowSingleLineBoxWithoutAutoScrollStopsAtItsWidth) {
  HWND scrolling = MakeEdit(ES_AUTOHSCROLL, 40, 20);
  HWND fixed = Create(u"EDIT", 0, 40, 20, 11);
  std::u16string many(40, u'w');
  Type(scrolling, many);
  Type(fixed, many);
  EXPECT_EQ(SendMessageW(scrolling, WM_GETTEXTLENGTH, 0, 0), 40);
  LRESULT kept = SendMessageW(fixed, WM_GETTEXTLENGTH, 0, 0);
  EXPECT_GT(kept, 0);
  EXPECT_LT(kept, 40);
}

}  // namespace
