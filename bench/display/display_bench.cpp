// Putting windows on the screen, against the cheapest thing a frame can
// cost: one copy of the framebuffer. A screen of a 1000-row list box and a
// status bar on the headless display; prints each case's time per frame and
// its ratio to that copy, all measured in this run.
#include "common/measure.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <commctrl.h>

#include "display/display.h"
#include "user/screen.h"
#include "user/paint.h"

using namespace tivvel;

namespace {

using tivvel::bench::Measure;

volatile uint32_t sink;

LRESULT CALLBACK MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// What the UI thread does before it waits: paint what is invalid, then
// compose and present.
void Frame(HWND main) {
  UpdateWindow(main);
  display::PresentScreen();
}

}  // namespace

int main() {
  std::string error;
  if (!display::StartDisplay("headless", error)) {
    std::fprintf(stderr, "bench-display: %s\n", error.c_str());
    return 1;
  }
  WNDCLASSW wc{};
  wc.lpfnWndProc = MainProc;
  wc.lpszClassName = u"BenchMain";
  wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
  RegisterClassW(&wc);
  HWND main = CreateWindowExW(0, u"BenchMain", u"Bench", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
  RECT client{};
  GetClientRect(main, &client);
  const int barHeight = 20;
  HWND list = CreateWindowExW(0, u"LISTBOX", u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY, 0, 0, client.right,
                              client.bottom - barHeight, main, reinterpret_cast<HMENU>(4), nullptr, nullptr);
  HWND bar = CreateWindowExW(0, STATUSCLASSNAMEW, u"", WS_CHILD | WS_VISIBLE, 0, client.bottom - barHeight,
                             client.right, barHeight, main, reinterpret_cast<HMENU>(105), nullptr, nullptr);
  if (!list || !bar) {
    std::fprintf(stderr, "bench-display: the list box or the status bar could not be made\n");
    return 1;
  }
  for (int i = 0; i < 1000; ++i) {
    std::u16string row = u"Task " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                         u" \u2013 call the bank about the new account before Friday";
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
  }
  int parts[] = {60, 120, 180, -1};
  SendMessageW(bar, SB_SETPARTS, 4, reinterpret_cast<LPARAM>(parts));
  const char16_t* panes[] = {u"all cat.", u"active", u"current", u"no filter"};
  for (int i = 0; i < 4; ++i) SendMessageW(bar, SB_SETTEXTW, i, reinterpret_cast<LPARAM>(panes[i]));
  Frame(main);

  const SIZE screen = user::ScreenSize();
  std::vector<uint32_t> from(static_cast<size_t>(screen.cx) * screen.cy, 0x00ffffff);
  std::vector<uint32_t> to(from.size());
  const double copy = Measure([&] {
    std::memcpy(to.data(), from.data(), to.size() * sizeof(uint32_t));
    sink = to[to.size() / 2];
  });
  const double compose = Measure([&] {
    user::InvalidateScreenRect(RECT{0, 0, screen.cx, screen.cy});
    display::PresentScreen();
  });
  const double full = Measure([&] {
    InvalidateRect(main, nullptr, TRUE);
    InvalidateRect(list, nullptr, TRUE);
    InvalidateRect(bar, nullptr, TRUE);
    Frame(main);
  });
  int selected = 0;
  const double oneRow = Measure([&] {
    // Two rows change: the one losing the selection and the one taking it.
    SendMessageW(list, LB_SETCURSEL, (++selected) % 10, 0);
    Frame(main);
  });

  std::printf("framebuffer copy (%dx%d)                %9.2f us   1.00x\n", static_cast<int>(screen.cx),
              static_cast<int>(screen.cy), copy);
  std::printf("compose the whole screen                 %9.2f us  %5.2fx\n", compose, compose / copy);
  std::printf("paint, compose and present all of it     %9.2f us  %5.2fx\n", full, full / copy);
  std::printf("selection moves one row down             %9.2f us  %5.2fx\n", oneRow, oneRow / copy);
  display::StopDisplay();
  return 0;
}
