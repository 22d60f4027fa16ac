// The program's compiled resources read back through the device's loaders:
// every dialog, menu, key, menu bar word and string as the program needs it.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kernel/utf.h"
#include "resources/dialog_template.h"

namespace {

using namespace tivvel::kernel;
using namespace tivvel::resources;

// Reads resources out of the running module and compares them with values written out in the
// tests. Load finds a resource by type and number and gives its bytes and size. Dialogs go through
// ParseDialogTemplate and are turned into text lines, so that a mismatch prints readably. Menus,
// accelerators and menu bar data are read as 16-bit words through WordAt, by an index that counts
// words and not bytes. A resource that is not found has null data and size 0.
struct Loaded {
  const BYTE* data = nullptr;
  size_t size = 0;
};

Loaded Load(LPCWSTR type, int id) {
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCE(id), type);
  if (!found) return {};
  return {static_cast<const BYTE*>(LockResource(LoadResource(nullptr, found))), SizeofResource(nullptr, found)};
}

// Joins two bytes, low byte first: bytes 34 12 give 0x1234. Index 1 needs a size of at least 4.
// Beyond the end the result is 0xDEAD, so a short resource shows up as a wrong value and no byte
// outside it is read.
WORD WordAt(const Loaded& r, size_t index) {
  return r.size >= 2 * (index + 1) ? WORD(r.data[2 * index] | r.data[2 * index + 1] << 8) : WORD(0xDEAD);
}

std::string ClassName(const NameOrOrdinal& windowClass) {
  // A template names a standard control class by a number and other classes by a string; ordinal 0
  // means that the name holds the class.
  switch (windowClass.ordinal) {
    case 0: return ToUtf8(windowClass.name);
    case 0x80: return "BUTTON";
    case 0x81: return "EDIT";
    case 0x82: return "STATIC";
    case 0x83: return "LISTBOX";
    default: return "#" + std::to_string(windowClass.ordinal);
  }
}

// Expected and actual lines both pass through here, so they can differ only in their values. The
// OK button of the filter dialog gives "BUTTON 1 "OK" 85,28 33x14" followed by the two styles as
// eight hex digits each.
std::string Line(const std::string& head, int x, int y, int cx, int cy, DWORD style, DWORD exStyle) {
  char geometry[64];
  std::snprintf(geometry, sizeof geometry, " %d,%d %dx%d %08x %08x", x, y, cx, cy, unsigned(style),
                unsigned(exStyle));
  return head + geometry;
}

// The dialog's own line, then "class id text x,y cx*cy style exstyle" per item.
std::vector<std::string> Describe(const DialogTemplate& d) {
  std::vector<std::string> out{Line(ToUtf8(d.caption) + " " + std::to_string(d.pointSize) + " " + ToUtf8(d.fontName),
                                    d.x, d.y, d.cx, d.cy, d.style, d.exStyle)};
  for (const auto& i : d.items)
    out.push_back(Line(ClassName(i.windowClass) + " " + std::to_string(i.id) + " \"" + ToUtf8(i.text.name) + "\"",
                       i.x, i.y, i.cx, i.cy, i.style, i.exStyle));
  return out;
}

const DWORD Child = WS_CHILD | WS_VISIBLE;
const DWORD Small = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
const DWORD Label = Child | WS_GROUP | SS_LEFT;
// Differs from Button only in being the default push button, the one that Enter presses.
const DWORD Ok = Child | WS_TABSTOP | BS_DEFPUSHBUTTON;
const DWORD Button = Child | WS_TABSTOP | BS_PUSHBUTTON;
// ES_WANTRETURN is left out on purpose of the check: with it, Enter would start a new line in the
// box instead of pressing the default button.
const DWORD Box = Child | WS_BORDER | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL;

TEST(ProgramResources, EveryDialogTemplateAsTheProgramNeedsIt) {
  struct Case {
    int id;
    std::vector<std::string> lines;
  } cases[] = {
      {112,
       {Line("Categories 8 System", 0, 0, 186, 90, WS_POPUP | WS_CAPTION | DS_SETFONT, 0),
        Line("LISTBOX 1001 \"\"", 7, 7, 172, 76,
             Child | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 0)}},
      {130,
       {Line("Filter by string 8 System", 0, 0, 125, 49, Small, 0), Line("BUTTON 1 \"OK\"", 85, 28, 33, 14, Ok, 0),
        Line("BUTTON 2 \"Cancel\"", 7, 28, 33, 14, Button, 0),
        Line("EDIT 1003 \"\"", 7, 7, 111, 13, Child | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0),
        Line("BUTTON 1007 \"&Clear\"", 46, 28, 33, 14, Button, 0)}},
      {131,
       {Line("Rename 8 System", 0, 0, 125, 66, Small, 0), Line("BUTTON 1 \"OK\"", 68, 45, 50, 14, Ok, 0),
        Line("BUTTON 2 \"Cancel\"", 7, 45, 50, 14, Button, 0), Line("EDIT 1004 \"\"", 7, 7, 111, 32, Box, 0)}},
      {136,
       {Line("Quick Insert 8 System", 0, 0, 125, 66, Small, 0), Line("BUTTON 1 \"OK\"", 68, 45, 50, 14, Ok, 0),
        Line("BUTTON 2 \"Cancel\"", 7, 45, 50, 14, Button, 0), Line("EDIT 1012 \"\"", 7, 7, 111, 32, Box, 0)}},
      {135,
       {Line("Stats 8 System", 0, 0, 102, 79, Small, 0), Line("BUTTON 1 \"OK\"", 28, 61, 50, 14, Ok, 0),
        Line("STATIC -1 \"Total tasks\"", 5, 3, 58, 11, Label, 0),
        Line("STATIC -1 \"Listed tasks\"", 5, 25, 58, 11, Label, 0),
        Line("STATIC 1008 \"N/A\"", 74, 3, 23, 11, Label, 0), Line("STATIC 1009 \"N/A\"", 74, 25, 23, 11, Label, 0),
        Line("STATIC -1 \"High priority\"", 5, 36, 58, 11, Label, 0),
        Line("STATIC 1010 \"N/A\"", 74, 36, 23, 11, Label, 0),
        Line("STATIC -1 \"Categories\"", 5, 47, 58, 11, Label, 0),
        Line("STATIC 1011 \"N/A\"", 74, 47, 23, 11, Label, 0),
        Line("STATIC -1 \"Active tasks\"", 5, 14, 58, 11, Label, 0),
        Line("STATIC 1012 \"N/A\"", 74, 14, 23, 11, Label, 0)}},
  };
  for (const Case& c : cases) {
    Loaded r = Load(RT_DIALOG, c.id);
    auto dialog = ParseDialogTemplate(r.data, r.size);
    ASSERT_TRUE(dialog) << c.id;
    // Compares the items in template order, which also sets the tab order. In Stats, "Active
    // tasks" comes last although its y of 14 puts it second on the screen.
    EXPECT_EQ(Describe(*dialog), c.lines) << c.id;
    // An empty menu and an empty class mean that the dialog has no menu bar of its own and uses
    // the system's dialog class.
    EXPECT_EQ(dialog->menu, NameOrOrdinal{}) << c.id;
    EXPECT_EQ(dialog->windowClass, NameOrOrdinal{}) << c.id;
  }
}

// The About texts' words are ours; their places, ids and styles are not.
TEST(ProgramResources, TheAboutTemplate) {
  Loaded r = Load(RT_DIALOG, 103);
  auto dialog = ParseDialogTemplate(r.data, r.size);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->caption, u"About tivvel");
  EXPECT_EQ(dialog->style, DWORD(WS_POPUP | WS_CAPTION | WS_VSCROLL | DS_SETFONT));
  EXPECT_EQ(dialog->exStyle, DWORD(WS_EX_CAPTIONOKBTN));
  EXPECT_EQ((std::vector<int>{dialog->x, dialog->y, dialog->cx, dialog->cy, dialog->pointSize}),
            (std::vector<int>{0, 0, 141, 148, 8}));
  EXPECT_EQ(dialog->fontName, u"System");
  std::vector<std::string> places;
  for (const auto& i : dialog->items)
    places.push_back(Line(ClassName(i.windowClass) + " " + std::to_string(i.id), i.x, i.y, i.cx, i.cy, i.style,
                          i.exStyle));
  EXPECT_EQ(places, (std::vector<std::string>{
                        Line("STATIC -1", 7, 7, 116, 16, Label, 0), Line("BUTTON 1", 37, 124, 59, 17, Button, 0),
                        Line("STATIC -1", 7, 30, 116, 49, Label, 0), Line("STATIC -1", 7, 81, 116, 18, Label, 0),
                        Line("STATIC -1", 7, 100, 116, 21, Label, 0)}));
  // The comparison above does not stop the test when it fails, so the count is asserted before
  // items are indexed.
  ASSERT_EQ(dialog->items.size(), 5u);
  EXPECT_EQ(dialog->items[1].text.name, u"OK");
  std::u16string product = dialog->items[0].text.name;
  EXPECT_NE(product.find(u"Tivvel"), std::u16string::npos);
  EXPECT_NE(product.find(u"0.5"), std::u16string::npos);
}

// A menu template as "text=id" lines, popups as "text{...}", separators "-",
// each with its flags beyond MF_POPUP and MF_END (none expected).
std::string MenuItems(const Loaded& r, size_t& at, int& extraFlags) {
  std::string out;
  for (;;) {
    // An entry takes at least two words, so fewer than that means the template ended without its
    // end mark. The "<cut>" then makes the comparison fail, and the loop cannot run on.
    if (at + 2 > r.size / 2) return out + "<cut>";
    WORD flags = WordAt(r, at++);
    WORD id = 0;
    // A popup entry has no id word; its text follows the flags directly.
    if (!(flags & MF_POPUP)) id = WordAt(r, at++);
    std::u16string text;
    while (at < r.size / 2 && WordAt(r, at) != 0) text += char16_t(WordAt(r, at++));
    // Steps over the zero that ends the text.
    ++at;
    extraFlags |= flags & ~(MF_POPUP | MF_END);
    if (!out.empty()) out += ",";
    // The index is shared by reference, so after the inner call it stands on the entry that
    // follows the whole submenu.
    if (flags & MF_POPUP) out += ToUtf8(text) + "{" + MenuItems(r, at, extraFlags) + "}";
    else if (id == 0 && text.empty()) out += "-";
    else out += ToUtf8(text) + "=" + std::to_string(id);
    // The end mark closes one level only. It is tested after the submenu has been read, because
    // the last entry can itself be a popup, as Date is.
    if (flags & MF_END) return out;
  }
}

TEST(ProgramResources, TheToolsAndContextMenus) {
  struct Case {
    int id;
    std::string items;
  } cases[] = {
      {102, "Tools{Show all=40038,Delete listed=40016,-,Stats=40037,Homepage=40017,About=40003,Exit=40004}"},
      {134, "Popup{Complete=40014,Priority+=40011,Priority--=40012,Move=40023,Delete=40006,-,Open=40013,"
            "New=40005,Rename=40019,-,State{Active=40030,Completed=40031,All=40032},"
            "Date{Current=40033,Future=40034,All=40035}}"},
  };
  for (const Case& c : cases) {
    Loaded r = Load(RT_MENU, c.id);
    ASSERT_NE(r.data, nullptr) << c.id;
    EXPECT_EQ(WordAt(r, 0), 0) << c.id;   // the plain menu layout, no header extension
    EXPECT_EQ(WordAt(r, 1), 0) << c.id;
    // Skips the two header words checked above; the first entry starts at the third word.
    size_t at = 2;
    int extraFlags = 0;
    EXPECT_EQ(MenuItems(r, at, extraFlags), c.items) << c.id;
    EXPECT_EQ(extraFlags, 0) << c.id;   // nothing checked or greyed
  }
}

TEST(ProgramResources, TheAcceleratorTableItemByItem) {
  const int Key = FVIRTKEY | FNOINVERT, Ctrl = FVIRTKEY | FCONTROL | FNOINVERT;
  // Columns are flags, key and command, in table order. Plus and minus lack FVIRTKEY, so they
  // match the typed character whichever key produces it. Some commands have two keys: Ctrl+N and
  // Insert both give 40005.
  std::vector<std::vector<int>> expected = {
      {FNOINVERT, '+', 40011}, {FNOINVERT, '-', 40012}, {Ctrl, 'A', 40020},      {Ctrl, 'C', 40010},
      {Ctrl, 'D', 40021},      {Ctrl, 'F', 40018},      {Ctrl, 'L', 40038},      {Ctrl, 'M', 40023},
      {Ctrl, 'N', 40005},      {Ctrl, 'Q', 40004},      {Ctrl, 'R', 40019},      {Ctrl, 'S', 40037},
      {Key, VK_BACK, 40006},   {Key, VK_DELETE, 40006}, {Key, VK_INSERT, 40005}, {Key, VK_LEFT, 40025},
      {Key, VK_RETURN, 40013}, {Key, VK_RIGHT, 40024},  {Key, VK_SPACE, 40014},  {Key, VK_TAB, 40010},
  };
  Loaded r = Load(RT_ACCELERATOR, 3);
  // An entry is four words, of which three are read below, so 20 entries make 160 bytes. The
  // assertion also keeps the loop inside the resource.
  ASSERT_EQ(r.size, expected.size() * 8);
  std::vector<std::vector<int>> entries;
  for (size_t i = 0; i < expected.size(); ++i) {
    WORD flags = WordAt(r, 4 * i);
    // Only the last entry carries the end mark.
    EXPECT_EQ((flags & 0x80) != 0, i + 1 == expected.size()) << i;
    // The mask removes the end mark, so the last entry's 0x83 compares as 3, the same flags as the
    // other plain virtual keys.
    entries.push_back({flags & 0x7F, WordAt(r, 4 * i + 1), WordAt(r, 4 * i + 2)});
  }
  EXPECT_EQ(entries, expected);
}

TEST(ProgramResources, TheMenuBarWordsAndStrings) {
  std::vector<WORD> expected = {102, 9};
  const WORD None = 0xFFFF;
  const WORD buttons[9][7] = {
      {0xFFFE, 40001, 4, 0x18, 104, 0, 0}, {0, 40005, 4, 0x10, 0, 0, None}, {5, 40013, 4, 0x10, 0, 0, None},
      {1, 40006, 4, 0x10, 0, 0, None},     {6, 40014, 4, 0x10, 0, 0, None}, {3, 40011, 4, 0x10, 0, 0, None},
      {4, 40012, 4, 0x10, 0, 0, None},     {7, 40023, 4, 0x10, 0, 0, None}, {2, 40019, 4, 0x10, 0, 0, None},
  };
  // Flattens the table behind the two leading words: 2 + 9 * 7 = 65 words, or 130 bytes.
  for (const auto& b : buttons) expected.insert(expected.end(), b, b + 7);
  Loaded r = Load(RT_RCDATA, 102);
  ASSERT_EQ(r.size, expected.size() * 2);
  std::vector<WORD> words;
  for (size_t i = 0; i < expected.size(); ++i) words.push_back(WordAt(r, i));
  EXPECT_EQ(words, expected);

  for (auto [id, text] : {std::pair{1, u"Tivvel"}, {3, u"TIVVEL"}, {104, u"Tools"}}) {
    WCHAR buffer[75];
    // LoadStringW returns the length without the ending zero, 6 for "Tivvel", and 0 when there is
    // no such string.
    EXPECT_EQ(LoadStringW(nullptr, id, buffer, 75), int(std::u16string_view(text).size())) << id;
    EXPECT_EQ(std::u16string(buffer), text) << id;
  }
  // For the icon and the bitmap only their presence is checked, not their contents.
  EXPECT_NE(FindResourceW(nullptr, MAKEINTRESOURCE(101), RT_GROUP_ICON), nullptr);
  EXPECT_NE(FindResourceW(nullptr, MAKEINTRESOURCE(108), RT_BITMAP), nullptr);
}

}  // namespace
