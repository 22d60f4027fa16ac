/*
 * Turns what the display shows into an image that tests can measure. A screenshot goes through a
 * temporary PNG file and the decoder, and the colour functions then read single pixels or count
 * them over a rectangle. The display must be started before a screenshot is taken.
 */
#include "display/screen_image.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "display/display.h"
#include "gdi/png_reader.h"
#include "gdi/surface.h"

namespace tivvel::test {

void StartHeadless(automation::Driver& d) {
  std::string error;
  ASSERT_TRUE(d.Run([&] { return display::StartDisplay("headless", error); })) << error;
}

gdi::Image Screenshot(automation::Driver& d) {
  d.WaitIdle();
  // The process id keeps test programs running side by side from overwriting each other's file.
  auto path = std::filesystem::temp_directory_path() / ("tivvel-screen-" + std::to_string(getpid()) + ".png");
  std::string error;
  bool saved = d.Run([&] { return display::SaveScreenshot(path.string(), error); });
  EXPECT_TRUE(saved) << error;
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);
  auto image = gdi::DecodePng(bytes.data(), bytes.size());
  EXPECT_TRUE(image.has_value());
  return image.value_or(gdi::Image{});
}

COLORREF ColorAt(const gdi::Image& image, int x, int y) {
  // Lets CountColor take rectangles that reach past the screen: those positions match no ordinary
  // colour.
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) return kOutsideTheScreen;
  return gdi::ToColor(image.At(x, y) & 0xffffff);
}

int CountColor(const gdi::Image& image, const RECT& r, COLORREF color) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += ColorAt(image, x, y) == color;
  return n;
}

}  // namespace tivvel::test
