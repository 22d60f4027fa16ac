// Dialog templates compiled by llvm-rc, read back field by field.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "kernel/utf.h"
#include "resources/dialog_template.h"

namespace {

using namespace tivvel::kernel;
using namespace tivvel::resources;

// The defaults stand for a dialog that was not found. Parsing them gives no value, so the
// ASSERT_TRUE in the tests stops there.
struct Loaded {
  const void* data = nullptr;
  size_t size = 0;
};

Loaded LoadDialog(int id) {
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCE(id), RT_DIALOG);
  if (!found) return {};
  return {LockResource(LoadResource(nullptr, found)), SizeofResource(nullptr, found)};
}

// A class as a script names it: the predefined ones by ordinal.
std::string ClassName(const NameOrOrdinal& windowClass) {
  // Ordinal 0 means that the class was given by name. An ordinal without a case here comes out as
  // "#131", for example, so a failed comparison still shows what was read.
  switch (windowClass.ordinal) {
    case 0: return ToUtf8(windowClass.name);
    case 0x80: return "BUTTON";
    case 0x81: return "EDIT";
    case 0x82: return "STATIC";
    default: return "#" + std::to_string(windowClass.ordinal);
  }
}

// "class id text x,y cx*cy style" for each item.
std::vector<std::string> Items(const DialogTemplate& dialog) {
  std::vector<std::string> out;
  for (const auto& item : dialog.items) {
    char geometry[64];
    // The style is always printed with eight hex digits, the same format the expected strings use,
    // so the two can be compared as text.
    std::snprintf(geometry, sizeof geometry, " %d,%d %dx%d %08x", item.x, item.y, item.cx, item.cy,
                  unsigned(item.style));
    // Only the name part of the text is shown; a text given by ordinal would appear as "".
    out.push_back(ClassName(item.windowClass) + " " + std::to_string(item.id) + " \"" +
                  ToUtf8(item.text.name) + "\"" + geometry);
  }
  return out;
}

TEST(DialogTemplate, FilterDialogAsWritten) {
  Loaded loaded = LoadDialog(130);
  auto dialog = ParseDialogTemplate(loaded.data, loaded.size);
  ASSERT_TRUE(dialog);
  // DS_SETFONT has to be among the bits, because a template carries the point size and font name
  // checked below only when it is set.
  EXPECT_EQ(dialog->style, DWORD(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT));
  EXPECT_EQ(dialog->exStyle, 0u);
  EXPECT_EQ((std::vector<int>{dialog->x, dialog->y, dialog->cx, dialog->cy}), (std::vector<int>{0, 0, 125, 49}));
  EXPECT_EQ(dialog->caption, u"Filter by string");
  EXPECT_EQ(dialog->pointSize, 8);
  EXPECT_EQ(dialog->fontName, u"System");
  // A default NameOrOrdinal, with no name and ordinal 0, is how a missing menu or class is
  // reported.
  EXPECT_EQ(dialog->menu, NameOrOrdinal{});
  EXPECT_EQ(dialog->windowClass, NameOrOrdinal{});

  // The bits shared by the visible controls. The status bar, last in the list below, has WS_CHILD
  // alone because it is not visible.
  const unsigned child = WS_CHILD | WS_VISIBLE;
  char style[6][16];
  unsigned styles[] = {child | WS_TABSTOP | BS_DEFPUSHBUTTON, child | WS_TABSTOP,
                       child | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, child | WS_TABSTOP,
                       child | WS_GROUP | SS_LEFT, WS_CHILD | CCS_NOPARENTALIGN};
  // styles, style and expected all follow the order of the items in the template, so index i means
  // the same control in each.
  for (int i = 0; i < 6; ++i) std::snprintf(style[i], sizeof style[i], "%08x", styles[i]);
  std::vector<std::string> expected = {
      std::string("BUTTON 1 \"OK\" 85,28 33x14 ") + style[0],
      std::string("BUTTON 2 \"Cancel\" 7,28 33x14 ") + style[1],
      std::string("EDIT 1003 \"\" 7,7 111x13 ") + style[2],
      std::string("BUTTON 1007 \"&Clear\" 46,28 33x14 ") + style[3],
      std::string("STATIC -1 \"Text\" 7,44 40x4 ") + style[4],
      std::string("msctls_statusbar32 105 \"\" 0,0 10x10 ") + style[5],
  };
  EXPECT_EQ(Items(*dialog), expected);
  // A class given by ordinal leaves the name empty: exactly one of the two is set.
  EXPECT_EQ(dialog->items[0].windowClass, (NameOrOrdinal{u"", 0x80}));
  for (const auto& item : dialog->items) EXPECT_TRUE(item.creationData.empty());
}

TEST(DialogTemplate, CategoriesDialogAsWritten) {
  Loaded loaded = LoadDialog(112);
  auto dialog = ParseDialogTemplate(loaded.data, loaded.size);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->style, DWORD(WS_POPUP | WS_CAPTION | DS_SETFONT));
  EXPECT_EQ(dialog->caption, u"Categories");
  EXPECT_EQ((std::vector<int>{dialog->cx, dialog->cy}), (std::vector<int>{186, 90}));
  // Stops the test on a wrong count, since items[0] is read right after.
  ASSERT_EQ(dialog->items.size(), 1u);
  const auto& list = dialog->items[0];
  EXPECT_EQ(list.windowClass, (NameOrOrdinal{u"LISTBOX", 0}));  // CONTROL keeps the name
  EXPECT_EQ(list.id, 1001);
  EXPECT_EQ(list.style, DWORD(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY |
                              LBS_NOINTEGRALHEIGHT));
  EXPECT_EQ((std::vector<int>{list.x, list.y, list.cx, list.cy}), (std::vector<int>{7, 7, 172, 76}));
}

// ResourceBytesFrom gives the bytes from an address to the end of the resource it lies in. That
// supplies a size where a caller has only a pointer to the template.
TEST(DialogTemplate, ResourceBytesFromBoundsALoadedTemplate) {
  Loaded loaded = LoadDialog(130);
  ASSERT_NE(loaded.data, nullptr);
  const auto* first = static_cast<const char*>(loaded.data);
  EXPECT_EQ(ResourceBytesFrom(first), loaded.size);
  EXPECT_EQ(ResourceBytesFrom(first + 10), loaded.size - 10);
  // The last byte still belongs to the resource, so exactly 1 is left there.
  EXPECT_EQ(ResourceBytesFrom(first + loaded.size - 1), 1u);
  // A local variable lies in no resource, so 0 tells that the address is unknown.
  int local = 0;
  EXPECT_EQ(ResourceBytesFrom(&local), 0u);
  EXPECT_EQ(ResourceBytesFrom(nullptr), 0u);
}

TEST(DialogTemplate, EveryCutOfARealTemplateFails) {
  Loaded loaded = LoadDialog(130);
  // The whole template has to parse first; otherwise the loop below would pass even with a parser
  // that refuses everything.
  ASSERT_TRUE(ParseDialogTemplate(loaded.data, loaded.size));
  // The last item ends with its creation-data word, so every shorter size
  // cuts into something the parser needs.
  for (size_t size = 0; size < loaded.size; ++size)
    EXPECT_FALSE(ParseDialogTemplate(loaded.data, size)) << "size " << size;
  // A null pointer is refused even when the size claims that there are bytes.
  EXPECT_FALSE(ParseDialogTemplate(nullptr, 100));
}

}  // namespace
