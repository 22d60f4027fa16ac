// The SDL2 display: a desktop window showing the device's screen at an
// integer zoom with crisp pixels, the mouse as the stylus and the keyboard as
// the device's keys.
//
// One thread of its own owns everything of SDL (initialisation, the window,
// the renderer, the event pump; X11 allows a thread other than the main one).
// The UI thread hands it pixels through a shared copy of the screen and wakes
// it with an SDL event; what happens in the window (input, a new size, a
// close request, the focus) goes to the window system as display events.
#include <SDL.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "display/backend.h"
#include "gdi/objects.h"
#include "gdi/rect.h"
#include "kernel/keys.h"
#include "kernel/screen_size.h"
#include "kernel/utf.h"
#include "user/display_link.h"

namespace tivvel::display {
namespace {

using Clock = std::chrono::steady_clock;

// A right click holds the stylus this long before lifting it, so the shell's
// tap-and-hold (half a second, or three quarters with its long delay) has
// been recognised by then and the context menu opens.
constexpr auto kHoldTime = std::chrono::milliseconds(900);
// Two clicks SDL counts as a double click reach the device this close, so
// its double-tap test (500 ms) agrees with the desktop's setting.
constexpr DWORD kDoubleClickSpacingMs = 400;
// Room left for the desktop's window decorations when choosing the zoom.
constexpr int kDecorationAllowance = 48;
constexpr int kMaxZoom = 16;
constexpr int kWheelStep = 120;   // one notch of the wheel

class SdlDisplay {
 public:
  bool Open(SIZE size, std::string& error) {
    {
      std::lock_guard lock(mutex_);
      width_ = size.cx;
      height_ = size.cy;
      pixels_.assign(static_cast<size_t>(width_) * height_, 0);
    }
    screen_ = size;
    std::promise<std::string> started;
    auto result = started.get_future();
    thread_ = std::thread([this, &started] { Run(started); });
    error = result.get();
    if (!error.empty()) {
      thread_.join();
      return false;
    }
    return true;
  }

  void Present(const Frame& frame) {
    const gdi::Surface& screen = frame.screen;
    const bool front = frame.inFront;
    {
      std::lock_guard lock(mutex_);
      // Brought forward by the device (a second start, SetForegroundWindow):
      // the desktop window comes up too, un-minimised.
      if (front && !wasInFront_) raisePending_ = true;
      wasInFront_ = front;
      RECT area = gdi::Intersect(frame.damage, screen.bounds());
      if (screen.width() != width_ || screen.height() != height_) {
        width_ = screen.width();
        height_ = screen.height();
        pixels_.assign(static_cast<size_t>(width_) * height_, 0);
        area = screen.bounds();
        dirty_ = area;
      }
      for (LONG y = area.top; y < area.bottom; ++y)
        std::copy(screen.row(y) + area.left, screen.row(y) + area.right,
                  pixels_.data() + static_cast<size_t>(y) * width_ + area.left);
      dirty_ = gdi::Union(dirty_, area);
      if (frame.title != title_) {
        title_ = frame.title;
        titleChanged_ = true;
      }
      TakeProgramIcon(frame.icon);
      if (wakePending_) return;
      wakePending_ = true;
    }
    Wake();
  }

  // The UI thread keeps answering what the SDL thread asks of it until that
  // thread has ended, so neither waits for the other.
  void Close() {
    if (!thread_.joinable()) return;
    stop_ = true;
    Wake();
    while (!finished_.load()) {
      user::AnswerDisplayEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    thread_.join();
  }

 private:
  // The desktop window carries the icon of the program in front (LoadIconW's
  // 32 x 32 image), kept when no window of this process is in front. UI
  // thread, under mutex_.
  void TakeProgramIcon(HICON icon) {
    if (!icon || icon == shownIcon_) return;
    shownIcon_ = icon;
    if (const gdi::Image* image = gdi::IconOf(icon)) {
      icon_ = *image;
      iconChanged_ = true;
    }
  }

  void Wake() {
    SDL_Event e{};
    e.type = wakeEvent_;
    SDL_PushEvent(&e);
  }

  void Run(std::promise<std::string>& started) {
#if defined(__SANITIZE_ADDRESS__)
    // SDL and the system libraries it loads (and unloads at SDL_Quit) keep
    // allocations of this thread that they never free; they are not ours.
    __lsan_disable();
#endif
    std::string error = Init();
    bool ok = error.empty();
    started.set_value(error);
    if (ok) Loop();
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
    finished_ = true;
  }

  std::string Init() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!(x11 && *x11) && !(wayland && *wayland))
      return "no desktop display (neither DISPLAY nor WAYLAND_DISPLAY is set): run headless with "
             "TIVVEL_DISPLAY=headless";
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
      return std::string("the desktop display cannot be opened (") + SDL_GetError() +
             "): run headless with TIVVEL_DISPLAY=headless";
    wakeEvent_ = SDL_RegisterEvents(1);
    zoom_ = ChooseZoom();
    window_ = SDL_CreateWindow("Tivvel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, screen_.cx * zoom_,
                               screen_.cy * zoom_, SDL_WINDOW_RESIZABLE);
    if (window_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!window_ || !renderer_ || wakeEvent_ == static_cast<Uint32>(-1))
      return std::string("the desktop window cannot be made (") + SDL_GetError() +
             "): run headless with TIVVEL_DISPLAY=headless";
    SDL_SetWindowMinimumSize(window_, kernel::kMinScreenSide * zoom_, kernel::kMinScreenSide * zoom_);
    SDL_StartTextInput();
    return {};
  }

  // TIVVEL_SCALE, else the largest zoom at which the window fits the
  // desktop's usable area.
  int ChooseZoom() const {
    if (const char* env = std::getenv("TIVVEL_SCALE")) {
      int z = std::atoi(env);
      if (z >= 1 && z <= kMaxZoom) return z;
    }
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    int z = std::min(usable.w / static_cast<int>(screen_.cx),
                     (usable.h - kDecorationAllowance) / static_cast<int>(screen_.cy));
    return std::clamp(z, 1, kMaxZoom);
  }

  void Loop() {
    while (!stop_) {
      int timeout = 250;
      if (holdUpAt_) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*holdUpAt_ - Clock::now()).count();
        timeout = static_cast<int>(std::clamp<long long>(left, 0, timeout));
      }
      SDL_Event e;
      if (SDL_WaitEventTimeout(&e, timeout)) {
        Handle(e);
        while (!stop_ && SDL_PollEvent(&e)) Handle(e);
      }
      FlushKey();
      if (holdUpAt_ && Clock::now() >= *holdUpAt_) {
        Stylus(kernel::InputEvent::Kind::StylusUp, holdPoint_);
        holdUpAt_.reset();
      }
    }
  }

  void Handle(const SDL_Event& e) {
    if (e.type == wakeEvent_) {
      Render();
      return;
    }
    if (e.type != SDL_TEXTINPUT) FlushKey();
    switch (e.type) {
      case SDL_WINDOWEVENT: WindowEvent(e.window); break;
      case SDL_KEYDOWN: KeyDown(e.key); break;
      case SDL_KEYUP: KeyUp(e.key); break;
      case SDL_TEXTINPUT: Text(e.text.text); break;
      case SDL_MOUSEBUTTONDOWN: ButtonDown(e.button); break;
      case SDL_MOUSEBUTTONUP: ButtonUp(e.button); break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID && leftDown_) Stylus(kernel::InputEvent::Kind::StylusMove, ToDevice(e.motion.x, e.motion.y));
        break;
      case SDL_MOUSEWHEEL: Wheel(e.wheel); break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: Finger(e.tfinger); break;
      default: break;
    }
  }

  // ---- the screen ----
  void Render() {
    {
      std::lock_guard lock(mutex_);
      wakePending_ = false;
      if (!texture_ || textureWidth_ != width_ || textureHeight_ != height_) {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width_, height_);
        textureWidth_ = width_;
        textureHeight_ = height_;
        dirty_ = RECT{0, 0, width_, height_};
      }
      if (texture_ && !gdi::IsEmpty(dirty_)) {
        SDL_Rect r{dirty_.left, dirty_.top, dirty_.right - dirty_.left, dirty_.bottom - dirty_.top};
        SDL_UpdateTexture(texture_, &r, pixels_.data() + static_cast<size_t>(dirty_.top) * width_ + dirty_.left,
                          width_ * static_cast<int>(sizeof(uint32_t)));
      }
      dirty_ = RECT{};
      if (titleChanged_) {
        SDL_SetWindowTitle(window_, kernel::ToUtf8(title_).c_str());
        titleChanged_ = false;
      }
      if (iconChanged_) {
        if (SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(icon_.pixels.data(), icon_.width, icon_.height, 32,
                                                                   icon_.width * 4, SDL_PIXELFORMAT_ARGB8888)) {
          SDL_SetWindowIcon(window_, icon);
          SDL_FreeSurface(icon);
        }
        iconChanged_ = false;
      }
      if (raisePending_) {
        SDL_RestoreWindow(window_);
        SDL_RaiseWindow(window_);
        raisePending_ = false;
      }
    }
    Show();
  }

  void Show() {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (texture_) {
      SDL_Rect dst{0, 0, textureWidth_ * zoom_, textureHeight_ * zoom_};
      SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    }
    SDL_RenderPresent(renderer_);
  }

  void WindowEvent(const SDL_WindowEvent& e) {
    switch (e.event) {
      case SDL_WINDOWEVENT_EXPOSED: Show(); break;
      case SDL_WINDOWEVENT_SIZE_CHANGED: Resized(e.data1, e.data2); break;
      // SDL_QUIT follows for the last window; the close is asked once.
      case SDL_WINDOWEVENT_CLOSE: RequestClose(); break;
      // The device is in front while its desktop window has the input focus.
      case SDL_WINDOWEVENT_FOCUS_GAINED: Focus(true); break;
      case SDL_WINDOWEVENT_FOCUS_LOST: Focus(false); break;
      default: break;
    }
  }

  // The device's screen becomes as large as the window at the zoom.
  void Resized(int pixelsWide, int pixelsHigh) {
    SIZE size{std::clamp(pixelsWide / zoom_, kernel::kMinScreenSide, kernel::kMaxScreenSide),
              std::clamp(pixelsHigh / zoom_, kernel::kMinScreenSide, kernel::kMaxScreenSide)};
    if (size.cx == screen_.cx && size.cy == screen_.cy) return;
    screen_ = size;
    user::DisplayEvent e;
    e.kind = user::DisplayEvent::Kind::Resize;
    e.size = size;
    user::HandleDisplayEvent(e);
    Show();
  }

  void RequestClose() {
    user::DisplayEvent e;
    e.kind = user::DisplayEvent::Kind::CloseRequest;
    user::HandleDisplayEvent(e);
  }

  void Focus(bool focused) {
    user::DisplayEvent e;
    e.kind = user::DisplayEvent::Kind::Focus;
    e.focused = focused;
    user::HandleDisplayEvent(e);
  }

  void Post(const kernel::InputEvent& input) {
    user::DisplayEvent e;
    e.input = input;
    user::HandleDisplayEvent(e);
  }

  // ---- the stylus ----
  POINT ToDevice(int x, int y) const {
    return POINT{std::clamp(x / zoom_, 0, static_cast<int>(screen_.cx) - 1),
                 std::clamp(y / zoom_, 0, static_cast<int>(screen_.cy) - 1)};
  }

  void Stylus(kernel::InputEvent::Kind kind, POINT p, DWORD time = 0) {
    kernel::InputEvent e;
    e.kind = kind;
    e.point = p;
    e.modifiers = Modifiers(SDL_GetModState());
    e.time = time ? time : GetTickCount();
    Post(e);
  }

  bool StylusBusy() const { return leftDown_ || fingerDown_ || holdUpAt_.has_value(); }

  void ButtonDown(const SDL_MouseButtonEvent& b) {
    if (b.which == SDL_TOUCH_MOUSEID || StylusBusy()) return;
    POINT p = ToDevice(b.x, b.y);
    if (b.button == SDL_BUTTON_LEFT) {
      leftDown_ = true;
      DWORD now = GetTickCount();
      DWORD time = b.clicks >= 2 ? std::min(now, lastDownTime_ + kDoubleClickSpacingMs) : now;
      lastDownTime_ = time;
      Stylus(kernel::InputEvent::Kind::StylusDown, p, time);
    } else if (b.button == SDL_BUTTON_RIGHT) {
      holdPoint_ = p;
      holdUpAt_ = Clock::now() + kHoldTime;
      Stylus(kernel::InputEvent::Kind::StylusDown, p);
    }
  }

  void ButtonUp(const SDL_MouseButtonEvent& b) {
    if (b.which == SDL_TOUCH_MOUSEID || b.button != SDL_BUTTON_LEFT || !leftDown_) return;
    leftDown_ = false;
    Stylus(kernel::InputEvent::Kind::StylusUp, ToDevice(b.x, b.y));
  }

  void Wheel(const SDL_MouseWheelEvent& w) {
    if (w.which == SDL_TOUCH_MOUSEID || w.y == 0) return;
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    kernel::InputEvent e;
    e.kind = kernel::InputEvent::Kind::Wheel;
    e.point = ToDevice(x, y);
    e.wheelDelta = (w.direction == SDL_MOUSEWHEEL_FLIPPED ? -w.y : w.y) * kWheelStep;
    e.modifiers = Modifiers(SDL_GetModState());
    Post(e);
  }

  void Finger(const SDL_TouchFingerEvent& f) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    POINT p = ToDevice(static_cast<int>(f.x * ww), static_cast<int>(f.y * wh));
    if (f.type == SDL_FINGERDOWN) {
      if (StylusBusy()) return;
      fingerDown_ = true;
      finger_ = f.fingerId;
      Stylus(kernel::InputEvent::Kind::StylusDown, p);
    } else if (fingerDown_ && f.fingerId == finger_) {
      if (f.type == SDL_FINGERUP) fingerDown_ = false;
      Stylus(f.type == SDL_FINGERUP ? kernel::InputEvent::Kind::StylusUp : kernel::InputEvent::Kind::StylusMove, p);
    }
  }

  // ---- the keys ----
  static UINT Modifiers(Uint16 mod) {
    UINT m = 0;
    if (mod & KMOD_SHIFT) m |= kernel::kShift;
    if (mod & KMOD_CTRL) m |= kernel::kControl;
    if (mod & KMOD_ALT) m |= kernel::kAlt;
    return m;
  }

  static UINT VirtualKey(SDL_Keycode sym) {
    if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<UINT>('A' + (sym - SDLK_a));
    if (sym >= SDLK_0 && sym <= SDLK_9) return static_cast<UINT>('0' + (sym - SDLK_0));
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return static_cast<UINT>(VK_F1 + (sym - SDLK_F1));
    switch (sym) {
      case SDLK_RETURN: case SDLK_KP_ENTER: return VK_RETURN;
      case SDLK_ESCAPE: return VK_ESCAPE;
      case SDLK_BACKSPACE: return VK_BACK;
      case SDLK_TAB: return VK_TAB;
      case SDLK_SPACE: return VK_SPACE;
      case SDLK_DELETE: return VK_DELETE;
      case SDLK_INSERT: return VK_INSERT;
      case SDLK_HOME: return VK_HOME;
      case SDLK_END: return VK_END;
      case SDLK_PAGEUP: return VK_PRIOR;
      case SDLK_PAGEDOWN: return VK_NEXT;
      case SDLK_LEFT: return VK_LEFT;
      case SDLK_RIGHT: return VK_RIGHT;
      case SDLK_UP: return VK_UP;
      case SDLK_DOWN: return VK_DOWN;
      case SDLK_LSHIFT: case SDLK_RSHIFT: return VK_SHIFT;
      case SDLK_LCTRL: case SDLK_RCTRL: return VK_CONTROL;
      case SDLK_LALT: case SDLK_RALT: return VK_MENU;
      case SDLK_PLUS: case SDLK_EQUALS: return VK_OEM_PLUS;
      case SDLK_MINUS: return VK_OEM_MINUS;
      case SDLK_COMMA: return VK_OEM_COMMA;
      case SDLK_PERIOD: return VK_OEM_PERIOD;
      case SDLK_KP_PLUS: return VK_ADD;
      case SDLK_KP_MINUS: return VK_SUBTRACT;
      default: return 0;
    }
  }

  // SDL sends what a key types as text input (Text below), but not the
  // control characters: those ride on the key-down.
  static bool IsControlCharacter(char16_t c) { return c < 0x20 || c == 0x7f; }

  // A key-down waits for the text SDL sends right after it for the same
  // press: the text then rides on the key-down, as the device's keyboard
  // delivers it, so a key that an accelerator takes types nothing, and each
  // character arrives once. Text without a key-down (an input method, a
  // composed accent) arrives as characters of its own.
  void KeyDown(const SDL_KeyboardEvent& k) {
    kernel::InputEvent e;
    e.kind = kernel::InputEvent::Kind::KeyDown;
    e.vk = VirtualKey(k.keysym.sym);
    e.modifiers = Modifiers(k.keysym.mod);
    e.time = GetTickCount();
    e.chars = kernel::KeyText(e.vk, e.modifiers);
    std::erase_if(e.chars, [](char16_t c) { return !IsControlCharacter(c); });
    if (e.vk == 0) return;
    if (!e.chars.empty() || (e.modifiers & kernel::kControl))
      Post(e);
    else
      pendingKey_ = e;
  }

  void FlushKey() {
    if (pendingKey_) Post(*pendingKey_);
    pendingKey_.reset();
  }

  void KeyUp(const SDL_KeyboardEvent& k) {
    kernel::InputEvent e;
    e.kind = kernel::InputEvent::Kind::KeyUp;
    e.vk = VirtualKey(k.keysym.sym);
    e.modifiers = Modifiers(k.keysym.mod);
    if (e.vk) Post(e);
  }

  void Text(const char* utf8) {
    std::u16string text = kernel::FromUtf8(utf8);
    std::erase_if(text, IsControlCharacter);
    if (text.empty()) return;
    if (pendingKey_) {
      pendingKey_->chars = text;
      FlushKey();
      return;
    }
    for (char16_t c : text) {
      kernel::InputEvent e;
      e.kind = kernel::InputEvent::Kind::Char;
      e.chars = std::u16string(1, c);
      Post(e);
    }
  }

  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> finished_{false};
  Uint32 wakeEvent_ = static_cast<Uint32>(-1);

  // Shared with the UI thread, under mutex_.
  std::mutex mutex_;
  std::vector<uint32_t> pixels_;
  int width_ = 0;
  int height_ = 0;
  RECT dirty_{};
  std::u16string title_;
  bool titleChanged_ = false;
  HICON shownIcon_ = nullptr;
  gdi::Image icon_;
  bool iconChanged_ = false;
  bool wasInFront_ = false;
  bool raisePending_ = false;
  bool wakePending_ = false;

  // The SDL thread's own.
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int textureWidth_ = 0;
  int textureHeight_ = 0;
  int zoom_ = 1;
  SIZE screen_{};
  bool leftDown_ = false;
  bool fingerDown_ = false;
  SDL_FingerID finger_ = 0;
  DWORD lastDownTime_ = 0;
  std::optional<Clock::time_point> holdUpAt_;
  POINT holdPoint_{};
  std::optional<kernel::InputEvent> pendingKey_;
};

std::unique_ptr<SdlDisplay> display;

bool Open(SIZE size, std::string& error) {
  display = std::make_unique<SdlDisplay>();
  return display->Open(size, error);
}

void Present(const Frame& frame) {
  if (display) display->Present(frame);
}

void Close() {
  if (display) display->Close();
  display.reset();
}

}  // namespace

const DisplayBackend kSdlBackend{"sdl", Open, Present, Close};

}  // namespace tivvel::display
