// The task list's rebuild through the list box (LB_RESETCONTENT, then a
// thousand LB_ADDSTRING and LB_SETITEMDATA, then LB_SETCURSEL), against the
// cheapest container fill of the same rows: clearing and refilling a
// vector of strings. Prints each case's time per rebuild and its ratio.
#include "common/measure.h"
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using tivvel::bench::Measure;

LRESULT CALLBACK MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

int main() {
  std::vector<std::u16string> texts;
  // The letter cycles through A to Z, so row 26 repeats the text of row 0: the thousand rows hold
  // 26 distinct strings, alike in their first 12 characters, and the sorted list gets many equal
  // keys.
  for (int i = 0; i < 1000; ++i)
    texts.push_back(u"   [d] Task " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                    u" call the bank about the new account before Friday");

  WNDCLASSW wc{};
  wc.lpfnWndProc = MainProc;
  wc.lpszClassName = u"BenchMain";
  RegisterClassW(&wc);
  HWND main = CreateWindowExW(0, u"BenchMain", u"Bench", WS_POPUP | WS_VISIBLE, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr,
                              nullptr);
  // Both lists share parent, size and id; the style passed in is their only difference, so the two
  // timings differ by sorting alone.
  auto makeList = [&](DWORD style) {
    return CreateWindowExW(0, u"LISTBOX", u"", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL |
                                                   LBS_NOINTEGRALHEIGHT | LBS_NOTIFY | style,
                           -1, 0, 242, 250, main, reinterpret_cast<HMENU>(4), nullptr, nullptr);
  };
  HWND list = makeList(0);
  HWND sorted = makeList(LBS_SORT);
  if (!list || !sorted) {
    std::fprintf(stderr, "bench-controls: the list boxes could not be created\n");
    return 1;
  }

  // Declared outside the timed work: clear() keeps the vector's capacity, so later refills pay for
  // copying the strings and not for growing the vector.
  std::vector<std::u16string> rows;
  double baseline = Measure([&] {
    rows.clear();
    for (const auto& t : texts) rows.push_back(t);
  });
  auto rebuild = [&](HWND lb) {
    return Measure([&] {
      SendMessageW(lb, LB_RESETCONTENT, 0, 0);
      for (int i = 0; i < 1000; ++i) {
        LRESULT index = SendMessageW(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(texts[i].c_str()));
        // The data goes to the index LB_ADDSTRING returned, not to i, because under LBS_SORT a row
        // lands at its sorted position.
        SendMessageW(lb, LB_SETITEMDATA, index, 1000 + i);
      }
      SendMessageW(lb, LB_SETCURSEL, 0, 0);
      // Empties the list's update region, so that each rebuild starts with no repaint pending from
      // the one before.
      ValidateRect(lb, nullptr);
    });
  };
  double unsortedTime = rebuild(list);
  double sortedTime = rebuild(sorted);

  std::printf("%-44s %10s %8s\n", "case (1000 rows)", "us/rebuild", "ratio");
  std::printf("%-44s %10.1f %8.2f\n", "baseline: refill a vector of strings", baseline, 1.0);
  // A rebuild of 400 us against a baseline of 50 us would print 8.00.
  std::printf("%-44s %10.1f %8.2f\n", "list box rebuild", unsortedTime, unsortedTime / baseline);
  std::printf("%-44s %10.1f %8.2f\n", "list box rebuild, LBS_SORT", sortedTime, sortedTime / baseline);
  // Destroys both list boxes too, as they are its children.
  DestroyWindow(main);
  return 0;
}
