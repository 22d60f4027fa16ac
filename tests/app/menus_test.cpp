// Every item of the context menu and of the Tools menu reaching its command,
// and a second start inside the running process.
#include <functional>

#include "app/app_fixture.h"
#include "shell/application.h"

using namespace tivvel;
using namespace tivvel::test;

namespace {

POINT Middle(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// The open popup menu holding count items (a submenu and its parent are open
// together), or null.
const device::WindowInfo* MenuOf(const device::Snapshot& s, size_t count) {
  for (const device::WindowInfo* m : s.All(u"#32768"))
    if (m->menuItems.size() == count) return m;
  return nullptr;
}

bool EditShows(const device::Snapshot& s, std::u16string_view text) {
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
      device::Snapshot s = Screen();
      EXPECT_EQ(s.Find(s.foreground)->text, u"Task");
      EXPECT_EQ(EditShows(s, u"First"), showsFirst);
    };
    switch (command) {
      case 40014: return {[this] { EXPECT_TRUE(StoredTask(first).fields.complete); }, {}};
      case 40011: return {[this] { EXPECT_EQ(StoredTask(first).fields.importance, olImportanceHigh); }, {}};
      case 40012: return {[this] { EXPECT_EQ(StoredTask(first).fields.importance, olImportanceNormal); }, {}};
      case 40023:
        return {[this] {
                  device::Snapshot s = Screen();
                  const device::WindowInfo* dialog = Dialog(s, u"Categories");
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
                  device::Snapshot s = Screen();
                  const device::WindowInfo* dialog = Dialog(s, u"Rename");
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
    device::Snapshot s = Screen();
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
    device::Snapshot held = Screen();
    const device::WindowInfo* menu = MenuOf(held, 12);
    ASSERT_NE(menu, nullptr) << c.item;
    d.Tap(Middle(menu->menuItems[c.item].rect));
    if (c.subitem >= 0) {
      device::Snapshot open = Screen();
      const device::WindowInfo* sub = MenuOf(open, 3);
      ASSERT_NE(sub, nullptr) << c.item;
      d.Tap(Middle(sub->menuItems[c.subitem].rect));
    }
    Expect(c.command);
  }
  EXPECT_EQ(StoredTaskCount(), 1);
}

// Buttons act on release, with the stylus up: Open opens the task at once.
TEST_F(CommandTest, EveryMenuBarButtonReachesItsCommand) {
  StartWithOneTask();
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
  for (int button = 1; button < 9; ++button) {
    ShowAll();
    device::Snapshot s = Screen();
    const device::WindowInfo* bar = nullptr;
    for (auto& w : s.windows)
      if (w.kind == device::WindowInfo::Kind::MenuBar && w.className != u"HHTaskBar" && !w.buttons.empty()) bar = &w;
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->buttons.size(), 9u);
    EXPECT_EQ(bar->buttons[button].tooltip, tooltips[button]);
    EXPECT_EQ(bar->buttons[button].command, commands[button]);
    d.Tap(Middle(bar->buttons[button].rect));
    Expect(commands[button]);
  }
  EXPECT_EQ(StoredTaskCount(), 1);
}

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
    device::Snapshot s = Screen();
    for (auto& w : s.windows)
      if (w.kind == device::WindowInfo::Kind::MenuBar && w.className != u"HHTaskBar" && !w.buttons.empty()) {
        d.Tap(Middle(w.buttons[0].rect));
        break;
      }
    device::Snapshot open = Screen();
    const device::WindowInfo* menu = MenuOf(open, 7);
    EXPECT_NE(menu, nullptr);
    return menu ? menu->menuItems : std::vector<device::MenuItemInfo>{};
  };
  for (const Case& c : cases) {
    auto items = openTools();
    ASSERT_EQ(items.size(), 7u) << c.item;
    d.Tap(Middle(items[c.item].rect));
    device::Snapshot s = Screen();
    const device::WindowInfo* dialog = Dialog(s, c.dialog);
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
  device::Snapshot s = Screen();
  ASSERT_NE(Dialog(s, u"Stats"), nullptr);
  HWND stats = Dialog(s, u"Stats")->hwnd;
  EXPECT_EQ(startAgain(), 0);
  EXPECT_EQ(Screen().foreground, stats);
  d.Key("Enter");
  EXPECT_EQ(Panes()[0], u"no cat.");
}
