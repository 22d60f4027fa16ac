/*
 * Runs a private Xvfb server and plays the desktop user on it. Start launches the server, learns
 * its display number through a pipe and opens the connection the other calls use, so it must
 * succeed before them. Windows are found by title and then named by their X id. Clicks and keys go
 * through XTest, while resizing and closing are plain X requests; each of these ends with a flush,
 * because nothing here waits for a reply that would push the requests out.
 */
#include "display/x_session.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace tivvel::test {
namespace {

// XTest's documented calls, looked up at run time: the X client library is
// all the test links against.
struct XTest {
  using Motion = int (*)(Display*, int, int, int, unsigned long);
  using Button = int (*)(Display*, unsigned int, Bool, unsigned long);
  using Key = int (*)(Display*, unsigned int, Bool, unsigned long);
  // Members are initialised in the order of declaration, so the library has to stay ahead of the
  // pointers looked up in it. If it cannot be loaded they are null and ok() is false.
  void* library = dlopen("libXtst.so.6", RTLD_NOW);
  Motion motion = library ? reinterpret_cast<Motion>(dlsym(library, "XTestFakeMotionEvent")) : nullptr;
  Button button = library ? reinterpret_cast<Button>(dlsym(library, "XTestFakeButtonEvent")) : nullptr;
  Key key = library ? reinterpret_cast<Key>(dlsym(library, "XTestFakeKeyEvent")) : nullptr;
  bool ok() const { return motion && button && key; }
};

// Cuts PATH at its colons and skips empty entries. For "/usr/bin:/bin" the starts are 0 and 9; the
// last entry ends at the length, 13, so start becomes 14 and the loop stops.
bool OnPath(const char* program) {
  const char* path = std::getenv("PATH");
  std::string rest = path ? path : "";
  for (size_t start = 0; start <= rest.size();) {
    size_t end = rest.find(':', start);
    if (end == std::string::npos) end = rest.size();
    std::string dir = rest.substr(start, end - start);
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// Searches depth first and returns the first window whose name equals the title exactly, or 0. It
// walks the whole tree because a window manager may put program windows inside its own.
Window FindNamed(Display* x, Window under, const std::string& name) {
  char* found = nullptr;
  if (XFetchName(x, under, &found) && found) {
    bool match = name == found;
    XFree(found);
    if (match) return under;
  }
  Window root, parent, *kids = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(x, under, &root, &parent, &kids, &count)) return 0;
  Window hit = 0;
  for (unsigned int i = 0; i < count && !hit; ++i) hit = FindNamed(x, kids[i], name);
  if (kids) XFree(kids);
  return hit;
}

}  // namespace

struct XSession::Impl {
  XTest xtest;
  pid_t server = -1;
  std::string name;
  Display* x = nullptr;

  // The connection is closed before the server is stopped, because Xlib ends the whole process
  // when it loses a server it is still using.
  ~Impl() {
    if (x) XCloseDisplay(x);
    // The id is -1 if no server was started or fork failed, and kill(-1) would signal every
    // process the user may signal. Waiting afterwards keeps the ended server from staying a
    // zombie.
    if (server > 0) {
      kill(server, SIGTERM);
      waitpid(server, nullptr, 0);
    }
  }
};

std::string XSession::Unavailable() {
  if (!OnPath("Xvfb")) return "Xvfb is not installed: the SDL display is not tested";
  if (!XTest().ok()) return "libXtst is not installed: no input can be made for the SDL display";
  return {};
}

XSession::XSession() : impl_(std::make_unique<Impl>()) {}
XSession::~XSession() = default;

bool XSession::Start() {
  int fds[2];
  if (pipe(fds) != 0) return false;
  impl_->server = fork();
  if (impl_->server == 0) {
    close(fds[0]);
    std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    // Reached when execlp fails. _exit skips the exit handlers and buffered output that the child
    // copied from the test program.
    _exit(127);
  }
  // While the parent held this end open, read would not report the end of the pipe if Xvfb died
  // without writing.
  close(fds[1]);
  // Xvfb writes the display number it took once it accepts clients.
  std::string number;
  // Each character may take up to ten seconds. Reading "7" and a newline gives the display name
  // ":7"; getting no digit makes Start fail.
  pollfd p{fds[0], POLLIN, 0};
  char c;
  while (poll(&p, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
  close(fds[0]);
  if (number.empty()) return false;
  impl_->name = ":" + number;
  impl_->x = XOpenDisplay(impl_->name.c_str());
  return impl_->x != nullptr;
}

const std::string& XSession::name() const { return impl_->name; }

unsigned long XSession::WaitForWindow(const std::string& title) {
  // 500 rounds with pauses of 10 ms make about five seconds before giving up with 0.
  for (int i = 0; i < 500; ++i) {
    if (Window w = FindNamed(impl_->x, DefaultRootWindow(impl_->x), title)) return w;
    usleep(10000);
  }
  return 0;
}

std::vector<unsigned long> XSession::WaitForIcon(unsigned long window) {
  Atom icon = XInternAtom(impl_->x, "_NET_WM_ICON", False);
  // The property can be set after the window appears, so a missing or empty one is asked for
  // again. The length limit counts 32-bit units; a 32 by 32 icon needs 2 + 1024 = 1026 of them.
  for (int i = 0; i < 500; ++i) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(impl_->x, window, icon, 0, 1 << 20, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success && data) {
      // Format 32 comes as longs, whatever their size.
      auto* values = reinterpret_cast<unsigned long*>(data);
      std::vector<unsigned long> out(values, values + count);
      XFree(data);
      if (!out.empty()) return out;
    }
    usleep(10000);
  }
  return {};
}

void XSession::Size(unsigned long window, int& width, int& height) {
  XWindowAttributes a{};
  XGetWindowAttributes(impl_->x, window, &a);
  width = a.width;
  height = a.height;
}

void XSession::Click(unsigned long window, int x, int y, unsigned int button) {
  int rx = 0, ry = 0;
  Window child;
  // XTest moves the pointer in root coordinates, so the point is translated from the window's own
  // first. The screen number -1 means the one the pointer is on.
  XTranslateCoordinates(impl_->x, window, DefaultRootWindow(impl_->x), x, y, &rx, &ry, &child);
  impl_->xtest.motion(impl_->x, -1, rx, ry, 0);
  impl_->xtest.button(impl_->x, button, True, 0);
  impl_->xtest.button(impl_->x, button, False, 0);
  XFlush(impl_->x);
}

void XSession::Press(const char* keysym, bool shift) {
  Display* x = impl_->x;
  KeyCode shiftKey = XKeysymToKeycode(x, XStringToKeysym("Shift_L"));
  KeyCode key = XKeysymToKeycode(x, XStringToKeysym(keysym));
  // Shift goes down before the key and up after it, so "a" arrives as "A" and later keys are
  // unaffected.
  if (shift) impl_->xtest.key(x, shiftKey, True, 0);
  impl_->xtest.key(x, key, True, 0);
  impl_->xtest.key(x, key, False, 0);
  if (shift) impl_->xtest.key(x, shiftKey, False, 0);
  XFlush(x);
}

void XSession::Resize(unsigned long window, int width, int height) {
  XResizeWindow(impl_->x, window, width, height);
  XFlush(impl_->x);
}

void XSession::AskToClose(unsigned long window) {
  XEvent close{};
  // The window manager's polite request to close: the program receives it as an event and ends by
  // itself. With an empty event mask the server delivers it to the client that created the window.
  close.xclient.type = ClientMessage;
  close.xclient.window = window;
  close.xclient.message_type = XInternAtom(impl_->x, "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = static_cast<long>(XInternAtom(impl_->x, "WM_DELETE_WINDOW", False));
  close.xclient.data.l[1] = CurrentTime;
  XSendEvent(impl_->x, window, False, NoEventMask, &close);
  XFlush(impl_->x);
}

}  // namespace tivvel::test
