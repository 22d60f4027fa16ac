// The menu bar: buttons from the menu bar resource, taps posted as commands
// to its window, tooltips, the refused resources, and its place on screen.
#include <aygshell.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include "automation/driver.h"
#include "user/screen.h"
#include "shell/classes.h"
#include "shell/shell.h"
#include "shell/stylus.h"
#include "user/message_log.h"

using namespace tivvel;
using namespace tivvel::test;

namespace {

// Makes a bar with the arguments that most tests share: resource 102 and image strip 108. It
// returns null when the bar is refused, and checks on the way that the result and hwndMB agree.
HWND MakeMenuBar(HWND parent, UINT resource = 102, int bitmap = 108, DWORD flags = 0) {
  SHMENUBARINFO info{};
  info.cbSize = 36;   // the device's size, not ours
  info.hwndParent = parent;
  info.dwFlags = flags;
  info.nToolBarId = resource;
  info.hInstRes = GetModuleHandleW(nullptr);
  info.nBmpId = bitmap;
  info.cBmpImages = 9;
  // A non-null value that is no real window: if the call failed without clearing the field, the
  // check below would see a handle beside a FALSE result.
  info.hwndMB = reinterpret_cast<HWND>(0x10);
  BOOL made = SHCreateMenuBar(&info);
  EXPECT_EQ(made == TRUE, info.hwndMB != nullptr);
  return made ? info.hwndMB : nullptr;
}

// Looks a button up by command, not position. The result points into the snapshot, so it must not
// be used once that snapshot is reassigned or gone; null means no bar or no such button.
const automation::ButtonInfo* ButtonOf(const automation::Snapshot& s, int command) {
  const automation::WindowInfo* bar = s.FindClass(shell::kMenuBarClassName);
  if (!bar) return nullptr;
  for (const auto& b : bar->buttons)
    if (b.command == command) return &b;
  return nullptr;
}

// The rectangles in a snapshot are in screen coordinates, as the driver's taps are, so the centre
// can be tapped without conversion.
POINT CentreOf(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// Gives the logged WM_COMMAND parameters in the order received since the last ClearLog. The whole
// wParam is kept, so comparing it with MAKEWPARAM(id, 0) also demands a zero high word.
std::vector<WPARAM> CommandsTo(HWND hwnd) {
  std::vector<WPARAM> out;
  for (const auto& m : Received(hwnd, WM_COMMAND)) {
    EXPECT_EQ(m.lParam, 0);
    out.push_back(m.wParam);
  }
  return out;
}

}  // namespace

TEST(MenuBar, ButtonsFromTheResourceAlongTheBottomOfTheScreen) {
  automation::Driver d;
  HWND main = nullptr, bar = nullptr;
  d.Run([&] {
    main = MakeTopLevel(u"Main");
    bar = MakeMenuBar(main);
  });
  ASSERT_NE(bar, nullptr);
  auto s = d.Windows();
  const automation::WindowInfo* info = s.Find(bar);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->className, shell::kMenuBarClassName);
  EXPECT_EQ(info->owner, main);
  EXPECT_TRUE(info->visible);
  EXPECT_EQ(info->rect.left, 0);
  EXPECT_EQ(info->rect.top, 320 - user::kMenuBarHeight);
  EXPECT_EQ(info->rect.right, 240);
  EXPECT_EQ(info->rect.bottom, 320);
  EXPECT_EQ(s.active, main);   // making the bar does not take the activation

  // The text button first, then the image buttons side by side, in order.
  ASSERT_EQ(info->buttons.size(), 5u);
  // Other tests rely on this order when they address buttons by index: 0 is Tools (40001) and 3 is
  // 40006.
  const int commands[] = {40001, 40005, 40013, 40006, 40014};
  // Carries the right edge of the previous button, so each one must start exactly where the last
  // ended, the first at the screen's left edge. After the loop it is the end of the whole row.
  LONG left = 0;
  for (size_t i = 0; i < 5; ++i) {
    const RECT& r = info->buttons[i].rect;
    EXPECT_EQ(info->buttons[i].command, commands[i]);
    EXPECT_EQ(r.left, left) << i;
    EXPECT_EQ(r.top, info->rect.top);
    EXPECT_EQ(r.bottom, 320);
    left = r.right;
  }
  EXPECT_GT(info->buttons[0].rect.right - info->buttons[0].rect.left,
            info->buttons[1].rect.right - info->buttons[1].rect.left);
  EXPECT_LE(left, 240);

  d.Run([&] {
    // The program computes with the bar's client height.
    RECT client{};
    GetClientRect(bar, &client);
    EXPECT_EQ(client.bottom - client.top, user::kMenuBarHeight);
    TBBUTTON tools{};
    ASSERT_TRUE(SendMessageW(bar, TB_GETBUTTON, 0, reinterpret_cast<LPARAM>(&tools)));
    EXPECT_EQ(tools.fsStyle, TBSTYLE_DROPDOWN | TBSTYLE_AUTOSIZE);
    EXPECT_EQ(tools.iBitmap, I_IMAGENONE);
    // Here iString holds a pointer to the text, not an index into a string pool.
    EXPECT_EQ(std::u16string(reinterpret_cast<LPCWSTR>(tools.iString)), u"Tools");
    TBBUTTON none{};
    // The valid indexes are 0 to 4, so 5 is the first one past the end.
    EXPECT_FALSE(SendMessageW(bar, TB_GETBUTTON, 5, reinterpret_cast<LPARAM>(&none)));
    RECT r{};
    EXPECT_FALSE(SendMessageW(bar, TB_GETITEMRECT, 5, reinterpret_cast<LPARAM>(&r)));
  });
}

TEST(MenuBar, TooltipsAreCopiedInButtonOrder) {
  automation::Driver d;
  HWND bar = d.Run([] { return MakeMenuBar(MakeTopLevel(u"Main")); });
  d.Run([&] {
    std::u16string texts[] = {u"", u"New (ins, ctrl-n)", u"Open (enter, double click)", u"Delete (del)",
                              u"Completed (space)"};
    LPCWSTR pointers[5];
    for (int i = 0; i < 5; ++i) pointers[i] = texts[i].c_str();
    SendMessageW(bar, TB_SETTOOLTIPS, 5, reinterpret_cast<LPARAM>(pointers));
    for (auto& t : texts) t.assign(t.size(), u'#');   // the caller's strings need not live on
  });
  auto s = d.Windows();
  const auto* info = s.FindClass(shell::kMenuBarClassName);
  ASSERT_NE(info, nullptr);
  ASSERT_EQ(info->buttons.size(), 5u);
  EXPECT_EQ(info->buttons[0].tooltip, u"");
  EXPECT_EQ(info->buttons[1].tooltip, u"New (ins, ctrl-n)");
  EXPECT_EQ(info->buttons[4].tooltip, u"Completed (space)");

  // Fewer strings than buttons leave the rest without a tooltip; a long one
  // is cut to the buffer TB_GETTOOLTIPTEXT fills.
  d.Run([&] {
    std::u16string longText(200, u'x');
    LPCWSTR pointers[] = {u"first", longText.c_str()};
    SendMessageW(bar, TB_SETTOOLTIPS, 2, reinterpret_cast<LPARAM>(pointers));
    WCHAR buffer[80];
    // The 80 units leave room for 79 characters and the terminator, so 79 of the 200 are reported.
    EXPECT_EQ(SendMessageW(bar, TB_GETTOOLTIPTEXT, 1, reinterpret_cast<LPARAM>(buffer)), 79);
    // Button 2 had a tooltip from the first call, so the zero shows that a shorter list clears old
    // texts and does not just skip them.
    EXPECT_EQ(SendMessageW(bar, TB_GETTOOLTIPTEXT, 2, reinterpret_cast<LPARAM>(buffer)), 0);
    EXPECT_EQ(buffer[0], 0);
  });
}

// Buttons past the bar's right end are left out, and the overflow button at
// that end opens a menu of them: a disabled one greyed, a dropdown as its
// submenu (the bar's own menu stays whole). A wider screen shows them all.
TEST(MenuBar, ButtonsThatDoNotFitAreReachedThroughTheOverflowMenu) {
  automation::Driver d;
  HWND main = nullptr, bar = nullptr;
  d.Run([&] {
    user::SetScreenSize(SIZE{160, 160});
    main = MakeTopLevel(u"Main");
    bar = MakeMenuBar(main, 110);
    // The expected overflow entry for the sixth button reads like its tooltip here, Rename, while
    // Tools has an empty tooltip and is listed under its button text.
    LPCWSTR tooltips[] = {u"New", u"Open", u"Delete", u"Completed", u"Raise", u"Rename", u""};
    SendMessageW(bar, TB_SETTOOLTIPS, 7, reinterpret_cast<LPARAM>(tooltips));
  });
  ASSERT_NE(bar, nullptr);
  auto s = d.Windows();
  const automation::WindowInfo* info = s.Find(bar);
  ASSERT_EQ(info->buttons.size(), 7u);
  for (size_t i = 0; i < 5; ++i) EXPECT_LE(info->buttons[i].rect.right, info->overflow.left) << i;
  // A button that is left out stays in the list, so indexes do not shift; its empty rectangle is
  // what marks it.
  EXPECT_TRUE(IsRectEmpty(&info->buttons[5].rect));
  EXPECT_TRUE(IsRectEmpty(&info->buttons[6].rect));
  EXPECT_EQ(info->overflow.right, 160);
  EXPECT_EQ(info->overflow.bottom, 160);

  // Taps the overflow button where a fresh snapshot places it, and returns the items of the one
  // menu then open. They are returned by value because the snapshot they come from ends with the
  // lambda.
  auto openOverflow = [&] {
    d.Tap(CentreOf(d.Windows().Find(bar)->overflow));
    auto open = d.Windows();
    const auto menus = open.All(u"#32768");
    EXPECT_EQ(menus.size(), 1u);
    return menus.empty() ? std::vector<automation::MenuItemInfo>{} : menus[0]->menuItems;
  };
  // The second round shows that showing Tools as a submenu, then closing it, did not use up the
  // bar's own menu: it must open again with the same four items.
  for (int round = 0; round < 2; ++round) {
    auto items = openOverflow();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].text, u"Rename");
    EXPECT_EQ(items[0].id, 40019);
    EXPECT_EQ(items[1].text, u"Tools");
    EXPECT_TRUE(items[1].submenu);
    d.Tap(CentreOf(items[0].rect));   // greyed: chooses nothing
    EXPECT_EQ(d.Windows().All(u"#32768").size(), 1u);
    d.Tap(CentreOf(items[1].rect));
    auto open = d.Windows();
    // Both open menus have the same window class, so the submenu is told apart by its four items;
    // the overflow menu has two.
    const automation::WindowInfo* tools = nullptr;
    for (const auto* m : open.All(u"#32768"))
      if (m->menuItems.size() == 4) tools = m;
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(tools->menuItems[0].text, u"Show all");
    d.Tap(CentreOf(tools->menuItems[3].rect));   // Exit
  }
  // One command for each round, both from the last item. The taps on the greyed Rename and on
  // Tools itself add nothing.
  EXPECT_EQ(CommandsTo(main), (std::vector<WPARAM>{40004, 40004}));
  EXPECT_TRUE(d.Windows().All(u"#32768").empty());

  d.Run([] { user::SetScreenSize(SIZE{240, 320}); });
  // The old pointer refers to the snapshot about to be replaced, so it is dropped first and looked
  // up again afterwards.
  info = nullptr;
  s = d.Windows();
  info = s.Find(bar);
  EXPECT_TRUE(IsRectEmpty(&info->overflow));
  for (const auto& b : info->buttons) EXPECT_FALSE(IsRectEmpty(&b.rect));
}

TEST(MenuBar, ATapOnAnImageButtonPostsItsCommandToTheWindow) {
  automation::Driver d;
  HWND main = nullptr, bar = nullptr;
  d.Run([&] {
    main = MakeTopLevel(u"Main");
    bar = MakeMenuBar(main);
    ClearLog();
  });
  auto s = d.Windows();
  // These pointers are used to the end of the test, which works only because s is never reassigned
  // here.
  const auto* newButton = ButtonOf(s, 40005);
  const auto* openButton = ButtonOf(s, 40013);
  const auto* deleteButton = ButtonOf(s, 40006);
  const auto* disabled = ButtonOf(s, 40014);
  ASSERT_TRUE(newButton && openButton && deleteButton && disabled);

  d.Tap(CentreOf(newButton->rect));
  d.Run([&] {
    EXPECT_EQ(CommandsTo(main), (std::vector<WPARAM>{MAKEWPARAM(40005, 0)}));
    EXPECT_EQ(GetActiveWindow(), main);   // a tap on the bar never activates it
  });

  // Pressed while the stylus is down on it; the command only on release.
  POINT p = CentreOf(deleteButton->rect);
  // Press and release are posted separately, since a Tap would be over before the pressed state
  // could be read. WaitIdle lets the press be handled before the check.
  PostStylus(kernel::InputEvent::Kind::StylusDown, p);
  d.WaitIdle();
  d.Run([&] {
    TBBUTTON b{};
    SendMessageW(bar, TB_GETBUTTON, 3, reinterpret_cast<LPARAM>(&b));
    EXPECT_TRUE(b.fsState & TBSTATE_PRESSED);
    // The log still holds the command of the earlier tap on the first image button, so a size of 1
    // means that the press has added none.
    EXPECT_EQ(CommandsTo(main).size(), 1u);
  });
  PostStylus(kernel::InputEvent::Kind::StylusUp, p);
  d.WaitIdle();
  d.Run([&] {
    EXPECT_EQ(CommandsTo(main).back(), MAKEWPARAM(40006, 0));
    TBBUTTON b{};
    SendMessageW(bar, TB_GETBUTTON, 3, reinterpret_cast<LPARAM>(&b));
    EXPECT_FALSE(b.fsState & TBSTATE_PRESSED);
    ClearLog();
  });

  // Slid off onto another button, or a disabled button: no command.
  POINT from = CentreOf(openButton->rect), to = CentreOf(deleteButton->rect);
  // The press lands on 40013 and the release on 40006, and neither may send its command: both ends
  // of a tap have to be on the same button.
  d.Drag(from.x, from.y, to.x, to.y);
  d.Tap(CentreOf(disabled->rect));
  d.Run([&] { EXPECT_TRUE(CommandsTo(main).empty()); });
}

TEST(MenuBar, ToolsOpensItsMenuAboveItselfAndNeverSendsItsOwnCommand) {
  automation::Driver d;
  HWND main = nullptr, bar = nullptr;
  d.Run([&] {
    main = MakeTopLevel(u"Main");
    bar = MakeMenuBar(main);
    ClearLog();
  });
  auto s = d.Windows();
  const auto* tools = ButtonOf(s, 40001);
  ASSERT_NE(tools, nullptr);
  // Copied because tools points into s, which is reassigned right after the tap, while the
  // rectangle is needed until the end of the test.
  RECT toolsRect = tools->rect;
  d.Tap(CentreOf(toolsRect));
  s = d.Windows();
  const auto* popup = s.FindClass(u"#32768");
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->visible);
  EXPECT_EQ(popup->rect.left, toolsRect.left);
  // The bar lies along the bottom of the screen, so the menu grows upwards: its bottom edge meets
  // the button's top edge.
  EXPECT_EQ(popup->rect.bottom, toolsRect.top);
  ASSERT_EQ(popup->menuItems.size(), 4u);
  EXPECT_EQ(popup->menuItems[0].text, u"Show all");
  EXPECT_TRUE(popup->menuItems[2].separator);
  d.Run([&] {
    TBBUTTON b{};
    SendMessageW(bar, TB_GETBUTTON, 0, reinterpret_cast<LPARAM>(&b));
    EXPECT_TRUE(b.fsState & TBSTATE_PRESSED);   // down while its menu is open
  });

  // The chosen item goes to the bar's window; the popup closes.
  d.Tap(CentreOf(popup->menuItems[1].rect));
  s = d.Windows();
  EXPECT_EQ(s.FindClass(u"#32768"), nullptr);
  d.Run([&] {
    // Comparing the whole list also rules out 40001, the command of the Tools button itself.
    EXPECT_EQ(CommandsTo(main), (std::vector<WPARAM>{MAKEWPARAM(40016, 0)}));
    TBBUTTON b{};
    SendMessageW(bar, TB_GETBUTTON, 0, reinterpret_cast<LPARAM>(&b));
    EXPECT_FALSE(b.fsState & TBSTATE_PRESSED);
    ClearLog();
  });
  // Opened and dismissed by a tap elsewhere: no command at all.
  d.Tap(CentreOf(toolsRect));
  ASSERT_NE(d.Windows().FindClass(u"#32768"), nullptr);
  d.Tap(200, 100);
  EXPECT_EQ(d.Windows().FindClass(u"#32768"), nullptr);
  d.Run([&] { EXPECT_TRUE(CommandsTo(main).empty()); });
}

// The last two rows keep resource 102, which other tests load successfully, so there the strip
// number or the flag alone must cause the refusal.
TEST(MenuBar, MissingOrMalformedResourcesMakeNoBar) {
  automation::Driver d;
  struct Case {
    UINT resource;
    int bitmap;
    DWORD flags;
    const char* what;
  } cases[] = {
      {999, 108, 0, "no such resource"},
      {201, 108, 0, "fewer buttons than counted"},
      {202, 108, 0, "a submenu the menu lacks"},
      {203, 108, 0, "a missing string"},
      {204, 108, 0, "a missing menu"},
      {205, 108, 0, "no button count"},
      {206, 108, 0, "a state beyond a byte"},
      {102, 999, 0, "a missing image strip"},
      {102, 108, SHCMBF_HMENU, "a menu instead of a menu bar"},
  };
  d.Run([&] {
    HWND main = MakeTopLevel(u"Main");
    for (const Case& c : cases) {
      SHMENUBARINFO info{};
      info.cbSize = 36;
      info.hwndParent = main;
      info.dwFlags = c.flags;
      info.nToolBarId = c.resource;
      info.hInstRes = GetModuleHandleW(nullptr);
      info.nBmpId = c.bitmap;
      // Starts as a live window handle, so a refused call has to overwrite the field with null.
      info.hwndMB = main;
      EXPECT_FALSE(SHCreateMenuBar(&info)) << c.what;
      EXPECT_EQ(info.hwndMB, nullptr) << c.what;
    }
    SHMENUBARINFO orphan{};
    orphan.nToolBarId = 102;
    orphan.nBmpId = 108;
    EXPECT_FALSE(SHCreateMenuBar(&orphan));   // no window to send commands to
    EXPECT_FALSE(SHCreateMenuBar(nullptr));
    // Checked after all the refused calls, so a bar that was created and then abandoned halfway
    // would be found here.
    EXPECT_EQ(FindWindowW(shell::kMenuBarClassName, nullptr), nullptr);
  });
}

TEST(MenuBar, EmptyAndHiddenBars) {
  automation::Driver d;
  d.Run([&] {
    HWND main = MakeTopLevel(u"Main");
    // Resource and bitmap are both 0: with this flag the bar needs neither and simply has no
    // buttons.
    HWND empty = MakeMenuBar(main, 0, 0, SHCMBF_EMPTYBAR);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(SendMessageW(empty, TB_BUTTONCOUNT, 0, 0), 0);
    EXPECT_TRUE(IsWindowVisible(empty));
    HWND hidden = MakeMenuBar(main, 102, 108, SHCMBF_HIDDEN);
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(IsWindowVisible(hidden));
    // Hiding affects only visibility; the buttons are loaded as for a visible bar.
    EXPECT_EQ(SendMessageW(hidden, TB_BUTTONCOUNT, 0, 0), 5);
  });
}

TEST(MenuBar, FollowsTheScreenAndGoesAwayWithItsWindow) {
  automation::Driver d;
  HWND main = nullptr, bar = nullptr;
  d.Run([&] {
    shell::StartShell();
    main = MakeTopLevel(u"Main");
    bar = MakeMenuBar(main);
    // The size changes after the bar was made, so the positions below can only be right if the
    // existing bar was moved and widened.
    user::SetScreenSize(SIZE{480, 640});
  });
  auto s = d.Windows();
  ASSERT_NE(s.Find(bar), nullptr);
  EXPECT_EQ(s.Find(bar)->rect.top, 640 - user::kMenuBarHeight);
  EXPECT_EQ(s.Find(bar)->rect.right, 480);
  EXPECT_EQ(s.Find(bar)->rect.bottom, 640);
  const auto* taskbar = s.FindClass(shell::kTaskbarClassName);
  ASSERT_NE(taskbar, nullptr);
  EXPECT_EQ(taskbar->rect.right, 480);
  EXPECT_EQ(taskbar->rect.bottom, user::kTaskbarHeight);

  d.Run([&] {
    EXPECT_TRUE(DestroyWindow(bar));
    EXPECT_FALSE(IsWindow(bar));
    EXPECT_TRUE(IsWindow(main));
    // The first bar is already gone, so a second is needed to test the other direction: destroying
    // the bar leaves its window alone, but destroying the window takes the bar with it.
    HWND second = MakeMenuBar(main);
    DestroyWindow(main);
    EXPECT_FALSE(IsWindow(second));
  });
}
