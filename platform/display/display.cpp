/*
 * Runs the one display of the process: picks a back-end by name, composes the screen and hands
 * over what changed. StartDisplay records the calling thread's queue, and presenting and
 * screenshots work on that thread alone. The area handed over adds up until TakePresentedArea
 * empties it.
 */
#include "display/display.h"

#include <cstdlib>
#include <memory>

#include "display/backend.h"
#include "user/compositor.h"
#include "user/screen.h"
#include "gdi/png_writer.h"
#include "user/message_queue.h"
#include "user/display_link.h"
#include "user/focus.h"

namespace tivvel::display {
namespace {

constexpr const DisplayBackend* kBackends[] = {&kSdlBackend, &kHeadlessBackend};

struct Display {
  const DisplayBackend* backend = nullptr;
  user::MessageQueue* ui = nullptr;
  std::unique_ptr<user::Compositor> compositor;
  RECT presented{};
};

Display& TheDisplay() {
  static Display display;
  return display;
}

bool OnUiThread(const Display& d) { return d.ui && d.ui == &user::MessageQueue::Current(); }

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
  d.compositor = std::make_unique<user::Compositor>();
  if (!chosen->open(user::ScreenSize(), error)) {
    // d.backend is not set yet, so StartDisplay can be called again after a failed open, with
    // another name for instance.
    chosen->close();
    d.compositor.reset();
    return false;
  }
  // Both fields have to be set before the first PresentScreen, which returns at once without them.
  d.backend = chosen;
  d.ui = &user::MessageQueue::Current();
  user::AttachDisplay(&PresentScreen);
  PresentScreen();
  return true;
}

void StopDisplay() {
  Display& d = TheDisplay();
  if (!d.backend) return;
  // Detached first: d.backend stays set while close runs, and a present in that time would reach a
  // display that is ending.
  user::DetachDisplay();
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
  d.backend->present(Frame{d.compositor->screen(), damage, user::TitleInFront(), user::IconInFront(),
                           user::IsProcessInFront()});
  // The bounding box of both: {0,0,10,10} and {20,20,30,30} give {0,0,30,30}.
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
  // Brings in changes not composed yet, so the file shows the windows as they are now.
  PresentScreen();
  if (!gdi::WritePng(d.compositor->screen(), path)) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace tivvel::display
