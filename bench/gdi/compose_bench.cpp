// Composing a screen of text rows through the drawing layer, against the
// cheapest thing a frame can cost: one copy of the framebuffer. Prints
// each case's time per frame and its ratio to that copy.
#include "common/measure.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gdi/canvas.h"
#include "gdi/dialog_font.h"
#include "gdi/look.h"
#include "gdi/text.h"

using namespace tivvel::gdi;

namespace {

using tivvel::bench::Measure;

// Each copy stores one copied pixel here; the volatile write is a visible effect, so the optimiser
// can't drop the memcpy as unused.
volatile uint32_t sink;

}  // namespace

int main() {
  Surface screen(240, 320);
  std::vector<uint32_t> presented(static_cast<size_t>(screen.width()) * screen.height());
  const Font* font = DialogFont();
  if (!font) {
    std::fprintf(stderr, "bench-gdi: no font could be loaded\n");
    return 1;
  }
  std::vector<std::u16string> rows;
  // Letters repeat after 26, so row 26 is "A" again. Both cases index rows unchecked, so 40 must
  // stay above any row number they draw.
  for (int i = 0; i < 40; ++i)
    rows.push_back(u"Task number " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                   u" \u2013 call the bank about the new account before Friday");
  const int rowHeight = font->height() + 2;

  // The fill comes first because the text is drawn over it. A row's bottom equals the next one's
  // top, so rows abut without a gap; the 2-pixel insets leave 223 of the 227 pixels for text.
  auto drawRow = [&](Canvas& canvas, int i, bool selected) {
    const RECT r{0, look::kTaskbarHeight + i * rowHeight, 227, look::kTaskbarHeight + (i + 1) * rowHeight};
    canvas.FillRect(r, selected ? look::kSelection : look::kWindow);
    DrawTextInRect(canvas, *font, rows[i], RECT{r.left + 2, r.top, r.right - 2, r.bottom},
                   kTextVCenter | kTextEndEllipsis, selected ? look::kSelectionText : look::kWindowText);
  };

  const double copy = Measure([&] {
    // Takes the surface as width times height contiguous 4-byte pixels: 240 x 320 x 4 = 307,200
    // bytes.
    std::memcpy(presented.data(), screen.data(), presented.size() * sizeof(uint32_t));
    sink = presented[presented.size() / 2];
  });
  const double full = Measure([&] {
    Canvas canvas(screen);
    canvas.FillRect(screen.bounds(), look::kWindow);
    canvas.FillRect({0, 0, 240, look::kTaskbarHeight}, look::kTaskbar);
    // Integer division drops a partial last row, so no row runs into the menu bar.
    const int visible = (320 - look::kTaskbarHeight - look::kMenuBarHeight) / rowHeight;
    for (int i = 0; i < visible; ++i) drawRow(canvas, i, i == 3);
    canvas.FillRect({0, 320 - look::kMenuBarHeight, 240, 320}, look::kMenuBar);
    screen.TakeDamage();
  });
  int selected = 0;
  const double oneRow = Measure([&] {
    Canvas canvas(screen);
    // Cycles through rows 0 to 9, odd counts in the selection colours: count 13 draws row 3
    // selected.
    drawRow(canvas, selected % 10, (selected & 1) != 0);
    ++selected;
    screen.TakeDamage();
  });

  std::printf("framebuffer copy (240x320)   %9.2f us   1.00x\n", copy);
  std::printf("full screen of text rows     %9.2f us  %5.2fx\n", full, full / copy);
  std::printf("one row changed              %9.2f us  %5.2fx\n", oneRow, oneRow / copy);
  return 0;
}
