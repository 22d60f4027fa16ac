// Screenshots: a surface written as PNG reads back as the same pixels.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "gdi/canvas.h"
#include "gdi/dialog_font.h"
#include "gdi/png_writer.h"
#include "gdi/text.h"
#include "temp_folder.h"

using namespace tivvel::gdi;

namespace {

// Pixels run row by row from the top without gaps. A width of 0 means that reading failed.
struct Decoded {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB
};

// Reads with libpng directly, so the writer is checked against an independent decoder. On failure
// it returns no pixels, which the callers' size checks catch.
Decoded ReadPng(const std::string& path) {
  Decoded out;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
  // Has to come after the header is read, which sets the file's own format, and before
  // PNG_IMAGE_SIZE, which depends on it.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return out;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  for (size_t i = 0; i + 2 < rgb.size(); i += 3)
    out.pixels.push_back(uint32_t{rgb[i]} << 16 | uint32_t{rgb[i + 1]} << 8 | rgb[i + 2]);
  return out;
}

}  // namespace

TEST(Png, ScreenAndPartsRoundTrip) {
  TempFolder dir;
  Surface surface(240, 320);
  Canvas canvas(surface);
  canvas.FillRect(surface.bounds(), RGB(255, 255, 255));
  canvas.FillRect({0, 0, 240, 26}, RGB(0, 36, 132));
  // Writes a gradient straight into row 100. The last value, 239 * 0x010203 = 0xf0e0cd, still fits
  // in 24 bits, so the top byte stays 0 as in the decoded pixels.
  for (int i = 0; i < 240; ++i) surface.row(100)[i] = static_cast<uint32_t>(i * 0x010203);
  DrawTextInRect(canvas, *DialogFont(), u"Buy milk", {4, 30, 200, 50}, kTextVCenter, RGB(0, 0, 0));

  const std::string whole = dir.Path() + "/screen.png";
  ASSERT_TRUE(WritePng(surface, whole));
  Decoded d = ReadPng(whole);
  ASSERT_EQ(d.width, 240);
  ASSERT_EQ(d.height, 320);
  // Compares one continuous run, so the surface's rows must follow each other without padding.
  EXPECT_TRUE(std::equal(d.pixels.begin(), d.pixels.end(), surface.data()));

  const std::string part = dir.Path() + "/part.png";
  // Cut to {200, 90, 240, 110}, which is 40 x 20 and includes part of the gradient row.
  ASSERT_TRUE(WritePng(surface, RECT{200, 90, 400, 110}, part));  // cut to the surface
  d = ReadPng(part);
  ASSERT_EQ(d.width, 40);
  ASSERT_EQ(d.height, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(d.pixels[y * 40 + x], surface.At(200 + x, 90 + y));
}

TEST(Png, FailuresAreReportedAndLeaveNoFile) {
  TempFolder dir;
  Surface surface(10, 10);
  EXPECT_FALSE(WritePng(surface, dir.Path() + "/missing/x.png"));
  // Wholly outside the surface, so nothing is left after the cut, and an empty picture counts as a
  // failure.
  EXPECT_FALSE(WritePng(surface, RECT{20, 20, 30, 30}, dir.Path() + "/empty.png"));
  EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/empty.png"));
  // Also catches a partial or temporary file under another name.
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}
