// Starting the display: the names it knows, a clear line when it cannot
// start, and screenshots.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "display/display.h"
#include "automation/driver.h"
#include "display/screen_image.h"

using namespace tivvel;

TEST(StartDisplay, RefusesWhatItCannotStartWithOneLineSayingWhatToDo) {
  struct Case {
    const char* name;
    const char* env;   // TIVVEL_DISPLAY, or null for none
    const char* saying;
  };
  // Without X11 or Wayland the desktop window cannot exist; the default is it.
  const Case cases[] = {
      {"sdl without a desktop", "sdl", "TIVVEL_DISPLAY=headless"},
      {"the default without a desktop", nullptr, "TIVVEL_DISPLAY=headless"},
      {"an unknown name", "framebuffer", "use sdl or headless"},
  };
  // With neither variable set, SDL finds no desktop to open a window on, even when the tests run
  // inside one.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  automation::Driver d;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // StartDisplay(error) takes its choice from the environment, so the null case must remove what
    // the case before it set.
    if (c.env)
      setenv("TIVVEL_DISPLAY", c.env, 1);
    else
      unsetenv("TIVVEL_DISPLAY");
    std::string error;
    // The same driver serves each case and the headless start below, so a refused start must leave
    // a later one possible.
    EXPECT_FALSE(d.Run([&] { return display::StartDisplay(error); }));
    EXPECT_NE(error.find(c.saying), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
  // Headless always starts, once.
  setenv("TIVVEL_DISPLAY", "headless", 1);
  std::string error;
  EXPECT_TRUE(d.Run([&] { return display::StartDisplay(error); })) << error;
  // A second start is refused while the first display runs. After StopDisplay the display can
  // start again, this time named in the call instead of by the environment.
  EXPECT_FALSE(d.Run([&] { return display::StartDisplay(error); }));
  d.Run([] { display::StopDisplay(); });
  EXPECT_TRUE(d.Run([&] { return display::StartDisplay("headless", error); })) << error;
}

TEST(StartDisplay, ScreenshotsNeedADisplayAndAWritablePlace) {
  automation::Driver d;
  std::string error;
  // Must come before StartHeadless, since it checks the refusal when no display is running.
  EXPECT_FALSE(d.Run([&] { return display::SaveScreenshot("/tmp/never.png", error); }));
  EXPECT_FALSE(error.empty());
  test::StartHeadless(d);
  // Clears the first refusal's text, so that the path searched for below can only come from the
  // second call.
  error.clear();
  EXPECT_FALSE(d.Run([&] { return display::SaveScreenshot("/nonexistent-folder/screen.png", error); }));
  EXPECT_NE(error.find("/nonexistent-folder/screen.png"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists("/nonexistent-folder/screen.png"));
  // The failed save must leave the display usable, still at its 240 by 320 pixels.
  gdi::Image screen = test::Screenshot(d);
  EXPECT_EQ(screen.width, 240);
  EXPECT_EQ(screen.height, 320);
}
