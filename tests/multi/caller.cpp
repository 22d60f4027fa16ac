// A device program that calls a window of another process by every route the
// window system offers and prints, a line each, what the calls answered.
#include <windows.h>

#include <cstdint>
#include <cstdio>

namespace {

long long Value(HWND hwnd) { return static_cast<long long>(reinterpret_cast<uintptr_t>(hwnd)); }

HWND WithBits(HWND hwnd, uintptr_t bits) { return reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(hwnd) + bits); }

}  // namespace

int WinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  HWND target = FindWindowW(u"MultiTarget", u"Target");
  std::printf("found %lld\n", Value(target));
  if (!target) return 1;
  std::printf("foreground %lld\n", Value(GetForegroundWindow()));
  std::printf("is-window %d\n", IsWindow(target));
  // A serial far beyond any window the target made.
  std::printf("is-unknown-window %d\n", IsWindow(WithBits(target, uintptr_t{1} << 28)));
  std::printf("command %lld\n", static_cast<long long>(SendMessageW(target, WM_COMMAND, 7, 0)));
  std::printf("settext %lld\n",
              static_cast<long long>(SendMessageW(target, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"changed"))));
  std::printf("post %d\n", PostMessageW(target, WM_COMMAND, 8, 0));
  std::printf("post-settext %d\n", PostMessageW(target, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"changed")));
  std::printf("forward %d\n", SetForegroundWindow(WithBits(target, 1)));
  return 0;
}
