// Menus from templates and by hand, through the public calls and the walking
// interface the popup tracking uses.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "kernel/utf.h"
#include "user/menu_object.h"

namespace {

using namespace tivvel::kernel;
using namespace tivvel::user;

// One line per item, nested items indented: "text id flags".
void Describe(HMENU menu, std::string indent, std::vector<std::string>& lines) {
  // For a handle that is no menu the count is -1, so the loop does not run and the description
  // stays empty.
  int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    auto item = MenuItemAt(menu, i);
    // ASSERT returns from the function it stands in, which works only in one that returns void.
    // That is why the lines are collected through a reference and the overload below returns them.
    ASSERT_TRUE(item);
    std::string line = indent;
    if (item->flags & MF_SEPARATOR) line += "---";
    else line += ToUtf8(item->text) + " " + std::to_string(static_cast<int>(item->id));
    if (item->flags & MF_GRAYED) line += " grayed";
    if (item->flags & MF_CHECKED) line += " checked";
    lines.push_back(line);
    if (item->flags & MF_POPUP) {
      // The item's own submenu and the one the public call gives must be the same handle before it
      // is followed.
      ASSERT_EQ(item->submenu, GetSubMenu(menu, i));
      Describe(item->submenu, indent + "  ", lines);
    }
  }
}

std::vector<std::string> Describe(HMENU menu) {
  std::vector<std::string> lines;
  Describe(menu, "", lines);
  return lines;
}

TEST(MenuTemplate, BuildsTheScriptsItemsWithSeparatorsAndSubmenus) {
  HMENU menu = LoadMenuW(nullptr, MAKEINTRESOURCE(134));
  ASSERT_NE(menu, nullptr);
  std::vector<std::string> expected = {
      "Popup -1",
      "  Complete 40014", "  Delete 40006 grayed", "  ---", "  Open 40013 checked", "  ---",
      "  State -1", "    Active 40030", "    All 40032",
      "  Date -1", "    Current 40033", "    Future 40034", "    All 40035",
  };
  EXPECT_EQ(Describe(menu), expected);

  HMENU popup = GetSubMenu(menu, 0);
  // Counts only the popup's own items: three commands, two separators and the two submenus State
  // and Date. The nested items are not included.
  EXPECT_EQ(GetMenuItemCount(popup), 7);
  EXPECT_EQ(GetMenuItemID(popup, 0), 40014u);
  EXPECT_EQ(GetMenuItemID(popup, 2), 0u);                 // a separator
  EXPECT_EQ(GetMenuItemID(popup, 5), UINT(-1));           // a popup
  EXPECT_EQ(GetMenuItemID(popup, 7), UINT(-1));           // past the end
  EXPECT_EQ(GetSubMenu(popup, 0), nullptr);
  EXPECT_TRUE(DestroyMenu(menu));
}

TEST(MenuTemplate, ToolsMenu) {
  // The same number also names an RT_RCDATA entry; the menu is found because the lookup includes
  // the type.
  HMENU menu = LoadMenuW(nullptr, MAKEINTRESOURCE(102));
  ASSERT_NE(menu, nullptr);
  std::vector<std::string> expected = {"Tools -1", "  Show all 40038", "  Delete listed 40016", "  ---",
                                       "  Stats 40037", "  Exit 40004"};
  EXPECT_EQ(Describe(menu), expected);
  DestroyMenu(menu);
}

TEST(MenuTemplate, UnknownMenuOrInstanceFails) {
  EXPECT_EQ(LoadMenuW(nullptr, MAKEINTRESOURCE(135)), nullptr);
  EXPECT_EQ(LoadMenuW(nullptr, MAKEINTRESOURCE(3)), nullptr);  // an accelerator table, not a menu
  int notAModule = 0;
  EXPECT_EQ(LoadMenuW(reinterpret_cast<HINSTANCE>(&notAModule), MAKEINTRESOURCE(134)), nullptr);
}

TEST(MenuString, ByPositionAndByCommandInSubmenusWithBounds) {
  HMENU menu = LoadMenuW(nullptr, MAKEINTRESOURCE(134));
  WCHAR buffer[16];
  // By command the search goes down into submenus: "Future" sits in Date, which sits in Popup. By
  // position, as below, only the menu's own items count.
  EXPECT_EQ(GetMenuStringW(menu, 40034, buffer, 16, MF_BYCOMMAND), 6);
  EXPECT_EQ(std::u16string(buffer), u"Future");
  // The size includes the terminating zero, so 4 leaves room for three characters, and the result
  // counts what was copied.
  EXPECT_EQ(GetMenuStringW(menu, 40034, buffer, 4, MF_BYCOMMAND), 3);
  EXPECT_EQ(std::u16string(buffer), u"Fut");
  EXPECT_EQ(GetMenuStringW(menu, 0, buffer, 16, MF_BYPOSITION), 5);
  EXPECT_EQ(std::u16string(buffer), u"Popup");
  EXPECT_EQ(GetMenuStringW(menu, 40034, nullptr, 0, MF_BYCOMMAND), 6);  // just the length
  EXPECT_EQ(GetMenuStringW(menu, 12345, buffer, 16, MF_BYCOMMAND), 0);
  // The failed lookup also empties the buffer, which still held "Popup" from before.
  EXPECT_EQ(buffer[0], 0);
  DestroyMenu(menu);
}

TEST(MenuObjects, DestroyFreesSubmenusAndRefusesStaleHandles) {
  HMENU menu = LoadMenuW(nullptr, MAKEINTRESOURCE(134));
  // Fetched before the destroy, because afterwards the submenus can no longer be reached through
  // their parent.
  HMENU popup = GetSubMenu(menu, 0);
  HMENU state = GetSubMenu(popup, 5);
  ASSERT_NE(state, nullptr);
  EXPECT_TRUE(DestroyMenu(menu));
  // Destroying the top menu ends the whole tree. Each old handle has to fail in every call,
  // including a second destroy, without touching the freed menus.
  for (HMENU gone : {menu, popup, state}) {
    EXPECT_EQ(GetMenuItemCount(gone), -1);
    EXPECT_EQ(GetSubMenu(gone, 0), nullptr);
    EXPECT_FALSE(MenuItemAt(gone, 0));
    EXPECT_FALSE(AppendMenuW(gone, MF_STRING, 1, u"x"));
    EXPECT_FALSE(DestroyMenu(gone));
  }
  EXPECT_EQ(GetMenuItemCount(reinterpret_cast<HMENU>(uintptr_t{0x1234560})), -1);
  EXPECT_EQ(GetMenuItemCount(nullptr), -1);
}

TEST(MenuObjects, AppendBuildsMenusAndRefusesSharedOrCyclicSubmenus) {
  HMENU top = CreatePopupMenu();
  HMENU sub = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuW(top, MF_STRING | MF_CHECKED, 7, u"Seven"));
  ASSERT_TRUE(AppendMenuW(top, MF_SEPARATOR, 0, nullptr));
  ASSERT_TRUE(AppendMenuW(top, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"More"));
  // Added after sub was attached to top, and still expected in the description: the parent refers
  // to the submenu itself and holds no copy of its items.
  ASSERT_TRUE(AppendMenuW(sub, MF_STRING | MF_GRAYED, 8, u"Eight"));
  EXPECT_EQ(Describe(top), (std::vector<std::string>{"Seven 7 checked", "---", "More -1", "  Eight 8 grayed"}));

  // sub already belongs to top. With two parents, destroying both would destroy it twice.
  EXPECT_FALSE(AppendMenuW(CreatePopupMenu(), MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"Again"));
  // Would make top its own descendant, and walking or destroying the tree would never end. The
  // next line is the shortest such loop.
  EXPECT_FALSE(AppendMenuW(sub, MF_POPUP, reinterpret_cast<UINT_PTR>(top), u"Loop"));
  EXPECT_FALSE(AppendMenuW(top, MF_POPUP, reinterpret_cast<UINT_PTR>(top), u"Self"));
  EXPECT_FALSE(AppendMenuW(top, MF_POPUP, 0x1234560, u"Unknown"));
  // Still the three items from above, so the refused calls left nothing behind.
  EXPECT_EQ(GetMenuItemCount(top), 3);

  // A submenu destroyed on its own leaves its item without a submenu.
  EXPECT_TRUE(DestroyMenu(sub));
  // The item itself stays in place with its submenu cleared, so neither a walk nor the destroy of
  // top below meets the stale handle.
  EXPECT_EQ(GetSubMenu(top, 2), nullptr);
  EXPECT_EQ(MenuItemAt(top, 2)->submenu, nullptr);
  EXPECT_TRUE(DestroyMenu(top));
}

}  // namespace
