// The taskbar: the foreground window's title, the ok button of dialogs that
// ask for it, and dialogs sized to the screen between the bars.
#include <aygshell.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <optional>

#include "automation/driver.h"
#include "user/screen.h"
#include "shell/classes.h"
#include "shell/input_panel.h"
#include "shell/shell.h"
#include "user/message_log.h"

using namespace tivvel;
using namespace tivvel::test;

namespace {

const automation::WindowInfo* TaskbarOf(const automation::Snapshot& s) { return s.FindClass(shell::kTaskbarClassName); }

BOOL InitDialog(HWND hwnd, DWORD flags) {
  SHINITDLGINFO info{SHIDIM_FLAGS, hwnd, flags};
  return SHInitDialog(&info);
}

std::vector<WPARAM> CommandsTo(HWND hwnd) {
  std::vector<WPARAM> out;
  for (const auto& m : Received(hwnd, WM_COMMAND)) out.push_back(m.wParam);
  return out;
}

std::optional<INT_PTR> dialogResult;

INT_PTR CALLBACK StatsDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    InitDialog(dialog, SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN);
    return TRUE;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
    EndDialog(dialog, IDOK);
    return TRUE;
  }
  return FALSE;
}

// A program window that opens the dialog when asked, as a command would.
LRESULT CALLBACK OpensDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP) {
    dialogResult = DialogBoxParamW(nullptr, MAKEINTRESOURCEW(300), hwnd, StatsDialog, 0);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

TEST(Taskbar, ShowsTheTitleOfTheWindowInFront) {
  automation::Driver d;
  HWND main = nullptr, second = nullptr;
  d.Run([&] {
    shell::StartShell();
    shell::StartShell();   // once per device
    main = MakeTopLevel(u"Tivvel");
  });
  auto s = d.Windows();
  ASSERT_EQ(s.All(shell::kTaskbarClassName).size(), 1u);
  const auto* taskbar = TaskbarOf(s);
  EXPECT_EQ(taskbar->hwnd, shell::Taskbar());
  EXPECT_TRUE(taskbar->visible);
  EXPECT_EQ(taskbar->rect.left, 0);
  EXPECT_EQ(taskbar->rect.top, 0);
  EXPECT_EQ(taskbar->rect.right, 240);
  EXPECT_EQ(taskbar->rect.bottom, user::kTaskbarHeight);
  EXPECT_EQ(taskbar->text, u"Tivvel");
  // A window made with CW_USEDEFAULT starts right below it.
  EXPECT_EQ(s.Find(main)->rect.top, user::kTaskbarHeight);

  d.Run([&] { second = MakeTopLevel(u"Second"); });
  EXPECT_EQ(TaskbarOf(d.Windows())->text, u"Second");
  d.Run([&] {
    SetWindowTextW(second, u"Renamed");
    SetWindowTextW(main, u"Behind");   // not in front: not shown
  });
  EXPECT_EQ(TaskbarOf(d.Windows())->text, u"Renamed");

  // A tap on the taskbar leaves the activation where it was.
  d.Tap(100, 10);
  EXPECT_EQ(d.Windows().active, second);
  d.Run([&] { DestroyWindow(second); });
  EXPECT_EQ(TaskbarOf(d.Windows())->text, u"Behind");
}

TEST(Taskbar, OkButtonSendsIdOkToTheDialogThatAskedForIt) {
  automation::Driver d;
  HWND main = nullptr, dialog = nullptr;
  d.Run([&] {
    shell::StartShell();
    main = MakeTopLevel(u"Tivvel");
    dialog = CreateWindowExW(0, LogWindowClass(), u"Stats", WS_POPUP | WS_VISIBLE, 20, 60, 200, 150, main, nullptr,
                             nullptr, nullptr);
    ClearLog();
  });
  // An ordinary window gets no ok button.
  EXPECT_TRUE(TaskbarOf(d.Windows())->buttons.empty());
  EXPECT_FALSE(d.Run([] { return shell::PressOkButton(); }));

  d.Run([&] { EXPECT_TRUE(InitDialog(dialog, SHIDIF_DONEBUTTON)); });
  auto s = d.Windows();
  ASSERT_EQ(TaskbarOf(s)->buttons.size(), 1u);
  const auto& ok = TaskbarOf(s)->buttons[0];
  EXPECT_EQ(ok.command, IDOK);
  EXPECT_EQ(ok.rect.right, 240);
  EXPECT_EQ(ok.rect.top, 0);
  EXPECT_EQ(ok.tooltip, u"ok");

  POINT centre{(ok.rect.left + ok.rect.right) / 2, (ok.rect.top + ok.rect.bottom) / 2};
  d.Tap(centre);
  d.Run([&] {
    EXPECT_EQ(CommandsTo(dialog), (std::vector<WPARAM>{MAKEWPARAM(IDOK, 0)}));
    EXPECT_TRUE(CommandsTo(main).empty());
    EXPECT_EQ(GetActiveWindow(), dialog);
    EXPECT_TRUE(shell::PressOkButton());
  });
  d.WaitIdle();
  d.Run([&] {
    EXPECT_EQ(CommandsTo(dialog).size(), 2u);
    ClearLog();
  });
  // Pressed, then slid off before the lift: nothing.
  d.Drag(centre.x, centre.y, 60, 10);
  d.Run([&] { EXPECT_TRUE(CommandsTo(dialog).empty()); });

  // The button belongs to the dialog: with the main window in front it goes.
  d.Run([&] { SetForegroundWindow(main); });
  EXPECT_TRUE(TaskbarOf(d.Windows())->buttons.empty());
  EXPECT_FALSE(d.Run([] { return shell::PressOkButton(); }));

  // A dialog whose style has the caption's ok button gets it too.
  d.Run([&] {
    CreateWindowExW(WS_EX_CAPTIONOKBTN, LogWindowClass(), u"About", WS_POPUP | WS_VISIBLE, 20, 60, 200, 150, main,
                    nullptr, nullptr, nullptr);
  });
  s = d.Windows();
  EXPECT_EQ(TaskbarOf(s)->text, u"About");
  EXPECT_EQ(TaskbarOf(s)->buttons.size(), 1u);
}

TEST(Taskbar, FullScreenDialogsFillTheScreenBetweenTheBars) {
  automation::Driver d;
  d.Run([&] {
    shell::StartShell();
    HWND main = MakeTopLevel(u"Tivvel");
    SHSipPreference(main, SIP_UP);
    ASSERT_TRUE(shell::InputPanelUp());
    HWND dialog = CreateWindowExW(0, LogWindowClass(), u"Stats", WS_POPUP | WS_VISIBLE, 20, 60, 100, 100, main,
                                  nullptr, nullptr, nullptr);
    // The program's flags: Done button, full screen, input panel down.
    EXPECT_TRUE(InitDialog(dialog, SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN));
    RECT r{};
    GetWindowRect(dialog, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, user::kTaskbarHeight);
    EXPECT_EQ(r.right, 240);
    EXPECT_EQ(r.bottom, 320);
    EXPECT_FALSE(shell::InputPanelUp());

    // With a menu bar of its own shown, the dialog ends above it.
    HWND withBar = CreateWindowExW(0, LogWindowClass(), u"Edit", WS_POPUP | WS_VISIBLE, 20, 60, 100, 100, main,
                                   nullptr, nullptr, nullptr);
    SHMENUBARINFO mb{};
    mb.cbSize = 36;
    mb.hwndParent = withBar;
    mb.dwFlags = SHCMBF_EMPTYBAR;
    ASSERT_TRUE(SHCreateMenuBar(&mb));
    EXPECT_TRUE(InitDialog(withBar, SHIDIF_SIZEDLGFULLSCREEN));
    GetWindowRect(withBar, &r);
    EXPECT_EQ(r.top, user::kTaskbarHeight);
    EXPECT_EQ(r.bottom, 320 - user::kMenuBarHeight);

    // Without SHIDIM_FLAGS nothing is asked; a window that is not one fails.
    HWND plain = CreateWindowExW(0, LogWindowClass(), u"Plain", WS_POPUP | WS_VISIBLE, 20, 60, 100, 100, main,
                                 nullptr, nullptr, nullptr);
    SHINITDLGINFO none{0, plain, SHIDIF_SIZEDLGFULLSCREEN};
    EXPECT_TRUE(SHInitDialog(&none));
    GetWindowRect(plain, &r);
    EXPECT_EQ(r.top, 60);
    SHINITDLGINFO gone{SHIDIM_FLAGS, reinterpret_cast<HWND>(0x7770), SHIDIF_DONEBUTTON};
    EXPECT_FALSE(SHInitDialog(&gone));
    EXPECT_FALSE(SHInitDialog(nullptr));
  });
}

TEST(Taskbar, OkClosesAModalDialogAndTheProgramIsInFrontAgain) {
  automation::Driver d;
  HWND main = d.Run([] {
    shell::StartShell();
    WNDCLASSW wc{};
    wc.lpfnWndProc = OpensDialogProc;
    wc.lpszClassName = u"OpensDialog";
    RegisterClassW(&wc);
    HWND w = CreateWindowExW(0, u"OpensDialog", u"Tivvel", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    PostMessageW(w, WM_APP, 0, 0);
    return w;
  });
  auto s = d.Windows();
  const auto* dialog = s.FindClass(u"#32770");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(s.foreground, dialog->hwnd);
  EXPECT_EQ(dialog->rect.top, user::kTaskbarHeight);
  EXPECT_EQ(dialog->rect.bottom, 320);
  EXPECT_EQ(dialog->rect.right, 240);
  ASSERT_NE(TaskbarOf(s), nullptr);
  EXPECT_EQ(TaskbarOf(s)->text, u"Stats");
  ASSERT_EQ(TaskbarOf(s)->buttons.size(), 1u);

  d.Tap(TaskbarOf(s)->buttons[0].rect.right - 10, 12);
  s = d.Windows();
  EXPECT_EQ(dialogResult, INT_PTR{IDOK});
  EXPECT_EQ(s.FindClass(u"#32770"), nullptr);
  EXPECT_EQ(s.foreground, main);
  EXPECT_EQ(TaskbarOf(s)->text, u"Tivvel");
  EXPECT_TRUE(TaskbarOf(s)->buttons.empty());

  // Pressed from outside the message loop (tivvel-spy ok), the dialog is
  // gone at once too: the next key is the program's, not the dialog's.
  dialogResult.reset();
  d.Run([&] { PostMessageW(main, WM_APP, 0, 0); });
  ASSERT_NE(d.Windows().FindClass(u"#32770"), nullptr);
  EXPECT_TRUE(d.Run([] { return shell::PressOkButton(); }));
  d.WaitIdle();
  s = d.Windows();
  EXPECT_EQ(dialogResult, INT_PTR{IDOK});
  EXPECT_EQ(s.FindClass(u"#32770"), nullptr);
  EXPECT_EQ(s.foreground, main);
}
