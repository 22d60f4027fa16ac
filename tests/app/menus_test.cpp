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

TEST_F(AppTest, EveryContextMenuItemReachesItsCommand) {
  LONG first = AddTask(u"First");
  StartTivvel();
  auto escape = [&] { d.Key("Escape"); };
  auto no = [&] { TapButton(u"First", u"No"); };
  struct Case {
    int item;      // in the context menu
    int subitem;   // in its submenu, or -1
    std::function<void()> check;
    std::function<void()> cleanup;   // closes what the command opened
  } cases[] = {
      {0, -1, [&] { EXPECT_TRUE(StoredTask(first).fields.complete); }, {}},
      {1, -1, [&] { EXPECT_EQ(StoredTask(first).fields.importance, olImportanceHigh); }, {}},
      {2, -1, [&] { EXPECT_EQ(StoredTask(first).fields.importance, olImportanceNormal); }, {}},
      {3, -1,
       [&] {
         device::Snapshot s = Screen();
         const device::WindowInfo* dialog = Dialog(s, u"Categories");
         ASSERT_NE(dialog, nullptr);
         EXPECT_EQ(s.FindChild(dialog->hwnd, 1001)->items[0].text, u"- No category -");   // move mode
       },
       escape},
      {4, -1, [&] { EXPECT_NE(Dialog(Screen(), u"First"), nullptr); }, no},
      {6, -1,
       [&] {
         device::Snapshot s = Screen();
         EXPECT_EQ(s.Find(s.foreground)->text, u"Task");
         EXPECT_TRUE(EditShows(s, u"First"));
       },
       escape},
      {7, -1,
       [&] {
         device::Snapshot s = Screen();
         EXPECT_EQ(s.Find(s.foreground)->text, u"Task");
         EXPECT_FALSE(EditShows(s, u"First"));
       },
       escape},
      {8, -1,
       [&] {
         device::Snapshot s = Screen();
         const device::WindowInfo* dialog = Dialog(s, u"Rename");
         ASSERT_NE(dialog, nullptr);
         EXPECT_EQ(s.FindChild(dialog->hwnd, 1004)->text, u"First");
       },
       escape},
      {10, 0, [&] { EXPECT_EQ(Panes()[1], u"active"); }, {}},
      {10, 1, [&] { EXPECT_EQ(Panes()[1], u"complet."); }, {}},
      {10, 2, [&] { EXPECT_EQ(Panes()[1], u"all stat."); }, {}},
      {11, 0, [&] { EXPECT_EQ(Panes()[2], u"current"); }, {}},
      {11, 1, [&] { EXPECT_EQ(Panes()[2], u"future"); }, {}},
      {11, 2, [&] { EXPECT_EQ(Panes()[2], u"all date"); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("item " + std::to_string(c.item) + "." + std::to_string(c.subitem));
    d.Key("ctrl+l");   // every filter off, so the task is always row 0
    ASSERT_EQ(Rows().size(), 1u);
    POINT p = RowCenter(0);
    d.Hold(p.x, p.y, 1000);
    device::Snapshot held = Screen();
    const device::WindowInfo* menu = MenuOf(held, 12);
    ASSERT_NE(menu, nullptr);
    d.Tap(Middle(menu->menuItems[c.item].rect));
    if (c.subitem >= 0) {
      device::Snapshot open = Screen();
      const device::WindowInfo* sub = MenuOf(open, 3);
      ASSERT_NE(sub, nullptr);
      d.Tap(Middle(sub->menuItems[c.subitem].rect));
    }
    EXPECT_TRUE(Screen().All(u"#32768").empty());
    c.check();
    if (c.cleanup) c.cleanup();
    EXPECT_EQ(Screen().foreground, Screen().FindText(u"TIVVEL", u"Tivvel")->hwnd);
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
