#include "display/display.h"

#include <cstdlib>
#include <memory>

#include "display/backend.h"
#include "user/compositor.h"
#include "user/screen.h"
#include "gdi/png_writer.h"
#include "user/message_queue.h"
#include "user/paint.h"
#include "user/window.h"

namespace tivvel::device {
namespace {

constexpr const DisplayBackend* kBackends[] = {&kSdlBackend, &kHeadlessBackend};

struct Display {
  const DisplayBackend* backend = nullptr;
  user::MessageQueue* ui = nullptr;
  std::unique_ptr<Compositor> compositor;
  RECT presented{};
};

Display& TheDisplay() {
  static Display display;
  return display;
}

bool OnUiThread(const Display& d) { return d.ui && d.ui == &user::MessageQueue::Current(); }

// What the desktop window is called: the program in front.
std::u16string Title() {
  if (user::Window* w = user::WindowOf(GetForegroundWindow()); w && !w->text.empty()) return w->text;
  return u"Tivvel";
}

}  // namespace

bool StartDisplay(std::string& error) {
  const char* name = std::getenv("TIVVEL_DISPLAY");
  return StartDisplay(name && *name ? name : "sdl", error);
}

bool StartDisplay(std::string_view name, std::string& error) {
  Display& d = TheDisplay();
  if (d.backend) {
    error = "the display is already started";
    return false;
  }
  const DisplayBackend* chosen = nullptr;
  for (const DisplayBackend* b : kBackends)
    if (name == b->name) chosen = b;
  if (!chosen) {
    error = "TIVVEL_DISPLAY=" + std::string(name) + " names no display: use sdl or headless";
    return false;
  }
  d.compositor = std::make_unique<Compositor>();
  if (!chosen->open(ScreenSize(), error)) {
    chosen->close();
    d.compositor.reset();
    return false;
  }
  d.backend = chosen;
  d.ui = &user::MessageQueue::Current();
  user::SetScreenPresenter(&PresentScreen);
  PresentScreen();
  return true;
}

void StopDisplay() {
  Display& d = TheDisplay();
  if (!d.backend) return;
  user::SetScreenPresenter(nullptr);
  d.backend->close();
  d.backend = nullptr;
  d.ui = nullptr;
  d.compositor.reset();
}

void PresentScreen() {
  Display& d = TheDisplay();
  if (!d.backend || !OnUiThread(d)) return;
  RECT damage = d.compositor->Compose();
  if (IsRectEmpty(&damage)) return;
  d.backend->present(d.compositor->screen(), damage, Title());
  UnionRect(&d.presented, &d.presented, &damage);
}

RECT TakePresentedArea() {
  Display& d = TheDisplay();
  RECT r = d.presented;
  SetRectEmpty(&d.presented);
  return r;
}

bool SaveScreenshot(const std::string& path, std::string& error) {
  Display& d = TheDisplay();
  if (!d.backend) {
    error = "no display is started";
    return false;
  }
  if (!OnUiThread(d)) {
    error = "screenshots are taken on the UI thread";
    return false;
  }
  PresentScreen();
  if (!gdi::WritePng(d.compositor->screen(), path)) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace tivvel::device
