// Every item of the context menu and of the Tools menu reaching its command,
// and a second start inside the running process.
#include <functional>

#include "app/app_fixture.h"
#include "shell/application.h"
#include "user/popup_menu.h"

using namespace tivvel;
using namespace tivvel::test;

namespace {

POINT Middle(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// The open popup menu holding count items (a submenu and its parent are open
// together), or null.
const automation::WindowInfo* MenuOf(const automation::Snapshot& s, size_t count) {
  for (const automation::WindowInfo* m : s.All(u"#32768"))
    if (m->menuItems.size() == count) return m;
  return nullptr;
}

bool EditShows(const automation::Snapshot& s, std::u16string_view text) {
  for (const auto& w : s.windows)
    if (w.visible && w.className == u"EDIT" && w.text == text) return true;
  return false;
}

}  // namespace

// What each command that the context menu and the menu bar buttons share
// does to one task "First", with every filter off; and how to close what it
// opened.
class CommandTest : public AppTest {
 protected:
  struct Effect {
    std::function<void()> check;
    std::function<void()> cleanup;
  };

  void StartWithOneTask() {
    first = AddTask(u"First");
    StartTivvel();
  }

  // Every filter off, so the task is always row 0, selected.
  void ShowAll() {
    d.Key("ctrl+l");
    ASSERT_EQ(Rows().size(), 1u);
  }

  Effect EffectOf(int command) {
    auto escape = [this] { d.Key("Escape"); };
    auto editor = [this](bool showsFirst) {
      automation::Snapshot s = Screen();
      EXPECT_EQ(s.Find(s.foreground)->text, u"Task");
      EXPECT_EQ(EditShows(s, u"First"), showsFirst);
    };
    switch (command) {
      case 40014: return {[this] { EXPECT_TRUE(StoredTask(first).fields.complete); }, {}};
      case 40011: return {[this] { EXPECT_EQ(StoredTask(first).fields.importance, olImportanceHigh); }, {}};
      case 40012: return {[this] { EXPECT_EQ(StoredTask(first).fields.importance, olImportanceNormal); }, {}};
      case 40023:
        return {[this] {
                  automation::Snapshot s = Screen();
                  const automation::WindowInfo* dialog = Dialog(s, u"Categories");
                  ASSERT_NE(dialog, nullptr);
                  EXPECT_EQ(s.FindChild(dialog->hwnd, 1001)->items[0].text, u"- No category -");   // move mode
                },
                escape};
      case 40006:
        return {[this] { EXPECT_NE(Dialog(Screen(), u"First"), nullptr); }, [this] { TapButton(u"First", u"No"); }};
      case 40013: return {[=] { editor(true); }, escape};
      case 40005: return {[=] { editor(false); }, escape};   // a new task: an empty editor
      case 40019:
        return {[this] {
                  automation::Snapshot s = Screen();
                  const automation::WindowInfo* dialog = Dialog(s, u"Rename");
                  ASSERT_NE(dialog, nullptr);
                  EXPECT_EQ(s.FindChild(dialog->hwnd, 1004)->text, u"First");
                },
                escape};
      case 40030: return {[this] { EXPECT_EQ(Panes()[1], u"active"); }, {}};
      case 40031: return {[this] { EXPECT_EQ(Panes()[1], u"complet."); }, {}};
      case 40032: return {[this] { EXPECT_EQ(Panes()[1], u"all stat."); }, {}};
      case 40033: return {[this] { EXPECT_EQ(Panes()[2], u"current"); }, {}};
      case 40034: return {[this] { EXPECT_EQ(Panes()[2], u"future"); }, {}};
      case 40035: return {[this] { EXPECT_EQ(Panes()[2], u"all date"); }, {}};
    }
    ADD_FAILURE() << "no effect for " << command;
    return {[] {}, {}};
  }

  // Checks the command's effect, closes what it opened, and finds the main
  // window in front again.
  void Expect(int command) {
    SCOPED_TRACE("command " + std::to_string(command));
    EXPECT_TRUE(Screen().All(u"#32768").empty());
    Effect e = EffectOf(command);
    e.check();
    if (e.cleanup) e.cleanup();
    automation::Snapshot s = Screen();
    EXPECT_EQ(s.foreground, s.FindText(u"TIVVEL", u"Tivvel")->hwnd);
  }

  LONG first = 0;
};

TEST_F(CommandTest, EveryContextMenuItemReachesItsCommand) {
  StartWithOneTask();
  struct Case {
    int item;      // in the context menu
    int subitem;   // in its submenu, or -1
    int command;
  } cases[] = {
      {0, -1, 40014},  {1, -1, 40011},  {2, -1, 40012},  {3, -1, 40023},  {4, -1, 40006},
      {6, -1, 40013},  {7, -1, 40005},  {8, -1, 40019},  {10, 0, 40030},  {10, 1, 40031},
      {10, 2, 40032},  {11, 0, 40033},  {11, 1, 40034},  {11, 2, 40035},
  };
  for (const Case& c : cases) {
    ShowAll();
    POINT p = RowCenter(0);
    d.Hold(p.x, p.y);
    automation::Snapshot held = Screen();
    const automation::WindowInfo* menu = MenuOf(held, 12);
    ASSERT_NE(menu, nullptr) << c.item;
    d.Tap(Middle(menu->menuItems[c.item].rect));
    if (c.subitem >= 0) {
      automation::Snapshot open = Screen();
      const automation::WindowInfo* sub = MenuOf(open, 3);
      ASSERT_NE(sub, nullptr) << c.item;
      d.Tap(Middle(sub->menuItems[c.subitem].rect));
    }
    Expect(c.command);
  }
  EXPECT_EQ(StoredTaskCount(), 1);
}

// The screens the program runs on, and how many of the eight picture
// buttons do not fit on each one's menu bar.
struct ScreenCase {
  const char* size;
  SIZE pixels;
  int overflowed;
};
std::ostream& operator<<(std::ostream& out, const ScreenCase& s) { return out << s.size; }

class ScreenCommandTest : public CommandTest, public ::testing::WithParamInterface<ScreenCase> {
 protected:
  void StartOnTheScreen() {
    first = AddTask(u"First");
    StartTivvel(GetParam().size);
  }
  bool OnScreen(const RECT& r) {
    const SIZE screen = GetParam().pixels;
    return !IsRectEmpty(&r) && r.left >= 0 && r.top >= 0 && r.right <= screen.cx && r.bottom <= screen.cy;
  }
  // Taps the down arrow of a menu that scrolls until its item k is shown.
  void ScrollToItem(HWND menu, size_t k) {
    for (int taps = 0; taps < 20; ++taps) {
      automation::Snapshot s = Screen();
      const automation::WindowInfo* w = s.Find(menu);
      ASSERT_NE(w, nullptr);
      if (!IsRectEmpty(&w->menuItems.at(k).rect)) return;
      d.Tap((w->rect.left + w->rect.right) / 2, w->rect.bottom - 1 - user::kMenuScrollArrowHeight / 2);
    }
    FAIL() << "item " << k << " never came into view";
  }
};

// Buttons act on release, with the stylus up: Open opens the task at once.
// Those that do not fit the screen's bar are items of the overflow button's
// menu, under their tooltips, and do the same.
TEST_P(ScreenCommandTest, EveryMenuBarButtonReachesItsCommand) {
  StartOnTheScreen();
  const std::vector<std::u16string> tooltips = {u"",
                                                u"New (ins, ctrl-n)",
                                                u"Open (enter, double click)",
                                                u"Delete (del)",
                                                u"Completed (space)",
                                                u"Raise priority (+)",
                                                u"Lower priority (-)",
                                                u"Move (change category) (ctrl-m)",
                                                u"Rename (F2)"};
  const int commands[] = {40001, 40005, 40013, 40006, 40014, 40011, 40012, 40023, 40019};
  int overflowed = 0;
  for (int button = 1; button < 9; ++button) {
    SCOPED_TRACE(button);
    ShowAll();
    automation::Snapshot s = Screen();
    const automation::WindowInfo* bar = nullptr;
    for (auto& w : s.windows)
      if (w.kind == automation::WindowInfo::Kind::MenuBar && w.className != u"HHTaskBar" && !w.buttons.empty()) bar = &w;
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->buttons.size(), 9u);
    EXPECT_EQ(bar->buttons[button].tooltip, tooltips[button]);
    EXPECT_EQ(bar->buttons[button].command, commands[button]);
    EXPECT_TRUE(OnScreen(bar->buttons[0].rect));   // Tools
    const RECT shown = bar->buttons[button].rect;
    if (!IsRectEmpty(&shown)) {
      EXPECT_TRUE(OnScreen(shown));
      d.Tap(Middle(shown));
    } else {
      ++overflowed;
      ASSERT_TRUE(OnScreen(bar->overflow));
      d.Tap(Middle(bar->overflow));
      automation::Snapshot open = Screen();
      std::vector<const automation::WindowInfo*> menus = open.All(u"#32768");
      ASSERT_EQ(menus.size(), 1u);
      EXPECT_TRUE(OnScreen(menus[0]->rect));
      const automation::MenuItemInfo* item = nullptr;
      for (const auto& i : menus[0]->menuItems)
        if (i.id == commands[button]) item = &i;
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->text, tooltips[button]);
      d.Tap(Middle(item->rect));
    }
    Expect(commands[button]);
  }
  EXPECT_EQ(overflowed, GetParam().overflowed);
  EXPECT_EQ(StoredTaskCount(), 1);
}

// The context menu lies on the screen, and a stylus reaches each of its
// items, scrolling where the screen is lower than the menu.
TEST_P(ScreenCommandTest, TheContextMenuReachesEveryItemOnTheScreen) {
  StartOnTheScreen();
  auto hold = [&] {
    POINT p = RowCenter(0);
    d.Hold(p.x, p.y, 600);
    automation::Snapshot s = Screen();
    const automation::WindowInfo* menu = MenuOf(s, 12);
    EXPECT_NE(menu, nullptr);
    return menu ? menu->hwnd : nullptr;
  };
  HWND menu = hold();
  ASSERT_NE(menu, nullptr);
  for (size_t k = 0; k < 12; ++k) {
    ScrollToItem(menu, k);
    automation::Snapshot s = Screen();
    EXPECT_TRUE(OnScreen(s.Find(menu)->rect));
    const RECT item = s.Find(menu)->menuItems[k].rect;
    EXPECT_TRUE(OnScreen(item)) << k;
  }
  d.Tap(Middle(Screen().Find(menu)->menuItems[8].rect));   // Rename, in view after the last
  Expect(40019);

  menu = hold();
  ASSERT_NE(menu, nullptr);
  ScrollToItem(menu, 11);
  d.Tap(Middle(Screen().Find(menu)->menuItems[11].rect));   // Date
  automation::Snapshot s = Screen();
  const automation::WindowInfo* sub = MenuOf(s, 3);
  ASSERT_NE(sub, nullptr);
  EXPECT_TRUE(OnScreen(sub->rect));
  d.Tap(Middle(sub->menuItems[2].rect));
  Expect(40035);
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenCommandTest,
                         ::testing::Values(ScreenCase{"240x320", {240, 320}, 0}, ScreenCase{"320x240", {320, 240}, 0},
                                           ScreenCase{"160x160", {160, 160}, 4}, ScreenCase{"120x160", {120, 160}, 6}),
                         [](const auto& info) { return std::string("w") + info.param.size; });

TEST_F(AppTest, EveryToolsMenuItemReachesItsCommand) {
  AddTask(u"First");
  AddTask(u"Done", olImportanceNormal, u"", true);
  StartTivvel();
  struct Case {
    int item;
    const char16_t* dialog;           // the caption of what it opens
    std::function<void()> cleanup;   // closes it
  } cases[] = {
      {1, u"Delete listed", [&] { TapButton(u"Delete listed", u"No"); }},   // asks first; No keeps the tasks
      {3, u"Stats", [&] { d.Key("Enter"); }},
      {5, u"About tivvel", [&] { d.Key("Escape"); }},
  };
  auto openTools = [&] {
    automation::Snapshot s = Screen();
    for (auto& w : s.windows)
      if (w.kind == automation::WindowInfo::Kind::MenuBar && w.className != u"HHTaskBar" && !w.buttons.empty()) {
        d.Tap(Middle(w.buttons[0].rect));
        break;
      }
    automation::Snapshot open = Screen();
    const automation::WindowInfo* menu = MenuOf(open, 7);
    EXPECT_NE(menu, nullptr);
    return menu ? menu->menuItems : std::vector<automation::MenuItemInfo>{};
  };
  for (const Case& c : cases) {
    auto items = openTools();
    ASSERT_EQ(items.size(), 7u) << c.item;
    d.Tap(Middle(items[c.item].rect));
    automation::Snapshot s = Screen();
    const automation::WindowInfo* dialog = Dialog(s, c.dialog);
    ASSERT_NE(dialog, nullptr) << c.item;
    EXPECT_EQ(s.foreground, dialog->hwnd) << c.item;
    c.cleanup();
    EXPECT_EQ(Dialog(Screen(), c.dialog), nullptr) << c.item;
  }
  EXPECT_EQ(StoredTaskCount(), 2);
  // Show all lists the completed task too.
  auto items = openTools();
  ASSERT_EQ(items.size(), 7u);
  d.Tap(Middle(items[0].rect));
  EXPECT_EQ(Rows().size(), 2u);
  // Exit ends the program with code 0.
  items = openTools();
  ASSERT_EQ(items.size(), 7u);
  d.Tap(Middle(items[6].rect));
  EXPECT_EQ(d.WaitExit(), 0);
}

TEST_F(AppTest, ASecondStartFindsTheRunningWindow) {
  StartTivvel();
  HWND main = Screen().FindText(u"TIVVEL", u"Tivvel")->hwnd;
  auto startAgain = [&] { return d.Run([] { return StartMainWindow(GetModuleHandleW(nullptr), SW_SHOW); }); };

  // In front: the category filter steps forward, nothing new is made.
  EXPECT_EQ(startAgain(), 0);
  EXPECT_EQ(Panes()[0], u"no cat.");
  EXPECT_EQ(Screen().All(u"TIVVEL").size(), 1u);

  // Another window in front: the running one comes forward, filters unchanged.
  HWND other = d.Run([] {
    return CreateWindowExW(0, u"STATIC", u"Other", WS_VISIBLE | WS_POPUP, 0, 30, 240, 200, nullptr, nullptr,
                           nullptr, nullptr);
  });
  d.Run([&] { SetForegroundWindow(other); });
  ASSERT_EQ(Screen().foreground, other);
  EXPECT_EQ(startAgain(), 0);
  EXPECT_EQ(Screen().foreground, main);
  EXPECT_EQ(Panes()[0], u"no cat.");
  d.Run([&] { DestroyWindow(other); });

  // A dialog open: no command is sent and the dialog stays in fron
  d.Key("ctrl+s");
  automation::Snapshot s = Screen();
  ASSERT_NE(Dialog(s, u"Stats"), nullptr);
  HWND stats = Dialog(s, u"Stats")->hwnd;
  EXPECT_EQ(startAgain(), 0);
  EXPECT_EQ(Screen().foreground, stats);
  d.Key("Enter");
  EXPECT_EQ(Panes()[0], u"no cat.");
}
