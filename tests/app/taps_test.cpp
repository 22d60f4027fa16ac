// Taps: the status bar's quarters, rows, the context menu.
#include "app/app_fixture.h"

using namespace tivvel;
using namespace tivvel::test;

// The rows run in order in one running program, so each expected list builds on the taps before
// it: the second pane goes from "active" to "complet." at 61 and on to "all stat." at 120. The x
// values sit on both sides of each border. A quarter of the 242 pixels is 60 in whole numbers, so
// 60 still belongs to the first quarter and 61 to the second, likewise 120 and 121, 180 and 181.
TEST_F(AppTest, StatusBarQuartersChangeOneFilterEach) {
  StartTivvel();
  automation::Snapshot s = Screen();
  const automation::WindowInfo& bar = StatusBar(s);
  ASSERT_EQ(bar.rect.right - bar.rect.left, 242);
  int y = (bar.rect.top + bar.rect.bottom) / 2 + 4;   // below the list's overlap
  struct Case {
    int x;                        // in the status bar's client coordinates
    const char16_t* dialog;       // the dialog it opens, or null
    std::vector<std::u16string> panes;
  } cases[] = {
      {60, u"Categories", {}},
      {61, nullptr, {u"all cat.", u"complet.", u"current", u"no filter"}},
      {120, nullptr, {u"all cat.", u"all stat.", u"current", u"no filter"}},
      {121, nullptr, {u"all cat.", u"all stat.", u"future", u"no filter"}},
      {180, nullptr, {u"all cat.", u"all stat.", u"all date", u"no filter"}},
      {181, u"Filter by string", {}},
  };
  for (const Case& c : cases) {
    d.Tap(bar.rect.left + c.x, y);
    if (c.dialog) {
      ASSERT_NE(Dialog(Screen(), c.dialog), nullptr) << c.x;
      // Leaves the dialog without choosing, so the next tap meets the status bar again. The row
      // after "Categories" still expects "all cat.", which shows that the cancelled dialog changed
      // no filter.
      d.Key("Escape");
    } else {
      // The whole list is compared, not just the tapped pane, so a tap that also moved a
      // neighbouring filter would fail here.
      EXPECT_EQ(Panes(), c.panes) << c.x;
    }
  }
}

TEST_F(AppTest, ATapSelectsADoubleTapOpensAHoldShowsTheContextMenu) {
  AddTask(u"First");
  LONG second = AddTask(u"Second");
  StartTivvel();
  TapRow(1);
  EXPECT_EQ(SelectedRow(), 1);
  EXPECT_EQ(Screen().All(u"#32768").size(), 0u);
  // Row 1 is selected at this point. Holding row 0 therefore also shows that the hold moves the
  // selection, which the menu's commands then act on.
  POINT p = RowCenter(0);
  d.Hold(p.x, p.y);
  automation::Snapshot s = Screen();
  EXPECT_EQ(TaskList(s).selected, 0);
  auto menus = s.All(u"#32768");
  ASSERT_EQ(menus.size(), 1u);
  std::vector<std::u16string> items;
  // Separators are written as "-" so that their places are compared along with the texts.
  for (auto& item : menus[0]->menuItems) items.push_back(item.separator ? u"-" : item.text);
  EXPECT_EQ(items, (std::vector<std::u16string>{u"Complete", u"Priority+", u"Priority--", u"Move", u"Delete", u"-",
                                                u"Open", u"New", u"Rename", u"-", u"State", u"Date"}));
  // The menu's left and top edges lie at the held point.
  EXPECT_EQ(menus[0]->rect.left, p.x);
  EXPECT_EQ(menus[0]->rect.top, p.y);
  // Choosing "Complete" is the same command as Space.
  d.Tap(menus[0]->menuItems[0].rect.left + 5, (menus[0]->menuItems[0].rect.top + menus[0]->menuItems[0].rect.bottom) / 2);
  // The hold had selected "First". Once completed it no longer passes the "active" filter, and
  // "Second" moves up from row 1 to row 0.
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"   Second"}));
  // A double tap opens the task in the editor.
  TapRow(0);
  // Row 0 now holds another task, so the point is worked out afresh before the double tap.
  p = RowCenter(0);
  d.DoubleTap(p.x, p.y);
  // Checks only that some window other than the main one has come to the front.
  EXPECT_NE(Screen().foreground, Screen().FindText(u"TIVVEL", u"Tivvel")->hwnd);
  d.Key("Escape");
  EXPECT_EQ(StoredTask(second).fields.subject, u"Second");
}

TEST_F(AppTest, ContextSubmenusReachTheFilterCommands) {
  AddTask(u"First");
  StartTivvel();
  POINT p = RowCenter(0);
  d.Hold(p.x, p.y);
  automation::Snapshot held = Screen();
  auto menu = held.All(u"#32768");
  ASSERT_EQ(menu.size(), 1u);
  // Separators count as items. With the two at 5 and 9, "State" is item 10 and "Date" item 11, so
  // adding a menu entry above them shifts this index.
  const automation::MenuItemInfo& state = menu[0]->menuItems[10];
  ASSERT_TRUE(state.submenu);
  d.Tap((state.rect.left + state.rect.right) / 2, (state.rect.top + state.rect.bottom) / 2);
  automation::Snapshot open = Screen();
  auto menus = open.All(u"#32768");
  ASSERT_EQ(menus.size(), 2u);
  // Both menus are open now and their order in the snapshot is not relied on. The submenu is the
  // one with three items, as the context menu has twelve.
  const automation::WindowInfo* sub = menus[0]->menuItems.size() == 3 ? menus[0] : menus[1];
  const automation::MenuItemInfo& all = sub->menuItems[2];
  EXPECT_EQ(all.text, u"All");
  d.Tap((all.rect.left + all.rect.right) / 2, (all.rect.top + all.rect.bottom) / 2);
  EXPECT_EQ(Panes()[1], u"all stat.");
  // Choosing an item in the submenu has to close its parent menu as well.
  EXPECT_EQ(Screen().All(u"#32768").size(), 0u);
}

TEST_F(AppTest, TheMenuBarHasTheToolsMenuAndTheButtons) {
  AddTask(u"First");
  StartTivvel();
  automation::Snapshot s = Screen();
  const automation::WindowInfo* bar = nullptr;
  // The menu bar is recognised by having buttons, not by its class. If several windows had some,
  // the last one would be taken.
  for (auto& w : s.windows)
    if (!w.buttons.empty()) bar = &w;
  ASSERT_NE(bar, nullptr);
  std::vector<int> commands;
  std::vector<std::u16string> tooltips;
  for (auto& b : bar->buttons) {
    commands.push_back(b.command);
    tooltips.push_back(b.tooltip);
  }
  // The order matters to the rest of the test, which picks buttons by position: 0 opens the tools
  // menu, 3 and 8 have their tooltips checked, and 4 completes the task.
  EXPECT_EQ(commands, (std::vector<int>{40001, 40005, 40013, 40006, 40014, 40011, 40012, 40023, 40019}));
  EXPECT_EQ(tooltips[3], u"Delete (del)");
  EXPECT_EQ(tooltips[8], u"Rename (F2)");
  // The Complete button is the same command as Space.
  const RECT& complete = bar->buttons[4].rect;
  d.Tap((complete.left + complete.right) / 2, (complete.top + complete.bottom) / 2);
  // The only task is completed, and the "active" filter set at the start hides it, so the list is
  // empty.
  EXPECT_EQ(Rows(), std::vector<std::u16string>{});
  // Tools opens its menu; "Show all" resets the filters.
  const RECT& toolsButton = bar->buttons[0].rect;
  d.Tap((toolsButton.left + toolsButton.right) / 2, (toolsButton.top + toolsButton.bottom) / 2);
  automation::Snapshot tools = Screen();
  auto menus = tools.All(u"#32768");
  ASSERT_EQ(menus.size(), 1u);
  std::vector<std::u16string> items;
  for (auto& item : menus[0]->menuItems) items.push_back(item.separator ? u"-" : item.text);
  EXPECT_EQ(items, (std::vector<std::u16string>{u"Show all", u"Delete listed", u"-", u"Stats", u"Homepage", u"About",
                                                u"Exit"}));
  const RECT& showAll = menus[0]->menuItems[0].rect;
  d.Tap((showAll.left + showAll.right) / 2, (showAll.top + showAll.bottom) / 2);
  // The task is back with its "[c]" mark, so the button completed it and did not delete it.
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"   [c] First"}));
}
