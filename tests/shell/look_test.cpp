// What the shell draws, read back from the screen: the taskbar's title and
// ok button, the menu bar's pictures from the image strip, a disabled button.
#include <aygshell.h>
#include <gtest/gtest.h>

#include "automation/driver.h"
#include "user/screen.h"
#include "display/screen_image.h"
#include "gdi/look.h"
#include "shell/classes.h"
#include "user/message_log.h"

using namespace tivvel;
using namespace tivvel::test;
namespace look = tivvel::gdi::look;

namespace {

// The test strip's image i (16 x 16) is colour 15 - i of the standard
// palette in its right half and colour (i + y) % 16 in row y of its left
// half: image 5 has 8 * 16 + 8 pixels of green (10), image 6 as many of
// red (9).
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr int kPixelsOfItsColour = 8 * 16 + 8;

RECT ButtonRect(const automation::Snapshot& s, int command) {
  for (const auto& b : s.FindClass(shell::kMenuBarClassName)->buttons)
    if (b.command == command) return b.rect;
  return RECT{};
}

}  // namespace

TEST(ShellLook, TaskbarAndMenuBarAsTheUserSeesThem) {
  automation::Driver d;
  StartHeadless(d);
  HWND main = d.Run([] {
    HWND main = MakeTopLevel(u"Tivvel");
    SHMENUBARINFO info{};
    info.cbSize = 36;
    info.hwndParent = main;
    info.nToolBarId = 102;
    info.hInstRes = GetModuleHandleW(nullptr);
    info.nBmpId = 108;
    SHCreateMenuBar(&info);
    return main;
  });
  auto s = d.Windows();
  auto screen = Screenshot(d);
  const RECT taskbar{0, 0, 240, 26};
  const RECT okArea{240 - 30, 0, 240, 26};
  // Dark blue with the title in white, and no ok button for a plain window.
  EXPECT_GT(CountColor(screen, taskbar, look::kTaskbar), 240 * 26 / 2);
  EXPECT_GT(CountColor(screen, RECT{0, 0, 120, 26}, look::kTaskbarText), 20);
  EXPECT_EQ(CountColor(screen, okArea, look::kTaskbar), 30 * 26);

  // Grey, the Tools text, each picture whole, the disabled one screened.
  const RECT bar{0, 294, 240, 320};
  EXPECT_GT(CountColor(screen, bar, look::kMenuBar), 240 * 26 / 2);
  const RECT tools = ButtonRect(s, 40001);
  const int toolsArea = (tools.right - tools.left) * (tools.bottom - tools.top);
  EXPECT_GT(toolsArea - CountColor(screen, tools, look::kMenuBar), 30);
  EXPECT_EQ(CountColor(screen, ButtonRect(s, 40013), kGreen), kPixelsOfItsColour);
  int screened = CountColor(screen, ButtonRect(s, 40014), kRed);
  EXPECT_GT(screened, 0);
  EXPECT_LT(screened, kPixelsOfItsColour);

  // A dialog that asks for it gets its title and the ok button drawn.
  d.Run([&] {
    HWND stats = CreateWindowExW(0, LogWindowClass(), u"Stats", WS_POPUP | WS_VISIBLE, 20, 60, 200, 150, main,
                                 nullptr, nullptr, nullptr);
    SHINITDLGINFO init{SHIDIM_FLAGS, stats, SHIDIF_DONEBUTTON};
    SHInitDialog(&init);
  });
  screen = Screenshot(d);
  EXPECT_GT(CountColor(screen, okArea, look::kTaskbarText), 30);
}

// On a bar too narrow for its buttons only those that fit are drawn, and
// the overflow button shows its mark. The strip's image 2 is the only one
// with colour 13 (magenta) in its right half; each picture has one row of
// eight magenta pixels in its left half.
TEST(ShellLook, ALeftOutButtonIsNotDrawn) {
  constexpr COLORREF kMagenta = RGB(255, 0, 255);
  automation::Driver d;
  StartHeadless(d);
  d.Run([] {
    user::SetScreenSize(SIZE{160, 160});
    SHMENUBARINFO info{};
    info.cbSize = 36;
    info.hwndParent = MakeTopLevel(u"Tivvel");
    info.nToolBarId = 110;   // six pictures (image 2 the last) and Tools
    info.hInstRes = GetModuleHandleW(nullptr);
    info.nBmpId = 108;
    SHCreateMenuBar(&info);
  });
  auto s = d.Windows();
  const automation::WindowInfo* bar = s.FindClass(shell::kMenuBarClassName);
  ASSERT_NE(bar, nullptr);
  const RECT leftOut = ButtonRect(s, 40019);
  ASSERT_TRUE(IsRectEmpty(&leftOut));
  auto screen = Screenshot(d);
  EXPECT_EQ(CountColor(screen, bar->rect, kMagenta), 5 * 8);
  const RECT overflow = bar->overflow;
  const int area = (overflow.right - overflow.left) * (overflow.bottom - overflow.top);
  EXPECT_GT(area - CountColor(screen, overflow, look::kMenuBar), 10);
}
