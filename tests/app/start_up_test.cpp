// Start-up, the main window's layout, and ending.
#include <aygshell.h>

#include "app/app_fixture.h"
#include "user/screen.h"

using namespace tivvel;
using namespace tivvel::test;

TEST_F(AppTest, StartsWithTheFirstRebuildTheStartPanesAndTheFocusOnTheList) {
  AddTask(u"Write report", olImportanceNormal);
  AddTask(u"Call the plumber", olImportanceHigh);
  AddTask(u"Done already", olImportanceNormal, u"", true);
  AddTask(u"Someday", olImportanceLow, u"", false, Day(3));
  StartTivvel();
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"+ Call the plumber", u"   Write report"}));
  EXPECT_EQ(Panes(), (std::vector<std::u16string>{u"all cat.", u"active", u"current", u"no filter"}));
  automation::Snapshot s = Screen();
  EXPECT_EQ(TaskList(s).selected, 0);
  EXPECT_EQ(s.focus, TaskList(s).hwnd);
  const automation::WindowInfo* main = s.FindText(u"TIVVEL", u"Tivvel");
  EXPECT_EQ(s.foreground, main->hwnd);
  // The window fills the screen between the taskbar and the menu bar.
  EXPECT_EQ(main->rect.top, user::kTaskbarHeight);
  EXPECT_EQ(main->rect.bottom, 320 - user::kMenuBarHeight);
}

TEST_F(AppTest, StatusBarPartsFollowTheClientWidth) {
  StartTivvel();
  EXPECT_EQ(StatusBar(Screen()).parts, (std::vector<int>{62, 122, 182, 242}));
  d.Run([] { user::SetScreenSize(SIZE{480, 640}); });
  EXPECT_EQ(StatusBar(Screen()).parts, (std::vector<int>{122, 242, 362, 482}));
}

TEST_F(AppTest, ResetLaysTheSameControlsOutAgainAndOtherSettingChangesMoveNothing) {
  StartTivvel();
  automation::Snapshot before = Screen();
  const automation::WindowInfo* mainInfo = before.FindText(u"TIVVEL", u"Tivvel");
  HWND main = mainInfo->hwnd;
  RECT client = d.Run([&] {
    RECT r;
    GetClientRect(main, &r);
    return r;
  });
  // At creation the status bar sat (menu bar height + 21) above the bottom of
  // the full-height window; the list reached 22 pixels less than its top.
  EXPECT_EQ(StatusBar(before).rect.top - mainInfo->rect.top, (294 - (26 + 21)));
  d.Run([&] { SendMessageW(main, WM_SETTINGCHANGE, 0x1234, 0); });
  automation::Snapshot same = Screen();
  EXPECT_TRUE(EqualRect(&StatusBar(same).rect, &StatusBar(before).rect));
  EXPECT_TRUE(EqualRect(&TaskList(same).rect, &TaskList(before).rect));
  d.Run([&] { SendMessageW(main, WM_SETTINGCHANGE, SETTINGCHANGE_RESET, 0); });
  automation::Snapshot after = Screen();
  EXPECT_EQ(StatusBar(after).hwnd, StatusBar(before).hwnd);
  EXPECT_EQ(TaskList(after).hwnd, TaskList(before).hwnd);
  EXPECT_EQ(StatusBar(after).rect.top - mainInfo->rect.top, client.bottom - 19);
  EXPECT_EQ(TaskList(after).rect.bottom - TaskList(after).rect.top, (client.bottom - 20) + 4);
  EXPECT_EQ(TaskList(after).rect.left, -1);
  EXPECT_EQ(TaskList(after).rect.right, 241);
}

TEST_F(AppTest, ExitEndsTheProgramWithCodeZero) {
  StartTivvel();
  d.Key("ctrl+q");
  EXPECT_EQ(d.WaitExit(), 0);
}
