// The SDL2 display under a real X server (Xvfb): the desktop window the
// program gets, and the stylus, keys, resizing and closing that come back
// from it. Skips when Xvfb is not installed.
#include <gtest/gtest.h>

#include <aygshell.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "display/display.h"
#include "automation/driver.h"
#include "user/screen.h"
#include "gdi/objects.h"
#include "display/screen_image.h"
#include "display/x_session.h"

using namespace tivvel;

namespace {

constexpr int kZoom = 2;


// The program: one window that fills the screen and notes what reaches it.
struct Probe {
  static inline HWND window = nullptr;
  static inline std::vector<POINT> taps;
  static inline std::vector<DWORD> gestures;
  static inline std::u16string typed;
  static inline int spaceDowns = 0;
  static inline int settingChanges = 0;
  static inline HWND popup = nullptr;

  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_LBUTTONDOWN: {
        POINT p{LOWORD(lParam), HIWORD(lParam)};
        taps.push_back(p);
        // As the program's list does: is the stylus being held here?
        SHRGINFO info{20, hwnd, p, SHRG_RETURNCMD};
        gestures.push_back(SHRecognizeGesture(&info));
        return 0;
      }
      case WM_CHAR: typed.push_back(static_cast<char16_t>(wParam)); return 0;
      case WM_KEYDOWN:
        if (wParam == VK_SPACE) ++spaceDowns;
        break;
      case WM_SETTINGCHANGE: ++settingChanges; return 0;
      case WM_COMMAND: RunModalLoop(hwnd); return 0;
      case WM_DESTROY: PostQuitMessage(0); return 0;
      default: break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }

  // What a dialog does: an owned window and a loop of its own until it goes.
  static void RunModalLoop(HWND owner) {
    popup = CreateWindowExW(0, u"ProbePopup", u"Popup", WS_POPUP | WS_VISIBLE | WS_CAPTION, 20, 60, 200, 100, owner,
                            nullptr, nullptr, nullptr);
    MSG msg;
    while (IsWindow(popup)) {
      if (!GetMessageW(&msg, nullptr, 0, 0)) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }

  // The class's icon: opaque red above, transparent below, one blue pixel.
  static gdi::Image Icon() {
    gdi::Image image{32, 32, std::vector<uint32_t>(32 * 32, 0)};
    for (int i = 0; i < 32 * 16; ++i) image.pixels[i] = 0xffff0000u;
    image.pixels[20 * 32 + 3] = 0xff0000ffu;
    return image;
  }

  static HWND Create() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hIcon = gdi::CreateIconObject(Icon());
    wc.lpszClassName = u"Probe";
    wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    RegisterClassW(&wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"ProbePopup";
    RegisterClassW(&wc);
    window = CreateWindowExW(0, u"Probe", u"Probe app", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    return window;
  }
};

class SdlDisplay : public testing::Test {
 protected:
  void SetUp() override {
    if (std::string why = test::XSession::Unavailable(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(x_.Start()) << "Xvfb did not start";
    setenv("DISPLAY", x_.name().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("TIVVEL_SCALE", std::to_string(kZoom).c_str(), 1);
    // Xvfb has no GPU: SDL's own software renderer, not a GL driver loaded for nothing.
    setenv("SDL_RENDER_DRIVER", "software", 1);
    std::string error;
    ASSERT_TRUE(d_.Run([&] { return display::StartDisplay("sdl", error); })) << error;
    started_ = true;
    ASSERT_NE(d_.Run([] { return Probe::Create(); }), nullptr);
    window_ = x_.WaitForWindow("Probe app");
    ASSERT_NE(window_, 0u) << "no desktop window titled after the program";
  }

  void TearDown() override {
    if (started_) d_.Run([] { display::StopDisplay(); });
  }

  // A click at a device pixel (its middle on the desktop).
  void Click(int x, int y, unsigned int button = 1) {
    x_.Click(window_, x * kZoom + kZoom / 2, y * kZoom + kZoom / 2, button);
  }
  bool WaitFor(const std::function<bool()>& cond) { return d_.WaitFor(cond, std::chrono::seconds(10)); }

  test::XSession x_;
  unsigned long window_ = 0;
  automation::Driver d_;
  bool started_ = false;
};

}  // namespace

TEST_F(SdlDisplay, TheProgramsWindowTakesTapsHoldsKeysAndANewSize) {
  int width = 0, height = 0;
  x_.Size(window_, width, height);
  EXPECT_EQ(width, 240 * kZoom);
  EXPECT_EQ(height, 320 * kZoom);

  // A click at a device point reaches the window under it there.
  Click(100, 150);
  ASSERT_TRUE(WaitFor([] { return !Probe::taps.empty(); }));
  POINT tap = d_.Run([] { return Probe::taps.front(); });
  EXPECT_EQ(tap.x, 100);
  EXPECT_EQ(tap.y, 150 - user::kTaskbarHeight);
  EXPECT_EQ(d_.Run([] { return Probe::gestures.front(); }), 0u) << "a click is a tap";

  // A right click is a tap-and-hold that the shell recognises there.
  Click(60, 200, 3);
  ASSERT_TRUE(WaitFor([] { return Probe::gestures.size() == 2; }));
  EXPECT_EQ(d_.Run([] { return Probe::gestures.back(); }), static_cast<DWORD>(GN_CONTEXTMENU));
  tap = d_.Run([] { return Probe::taps.back(); });
  EXPECT_EQ(tap.x, 60);
  EXPECT_EQ(tap.y, 200 - user::kTaskbarHeight);

  // Each typed character arrives once; the space bar is a key and a character.
  x_.Press("h");
  x_.Press("i");
  x_.Press("space");
  x_.Press("a", true);
  x_.Press("Return");
  ASSERT_TRUE(WaitFor([] { return Probe::typed.size() >= 5; }));
  d_.WaitIdle();
  EXPECT_EQ(d_.Run([] { return Probe::typed; }), u"hi A\r");
  EXPECT_EQ(d_.Run([] { return Probe::spaceDowns; }), 1);

  // A larger desktop window is a larger device screen, and the program hears of it.
  x_.Resize(window_, 300 * kZoom, 400 * kZoom);
  ASSERT_TRUE(WaitFor([] {
    RECT r;
    GetWindowRect(Probe::window, &r);
    return Probe::settingChanges > 0 && r.right == 300 && r.bottom == 400;
  }));
  gdi::Image screen = test::Screenshot(d_);
  EXPECT_EQ(screen.width, 300);
  EXPECT_EQ(screen.height, 400);
}

TEST_F(SdlDisplay, TheDesktopWindowCarriesTheProgramsIcon) {
  std::vector<unsigned long> icon = x_.WaitForIcon(window_);
  ASSERT_EQ(icon.size(), 2u + 32 * 32) << "the desktop window has no 32 x 32 _NET_WM_ICON";
  EXPECT_EQ(icon[0], 32u);
  EXPECT_EQ(icon[1], 32u);
  gdi::Image want = Probe::Icon();
  int wrong = 0;
  for (size_t i = 0; i < want.pixels.size(); ++i)
    if ((icon[2 + i] & 0xffffffffu) != want.pixels[i]) ++wrong;
  EXPECT_EQ(wrong, 0) << "pixels differ from the class icon";
}

TEST_F(SdlDisplay, ClosingTheDesktopWindowEndsTheProgramEvenInsideAModalLoop) {
  d_.Run([] { PostMessageW(Probe::window, WM_COMMAND, 1, 0); });
  ASSERT_TRUE(WaitFor([] { return IsWindow(Probe::popup) != FALSE; }));
  ASSERT_NE(x_.WaitForWindow("Popup"), 0u) << "the desktop window follows the window in front";

  x_.AskToClose(window_);
  EXPECT_EQ(d_.WaitExit(std::chrono::seconds(10)), std::optional<int>(0));
  EXPECT_FALSE(d_.Run([] { return IsWindow(Probe::window); }));
}
