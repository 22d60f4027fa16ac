// Popup menus tracked by taps and keys: the context menu of the test's .res.
#include <windows.h>

#include <string>
#include <vector>

#include "dialogs/dialog_ids.h"
#include "dialogs/fixture.h"
#include "user/screen.h"
#include "user/popup_menu.h"

using namespace dialogs_test;
using tivvel::user::PopupMenuItemInfo;
using tivvel::user::PopupMenuItems;

namespace {

// Drives popup menus by taps and keys and checks where they open, what they highlight and which
// command reaches the host. OpenMenu starts the tracking call on the UI thread and returns while
// the menu waits; Levels then reads the open menu windows into OpenLevel records, whose screen
// rectangles give the tests their tap points. Such a record is a copy taken at one moment, so it
// has to be read again after a tap or key that scrolls, opens or closes something. Choices come
// back through Commands, or through Result when the id is returned directly.
struct OpenLevel {
  HWND hwnd = nullptr;
  RECT rect{};
  std::vector<PopupMenuItemInfo> items;
};

class PopupMenuTest : public DialogFixture {
 protected:
  // The base SetUp comes first because it creates the host window that owns the menus.
  void SetUp() override {
    DialogFixture::SetUp();
    menu = driver.Run([] { return LoadMenuW(nullptr, MAKEINTRESOURCEW(IDM_CONTEXT)); });
    ASSERT_NE(menu, nullptr);
    // TrackPopupMenuEx needs a popup, while the loaded resource is a bar holding it. The popup
    // belongs to that bar, so destroying menu in TearDown destroys it too.
    popup = driver.Run([this] { return GetSubMenu(menu, 0); });
  }
  void TearDown() override {
    driver.Run([this] { DestroyMenu(menu); });
  }

  void OpenMenu(int x, int y, UINT flags = 0) {
    // The handles are copied to locals so that the stored call holds them by value and does not
    // reach back into the fixture.
    HMENU m = popup;
    HWND owner = host;
    Open([=] { return static_cast<INT_PTR>(TrackPopupMenuEx(m, flags, x, y, owner, nullptr)); });
  }

  // The open menu windows, the menu first, then its open submenu.
  std::vector<OpenLevel> Levels() {
    // The windows and their items are read within a single Run, so the menu cannot change between
    // the two.
    return driver.Run([] {
      std::vector<OpenLevel> levels;
      for (const auto& w : tivvel::automation::TakeSnapshot().windows) {
        if (w.className != u"#32768") continue;
        OpenLevel level{w.hwnd, w.rect, PopupMenuItems(w.hwnd)};
        // The context menu is known by its first item, Complete, and put in front whatever the
        // snapshot's order. Windows without that item keep the snapshot's order.
        const bool isRoot = !level.items.empty() && level.items.front().text == u"Complete";
        levels.insert(isRoot ? levels.begin() : levels.end(), level);
      }
      return levels;
    });
  }

  // The pointer leads into level.items, so it is good only while that OpenLevel lives unchanged.
  static const PopupMenuItemInfo* ItemNamed(const OpenLevel& level, const std::u16string& text) {
    for (const auto& item : level.items)
      if (item.text == text) return &item;
    return nullptr;
  }
  // Depth 0 is the menu and 1 its open submenu. The item's place is read anew for each tap. The
  // ASSERT macros return without a value, so the function has to be void.
  void TapItem(size_t depth, const std::u16string& text) {
    const auto levels = Levels();
    ASSERT_GT(levels.size(), depth);
    const auto* item = ItemNamed(levels[depth], text);
    ASSERT_NE(item, nullptr) << std::string(text.begin(), text.end());
    driver.Tap(Center(item->rect));
  }
  // Gives -2 when no menu is open at that depth and -1 when nothing is highlighted. The index
  // counts separators, so Open is 3 and not 2.
  int Highlighted(size_t depth) {
    const auto levels = Levels();
    if (levels.size() <= depth) return -2;
    for (size_t i = 0; i < levels[depth].items.size(); ++i)
      if (levels[depth].items[i].highlighted) return static_cast<int>(i);
    return -1;
  }
  // The host's list is not cleared between menus, so it holds the commands of the whole test so
  // far.
  std::vector<WORD> Commands() { return driver.Run([] { return hostCommands; }); }

  HMENU menu = nullptr;
  HMENU popup = nullptr;
};

TEST_F(PopupMenuTest, ItemsStandInOneColumnWithTheMenuAtThePoint) {
  OpenMenu(20, 60);
  const auto levels = Levels();
  ASSERT_EQ(levels.size(), 1u);
  EXPECT_EQ(levels[0].rect.left, 20);
  EXPECT_EQ(levels[0].rect.top, 60);

  struct Expected {
    const char16_t* text;
    UINT id;
    bool separator;
    bool submenu;
  };
  // A submenu item has no command id; UINT(-1) is also what GetMenuItemID gives for one.
  const Expected expected[] = {
      {u"Complete", IDM_COMPLETE, false, false}, {u"Priority+", IDM_PRIORITY_UP, false, false},
      {u"", 0, true, false},                      {u"Open", IDM_OPEN, false, false},
      {u"State", UINT(-1), false, true},          {u"Date", UINT(-1), false, true},
  };
  const auto& items = levels[0].items;
  ASSERT_EQ(items.size(), std::size(expected));
  // Moves down to the bottom of each item in turn, so an item that overlapped the one above it
  // would fail.
  LONG top = levels[0].rect.top;
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(items[i].text, expected[i].text);
    EXPECT_EQ(items[i].separator, expected[i].separator);
    EXPECT_EQ(items[i].submenu, expected[i].submenu);
    // A separator's id is left out of the comparison.
    if (!expected[i].separator) {
      EXPECT_EQ(items[i].id, expected[i].id);
    }
    EXPECT_GE(items[i].rect.top, top);   // stacked, inside the menu
    EXPECT_GE(items[i].rect.left, levels[0].rect.left);
    EXPECT_LE(items[i].rect.right, levels[0].rect.right);
    EXPECT_LE(items[i].rect.bottom, levels[0].rect.bottom);
    EXPECT_EQ(items[i].rect.left, items[0].rect.left);
    EXPECT_EQ(items[i].rect.right, items[0].rect.right);
    top = items[i].rect.bottom;
  }
  // Item 2 is the separator, which must be lower than a text item.
  EXPECT_LT(items[2].rect.bottom - items[2].rect.top, items[0].rect.bottom - items[0].rect.top);
  // The driver's snapshot shows the same items.
  const auto snap = driver.Windows();
  const auto* window = snap.FindClass(u"#32768");
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(window->menuItems.size(), items.size());
  EXPECT_EQ(window->menuItems[4].text, u"State");
  EXPECT_TRUE(window->menuItems[4].submenu);
  EXPECT_EQ(window->menuItems[3].rect.top, items[3].rect.top);
  driver.Key("Escape");
  EXPECT_TRUE(Levels().empty());
}

TEST_F(PopupMenuTest, AlignmentFlagsAndTheScreenEdgesPlaceTheMenu) {
  const SIZE screen = tivvel::user::ScreenSize();
  struct Case {
    UINT flags;
    POINT at;
  };
  const Case cases[] = {
      {0, {screen.cx - 5, screen.cy - 5}},
      {TPM_RIGHTALIGN | TPM_BOTTOMALIGN, {200, 300}},
      {TPM_CENTERALIGN | TPM_VCENTERALIGN, {120, 160}},
      {TPM_RIGHTALIGN, {10, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    OpenMenu(c.at.x, c.at.y, c.flags);
    const auto levels = Levels();
    ASSERT_EQ(levels.size(), 1u);
    const RECT r = levels[0].rect;
    EXPECT_GE(r.left, 0);
    EXPECT_GE(r.top, 0);
    EXPECT_LE(r.right, screen.cx);
    EXPECT_LE(r.bottom, screen.cy);
    if (c.flags == (TPM_RIGHTALIGN | TPM_BOTTOMALIGN)) {
      EXPECT_EQ(r.right, c.at.x);
      EXPECT_EQ(r.bottom, c.at.y);
    }
    if (c.flags == (TPM_CENTERALIGN | TPM_VCENTERALIGN)) {
      // The halves are whole numbers, so an odd width may miss by one: edges 82 and 157 give 239 /
      // 2 = 119 for a point at 120.
      EXPECT_LE(std::abs((r.left + r.right) / 2 - c.at.x), 1);
      EXPECT_LE(std::abs((r.top + r.bottom) / 2 - c.at.y), 1);
    }
    if (c.flags == TPM_RIGHTALIGN) {
      EXPECT_EQ(r.left, 0);   // pushed back onto the screen
    }
    driver.Key("Escape");
  }
}

TEST_F(PopupMenuTest, ATapOnAnItemPostsItsCommandAfterTheMenuClosed) {
  OpenMenu(20, 60);
  TapItem(0, u"Priority+");
  EXPECT_EQ(Commands(), std::vector<WORD>{IDM_PRIORITY_UP});
  // The flag also starts out false, so it tells something only because the check above showed that
  // a command arrived.
  EXPECT_FALSE(driver.Run([] { return menuOpenAtCommand; }));
  // Without TPM_RETURNCMD the result reports success, not the id of the item.
  EXPECT_EQ(Result(), INT_PTR{TRUE});
  EXPECT_TRUE(Levels().empty());
}

TEST_F(PopupMenuTest, ATapOutsideOrEscapeClosesWithoutACommand) {
  OpenMenu(20, 60);
  driver.Tap(230, 310);
  EXPECT_TRUE(Levels().empty());
  EXPECT_TRUE(Result().has_value());

  OpenMenu(20, 60);
  driver.Key("Escape");
  EXPECT_TRUE(Levels().empty());
  // Open clears the result before each call, so this value comes from the second menu and not from
  // the first.
  EXPECT_TRUE(Result().has_value());

  // A tap on the separator chooses nothing and keeps the menu.
  OpenMenu(20, 60);
  const auto levels = Levels();
  driver.Tap(Center(levels[0].items[2].rect));
  EXPECT_EQ(Levels().size(), 1u);
  driver.Key("Escape");
  // The list has gathered over all three menus, so one check covers them.
  EXPECT_TRUE(Commands().empty());
}

TEST_F(PopupMenuTest, KeysMoveChooseAndWalkSubmenus) {
  OpenMenu(20, 60);
  // A menu opens with nothing highlighted. The first Down goes to 0, the second to 1, and the
  // third passes the separator at 2 and stops at 3.
  EXPECT_EQ(Highlighted(0), -1);
  driver.Key("Down");
  driver.Key("Down");
  EXPECT_EQ(Highlighted(0), 1);
  driver.Key("Down");   // over the separator
  EXPECT_EQ(Highlighted(0), 3);
  driver.Key("Enter");
  EXPECT_EQ(Commands(), std::vector<WORD>{IDM_OPEN});

  OpenMenu(20, 60);
  driver.Key("Up");   // from nothing to the last item
  EXPECT_EQ(Highlighted(0), 5);
  driver.Key("Right");
  ASSERT_EQ(Levels().size(), 2u);
  EXPECT_EQ(Levels()[1].items.front().text, u"Current");
  // Unlike the menu itself, a submenu opened by key starts with its first item highlighted.
  EXPECT_EQ(Highlighted(1), 0);
  driver.Key("Down");
  EXPECT_EQ(Highlighted(1), 1);
  driver.Key("Left");
  EXPECT_EQ(Levels().size(), 1u);
  EXPECT_EQ(Highlighted(0), 5);
  driver.Key("Right");
  driver.Key("Escape");   // closes the submenu only
  EXPECT_EQ(Levels().size(), 1u);
  // Closing the submenu left the highlight on Date at 5, so Up moves to State at 4.
  driver.Key("Up");
  driver.Key("Enter");    // on a submenu item: opens it
  ASSERT_EQ(Levels().size(), 2u);
  EXPECT_EQ(Levels()[1].items.front().text, u"Active");
  driver.Key("Down");
  driver.Key("Enter");
  // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
  // IDM_OPEN is still there from the first menu.
  EXPECT_EQ(Commands(), (std::vector<WORD>{IDM_OPEN, IDM_COMPLETED}));
  EXPECT_TRUE(Levels().empty());
}

TEST_F(PopupMenuTest, TapsOpenSubmenusBesideTheirItemsAndChooseInThem) {
  OpenMenu(20, 60);
  TapItem(0, u"State");
  auto levels = Levels();
  ASSERT_EQ(levels.size(), 2u);
  // Points into levels, so it must not be used once levels is assigned again below.
  const auto* state = ItemNamed(levels[0], u"State");
  EXPECT_EQ(levels[1].rect.left, levels[0].rect.right);
  EXPECT_LE(std::abs(levels[1].items.front().rect.top - state->rect.top), 1);

  TapItem(0, u"Date");   // another submenu replaces it
  levels = Levels();
  // Still two levels: the Date submenu took the place of the State one and was not added to it.
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_EQ(levels[1].items.front().text, u"Current");
  TapItem(1, u"Future");
  EXPECT_EQ(Commands(), std::vector<WORD>{IDM_FUTURE});
  EXPECT_TRUE(Levels().empty());

  // Near the right edge the submenu opens to the left of the menu.
  const SIZE screen = tivvel::user::ScreenSize();
  // The menu is pushed back to fit the screen, which leaves no room on its right for a submenu.
  OpenMenu(screen.cx - 1, 60);
  TapItem(0, u"State");
  levels = Levels();
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_EQ(levels[1].rect.right, levels[0].rect.left);
  // Each Escape closes one level, so two are needed.
  driver.Key("Escape");
  driver.Key("Escape");
  EXPECT_TRUE(Levels().empty());
}

TEST_F(PopupMenuTest, TheReleaseOfAPressFromBeforeTheMenuChoosesNothing) {
  // The host opens the menu under a press, as a tap-and-hold does; the
  // release lands on the first item.
  driver.Run([this] { menuOnPress = popup; });
  driver.Tap(40, 100);
  auto levels = Levels();
  ASSERT_EQ(levels.size(), 1u);
  EXPECT_EQ(levels[0].rect.left, 40);
  EXPECT_TRUE(Commands().empty());
  // A full press and release made on the open menu does choose.
  TapItem(0, u"Complete");
  EXPECT_EQ(Commands(), std::vector<WORD>{IDM_COMPLETE});
}

TEST_F(PopupMenuTest, ReturnCmdGivesTheIdInsteadOfPostingIt) {
  HMENU m = popup;
  HWND owner = host;
  Open([=] {
    return static_cast<INT_PTR>(TrackPopupMenuEx(m, TPM_RETURNCMD, 20, 60, owner, nullptr));
  });
  TapItem(0, u"Open");
  EXPECT_EQ(Result(), INT_PTR{IDM_OPEN});
  // Gives a wrongly posted WM_COMMAND time to arrive before the list is checked for being empty.
  driver.WaitIdle();
  EXPECT_TRUE(Commands().empty());

  Open([=] {
    return static_cast<INT_PTR>(TrackPopupMenuEx(m, TPM_RETURNCMD, 20, 60, owner, nullptr));
  });
  driver.Key("Escape");
  // Zero means that nothing was chosen.
  EXPECT_EQ(Result(), INT_PTR{0});
}

TEST_F(PopupMenuTest, GreyedItemsAreNotChosenAndOtherMessagesFlow) {
  // This menu is attached to no window and no other menu, so the test has to destroy it itself.
  HMENU built = driver.Run([] {
    HMENU m = CreatePopupMenu();
    AppendMenuW(m, MF_STRING | MF_GRAYED, 501, u"Greyed");
    AppendMenuW(m, MF_STRING, 502, u"Plain");
    return m;
  });
  HWND owner = host;
  Open([=] { return static_cast<INT_PTR>(TrackPopupMenuEx(built, 0, 20, 60, owner, nullptr)); });
  driver.Run([this] { PostMessageW(host, kPingMessage, 0, 0); });
  driver.WaitIdle();
  EXPECT_EQ(driver.Run([] { return hostPings; }), 1);
  auto items = driver.Run([] { return PopupMenuItems(FindWindowW(u"#32768", nullptr)); });
  ASSERT_EQ(items.size(), 2u);
  driver.Tap(Center(items[0].rect));
  // No result yet means the tracking call is still running: the tap on the greyed item left the
  // menu open, and the next tap can use the same snapshot.
  EXPECT_FALSE(Result().has_value());
  driver.Tap(Center(items[1].rect));
  EXPECT_EQ(Commands(), std::vector<WORD>{502});
  driver.Run([=] { DestroyMenu(built); });
}

// A menu taller than the screen fits the screen and scrolls: taps on its
// arrow strips bring every item into view whole, keys scroll the
// highlighted item into view, and holding an arrow goes on scrolling.
TEST_F(PopupMenuTest, AMenuTallerThanTheScreenScrollsWithinIt) {
  constexpr int kItems = 12;   // 12 x 20 pixels and the border: 242
  // The ids run from 601 to 612, so item index k has id 601 + k.
  const UINT lastId = 600 + kItems;
  struct Case {
    SIZE screen;
    // Whether the 242 pixels exceed the screen's height: 320 has room, 240 is two pixels short.
    bool scrolls;
  } cases[] = {{{240, 320}, false}, {{320, 240}, true}, {{160, 160}, true}, {{120, 160}, true}};
  HMENU built = driver.Run([] {
    HMENU m = CreatePopupMenu();
    for (int i = 1; i <= kItems; ++i) {
      std::u16string text = u"A long item text number " + std::u16string(1, static_cast<char16_t>(u'A' + i));
      AppendMenuW(m, MF_STRING, 600 + i, text.c_str());
    }
    return m;
  });
  HWND owner = host;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.screen.cx) + "x" + std::to_string(c.screen.cy));
    driver.Run([&] { tivvel::user::SetScreenSize(c.screen); });
    // Opens the menu 10 pixels above the bottom edge, so it has to be moved up to fit, and returns
    // its first snapshot. The inner lambda copies what it uses because the call outlives open.
    auto open = [&] {
      Open([=] {
        return static_cast<INT_PTR>(TrackPopupMenuEx(built, 0, 10, c.screen.cy - 10, owner, nullptr));
      });
      return Levels().at(0);
    };
    auto arrows = [&](HWND menuWindow) {
      return driver.Run([=] { return tivvel::user::PopupMenuScrollArrows(menuWindow); });
    };
    OpenLevel level = open();
    EXPECT_GE(level.rect.left, 0);
    EXPECT_GE(level.rect.top, 0);
    EXPECT_LE(level.rect.right, c.screen.cx);
    EXPECT_LE(level.rect.bottom, c.screen.cy);
    auto strips = arrows(level.hwnd);
    // The strips exist only for a menu that scrolls; the optional is empty otherwise.
    ASSERT_EQ(strips.has_value(), c.scrolls);
    if (!c.scrolls) {
      for (const auto& item : level.items) EXPECT_FALSE(IsRectEmpty(&item.rect));
      driver.Key("Escape");
      continue;
    }
    EXPECT_FALSE(strips->canUp);
    EXPECT_TRUE(strips->canDown);
    POINT down = Center(strips->down), up = Center(strips->up);
    // The strips are measured from the menu window's corner, while taps need screen points. The
    // points are worked out once and used again for the later menus, which open with the same
    // arguments.
    for (POINT* p : {&down, &up}) {
      p->x += level.rect.left;
      p->y += level.rect.top;
    }
    // Each item comes into view whole, between the strips, by taps on the
    // down arrow.
    for (int k = 0; k < kItems; ++k) {
      // An item out of view has an empty rectangle. The limit on taps ends the loop if scrolling
      // stops short, and the assertion below then reports the item.
      for (int taps = 0; taps < kItems && IsRectEmpty(&level.items[k].rect); ++taps) {
        driver.Tap(down);
        level = Levels().at(0);
      }
      const RECT r = level.items[k].rect;
      ASSERT_FALSE(IsRectEmpty(&r)) << k;
      // The item's rectangle is in screen coordinates, so the window's top is added to the strip's
      // edge before comparing.
      EXPECT_GE(r.top, level.rect.top + strips->up.bottom) << k;
      EXPECT_LE(r.bottom, level.rect.top + strips->down.top) << k;
    }
    EXPECT_FALSE(arrows(level.hwnd)->canDown);
    // The up arrow scrolls back one item; the last item is chosen by a tap.
    driver.Tap(up);
    EXPECT_TRUE(arrows(level.hwnd)->canDown);
    level = Levels().at(0);
    // Index 10 is the eleventh item, with id 611, which is lastId - 1.
    driver.Tap(Center(level.items[kItems - 2].rect));
    EXPECT_EQ(Commands().back(), lastId - 1);
    // Up from nothing highlights the last item and scrolls it into view.
    level = open();
    driver.Key("Up");
    level = Levels().at(0);
    EXPECT_TRUE(level.items[kItems - 1].highlighted);
    EXPECT_FALSE(IsRectEmpty(&level.items[kItems - 1].rect));
    driver.Key("Enter");
    // Commands pile up over the menus and screen sizes, so only the last one is compared.
    EXPECT_EQ(Commands().back(), lastId);
    // Holding the down arrow scrolls more than one item.
    level = open();
    driver.Hold(down.x, down.y, 700);
    level = Levels().at(0);
    // One step would hide only index 0; with index 1 out of view as well, the list has moved at
    // least two items.
    EXPECT_TRUE(IsRectEmpty(&level.items[1].rect));
    // Closes the menu before the next round changes the screen size, or before it is destroyed
    // after the last one.
    driver.Key("Escape");
  }
  driver.Run([=] { DestroyMenu(built); });
}

}  // namespace
