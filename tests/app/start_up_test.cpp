// Start-up, the main window's layout, and ending.
#include <aygshell.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "app/app_fixture.h"
#include "user/screen.h"

using namespace tivvel;
using namespace tivvel::test;

namespace {

// Another process's write lock on the whole store file, as another program
// that is not SQLite may take one, until Release.
class OtherProcessLock {
 public:
  explicit OtherProcessLock(const std::string& path) {
    int locked[2], release[2];
    if (pipe(locked) != 0 || pipe(release) != 0) return;
    child_ = fork();
    if (child_ == 0) {
      close(locked[0]);
      close(release[1]);
      int fd = open(path.c_str(), O_RDWR);
      struct flock lock{};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      char ok = fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0 ? 1 : 0;
      if (write(locked[1], &ok, 1) != 1) _exit(1);
      char ignored;
      while (read(release[0], &ignored, 1) > 0) {
      }
      _exit(0);
    }
    close(locked[1]);
    close(release[0]);
    release_ = release[1];
    char ok = 0;
    held_ = child_ > 0 && read(locked[0], &ok, 1) == 1 && ok == 1;
    close(locked[0]);
  }
  ~OtherProcessLock() { Release(); }
  bool Held() const { return held_; }
  void Release() {
    if (release_ >= 0) close(release_);
    release_ = -1;
    if (child_ > 0) waitpid(child_, nullptr, 0);
    child_ = -1;
    held_ = false;
  }

 private:
  pid_t child_ = -1;
  int release_ = -1;
  bool held_ = false;
};

}  // namespace

// A start that waits for the store (here another program keeps it locked;
// a very large store loads as long) shows the wait cursor over the screen
// until the store is open and loaded, and then the list as usual.
TEST_F(AppTest, WhileTheStoreKeepsTheStartWaitingTheWaitCursorShows) {
  setenv("TIVVEL_BUSY_TIMEOUT_MS", "60000", 1);   // the lock ends well before
  AddTask(u"Call the plumber");
  store.reset();
  const HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
  ASSERT_NE(GetCursor(), wait);
  OtherProcessLock lock(folder + "/pim.sqlite");
  ASSERT_TRUE(lock.Held());
  BeginTivvel();
  bool shown = false;
  for (int tries = 0; tries < 2000 && !shown; ++tries) {
    shown = GetCursor() == wait;
    if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(shown) << "no wait cursor while the start waits for the store";
  lock.Release();
  ASSERT_TRUE(d.WaitFor([] { return FindWindowW(u"TIVVEL", u"Tivvel") != nullptr; }));
  d.WaitIdle();
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"   Call the plumber"}));
  EXPECT_NE(GetCursor(), wait);
}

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
