// Bitmaps and icons decoded from resource bytes, and drawn.
#include <gtest/gtest.h>
#include <png.h>

#include "dib_builder.h"
#include "gdi/canvas.h"
#include "gdi/dib.h"
#include "gdi/icon.h"

using namespace tivvel::gdi;
using namespace gdi_test;

namespace {

// In the surface's 0x00RRGGBB order. FillRect takes a COLORREF, which has red in its low byte, so
// the tests pass this through ToColor. It is not in the standard palette, so no palette colour can
// be mistaken for it.
constexpr uint32_t kSentinel = 0x123456;

// Decoded images carry an alpha byte and surface pixels don't, so expectations on images go
// through here and those on surfaces use the bare colour.
uint32_t Opaque(uint32_t rgb) { return kOpaque | rgb; }

// A strip of 16 x 16 images in the standard 16 colours: image i has colour
// (i + y) % 16 in its left half and colour 15 - i in its right half.
uint32_t StripIndex(int x, int y) {
  // For example, (85, 3) lies in image 5 at inner column 5 and gives index 8; (90, 3) lies in its
  // right half and gives 15 - 5 = 10.
  const int image = x / 16, inner = x % 16;
  return inner < 8 ? static_cast<uint32_t>((image + y) % 16) : static_cast<uint32_t>(15 - image);
}

}  // namespace

TEST(Dib, FourBitStripDecodesToItsPaletteColours) {
  DibPicture picture{.width = 128, .height = 16, .bits = 4, .palette = StandardPalette(), .value = StripIndex};
  const Bytes bytes = BuildDib(picture);
  const auto image = DecodeDib(bytes.data(), bytes.size());
  ASSERT_TRUE(image);
  ASSERT_EQ(image->width, 128);
  ASSERT_EQ(image->height, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 128; ++x)
      ASSERT_EQ(image->At(x, y), Opaque(StandardPalette()[StripIndex(x, y)])) << x << "," << y;

  // Image 5 of the strip drawn on its own lands where it was asked to.
  Surface surface(40, 40);
  Canvas canvas(surface);
  canvas.FillRect(surface.bounds(), ToColor(kSentinel));
  // Source columns 80 to 95 land on x 10 to 25 and y 20 to 35. The three sentinel checks after the
  // loop look at the pixels just left, right and below.
  canvas.DrawImage(*image, RECT{5 * 16, 0, 6 * 16, 16}, POINT{10, 20});
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      ASSERT_EQ(surface.At(10 + x, 20 + y), StandardPalette()[StripIndex(5 * 16 + x, y)]);
  EXPECT_EQ(surface.At(9, 20), kSentinel);
  EXPECT_EQ(surface.At(26, 20), kSentinel);
  EXPECT_EQ(surface.At(10, 36), kSentinel);
}

TEST(Dib, EveryDepthAndRowOrderDecodes) {
  const std::vector<uint32_t> two = {0x000000, 0xffffff};
  std::vector<uint32_t> grey;
  // Entry i has i in all three channels, so the index that was decoded can be read off the colour.
  for (uint32_t i = 0; i < 256; ++i) grey.push_back(i * 0x010101);
  struct Case {
    const char* name;
    // What BuildDib encodes; expected gives the colour that must come back for the same x and y
    // from the top, whatever the row order in the bytes.
    DibPicture picture;
    std::function<uint32_t(int, int)> expected;  // 0x00RRGGBB
  };
  auto checker = [](int x, int y) { return static_cast<uint32_t>((x + y) % 2); };
  // The factors for x and y differ, so flipped rows or swapped axes change the result. In a 9 x 7
  // picture the largest value is 8 * 7 + 6 * 13 = 134.
  auto ramp = [](int x, int y) { return static_cast<uint32_t>((x * 7 + y * 13) % 256); };
  // Red holds x, green y and blue x ^ y, so swapped channels show: (3, 1) is 0x030102.
  auto rgb = [](int x, int y) { return static_cast<uint32_t>(x * 0x10000 + y * 0x100 + (x ^ y)); };
  // Rows are padded to four bytes: 13 pixels of 1 bit take 2 bytes plus 2 of padding, and 5 pixels
  // of 24 bits take 15 plus 1. The short palette has two entries, and the picture uses just
  // indices 0 and 1. In the 32-bit case the 0x7f in the top byte must be ignored and the pixel
  // come out opaque.
  const Case cases[] = {
      {"1 bit, odd width", {.width = 13, .height = 5, .bits = 1, .palette = two, .value = checker},
       [&](int x, int y) { return two[checker(x, y)]; }},
      {"4 bits, short palette", {.width = 3, .height = 2, .bits = 4, .palette = {0x112233, 0x445566},
       .value = checker}, [&](int x, int y) { return checker(x, y) ? 0x445566u : 0x112233u; }},
      {"8 bits", {.width = 9, .height = 7, .bits = 8, .palette = grey, .value = ramp},
       [&](int x, int y) { return grey[ramp(x, y)]; }},
      {"8 bits top-down", {.width = 9, .height = 7, .bits = 8, .topDown = true, .palette = grey, .value = ramp},
       [&](int x, int y) { return grey[ramp(x, y)]; }},
      {"24 bits, padded rows", {.width = 5, .height = 3, .bits = 24, .value = rgb}, rgb},
      {"32 bits, stray fourth byte", {.width = 4, .height = 4, .bits = 32,
       .value = [&](int x, int y) { return 0x7f000000u | rgb(x, y); }}, rgb},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes bytes = BuildDib(c.picture);
    const auto image = DecodeDib(bytes.data(), bytes.size());
    ASSERT_TRUE(image);
    // The sizes are asserted before the loop because it indexes the image by the expected ones.
    ASSERT_EQ(image->width, c.picture.width);
    ASSERT_EQ(image->height, c.picture.height);
    for (int y = 0; y < c.picture.height; ++y)
      for (int x = 0; x < c.picture.width; ++x) ASSERT_EQ(image->At(x, y), Opaque(c.expected(x, y))) << x << "," << y;
  }
}

TEST(Dib, MalformedDataFailsToDecode) {
  const DibPicture good{.width = 16, .height = 16, .bits = 4, .palette = StandardPalette(), .value = StripIndex};
  const Bytes valid = BuildDib(good);
  ASSERT_TRUE(DecodeDib(valid.data(), valid.size()));
  // Every truncation of valid data fails (and reads nothing past its end).
  for (size_t n = 0; n < valid.size(); ++n) {
    // Each truncation gets a buffer of its own, so that a memory checker can catch a read beyond n
    // bytes, which would go unseen within the full data.
    const Bytes cut(valid.begin(), valid.begin() + static_cast<ptrdiff_t>(n));
    EXPECT_FALSE(DecodeDib(cut.data(), cut.size())) << n;
  }
  // Returns a copy of the valid bytes with one little-endian field of the given width overwritten,
  // so each case differs from decodable data in that field alone.
  auto with = [&](size_t at, uint32_t value, int width) {
    Bytes b = valid;
    for (int i = 0; i < width; ++i) b[at + i] = static_cast<uint8_t>(value >> (8 * i));
    return b;
  };
  struct Case {
    const char* name;
    Bytes bytes;
  };
  // Offsets follow the header BuildDib writes: 0 size, 4 width, 8 height, 12 planes, 14 bits, 16
  // compression, 32 palette count. The valid data is 40 + 64 + 16 * 8 = 232 bytes, so a height of
  // 17 needs 8 bytes too many, and a palette of 200 entries would take 800 bytes.
  const Case cases[] = {
      {"header size 12", with(0, 12, 4)},
      {"header size past the end", with(0, 100000, 4)},
      {"zero width", with(4, 0, 4)},
      {"negative width", with(4, static_cast<uint32_t>(-16), 4)},
      {"zero height", with(8, 0, 4)},
      {"huge size", with(4, 0x7fffffff, 4)},
      {"two planes", with(12, 2, 2)},
      {"3 bits", with(14, 3, 2)},
      {"16 bits", with(14, 16, 2)},
      {"run-length compressed", with(16, 2, 4)},
      {"palette larger than 256", with(32, 1000, 4)},
      {"palette past the end", with(32, 200, 4)},
      {"height past the data", with(8, 17, 4)},
  };
  for (const Case& c : cases) EXPECT_FALSE(DecodeDib(c.bytes.data(), c.bytes.size())) << c.name;
  // A null pointer has to be refused even when the length claims there is data.
  EXPECT_FALSE(DecodeDib(nullptr, 100));
}

TEST(Icon, MaskLeavesMaskedPixelsUntouched) {
  // 16 x 16, 4 bits: a dark blue title bar over white, the right quarter
  // and one corner masked out.
  auto masked = [](int x, int y) { return x >= 12 || (x == 0 && y == 0); };
  // Palette entry 4 is 0x000080 and 15 is white, the colours expected below. Setting masked makes
  // BuildDib double the header height to 32 and append the mask.
  DibPicture picture{.width = 16, .height = 16, .bits = 4, .palette = StandardPalette(),
               .value = [](int, int y) { return y < 4 ? 4u : 15u; }, .masked = masked};
  const Bytes bytes = BuildDib(picture);
  const auto icon = DecodeIconDib(bytes.data(), bytes.size());
  ASSERT_TRUE(icon);
  ASSERT_EQ(icon->width, 16);
  // The header says 32, colour rows and mask rows together; the picture is half of that.
  ASSERT_EQ(icon->height, 16);
  Surface surface(30, 30);
  Canvas canvas(surface);
  canvas.FillRect(surface.bounds(), ToColor(kSentinel));
  canvas.DrawImage(*icon, POINT{5, 5});
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const uint32_t want = masked(x, y) ? kSentinel : (y < 4 ? 0x000080u : 0xffffffu);
      ASSERT_EQ(surface.At(5 + x, 5 + y), want) << x << "," << y;
    }

  // A 32-bit icon with alpha takes its transparency from the alpha.
  DibPicture alpha{.width = 2, .height = 1, .bits = 32,
                .value = [](int x, int) { return x == 0 ? 0xff00ff00u : 0x000000ffu; },
                .masked = [](int, int) { return false; }};
  const Bytes alphaBytes = BuildDib(alpha);
  const auto alphaIcon = DecodeIconDib(alphaBytes.data(), alphaBytes.size());
  ASSERT_TRUE(alphaIcon);
  // The mask written here is all zero, which by itself would make both pixels opaque, so the
  // transparency of the second can only come from its alpha byte.
  EXPECT_EQ(alphaIcon->At(0, 0), 0xff00ff00u);
  EXPECT_EQ(alphaIcon->At(1, 0) >> 24, 0u);
}

TEST(Icon, MalformedIconImagesFail) {
  DibPicture picture{.width = 16, .height = 16, .bits = 4, .palette = StandardPalette(),
               .value = [](int, int) { return 1u; }, .masked = [](int, int) { return false; }};
  const Bytes valid = BuildDib(picture);
  ASSERT_TRUE(DecodeIconDib(valid.data(), valid.size()));
  // The mask comes last in the data, so the longest cuts lose only mask bytes, and those must fail
  // too.
  for (size_t n = 0; n < valid.size(); ++n) EXPECT_FALSE(DecodeIconDib(valid.data(), n)) << n;
  Bytes odd = valid;
  odd[8] = 31;  // a height that is not twice the image's
  EXPECT_FALSE(DecodeIconDib(odd.data(), odd.size()));
  Bytes topDown = valid;
  // Replaces the height 32 with -32. Top-down rows are accepted for plain bitmaps but not for
  // icons.
  for (int i = 0; i < 4; ++i) topDown[8 + i] = static_cast<uint8_t>(static_cast<uint32_t>(-32) >> (8 * i));
  EXPECT_FALSE(DecodeIconDib(topDown.data(), topDown.size()));
}

TEST(Icon, GroupDirectoryPicksTheImageForTheSize) {
  const Bytes group = BuildIconGroup({{16, 16, 4, 2}, {32, 32, 4, 1}, {32, 32, 8, 3}, {48, 48, 8, 4}});
  const auto entries = ParseIconGroup(group.data(), group.size());
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 4u);
  EXPECT_EQ((*entries)[0].width, 16);
  EXPECT_EQ((*entries)[0].id, 2);
  EXPECT_EQ((*entries)[1].bitCount, 4);
  struct Case {
    int size;
    uint16_t id;
  };
  // Of the two 32-pixel images the deeper one wins, id 3 over id 1. A size between two goes up, 24
  // to 32 and 40 to 48; beyond the largest the largest is taken, and below the smallest the
  // smallest.
  for (const Case& c : {Case{16, 2}, Case{32, 3}, Case{24, 3}, Case{40, 4}, Case{64, 4}, Case{8, 2}}) {
    // ChooseIconEntry returns a position in the list, not a resource id.
    const IconEntry& e = (*entries)[ChooseIconEntry(*entries, c.size)];
    EXPECT_EQ(e.id, c.id) << c.size;
  }
  for (size_t n = 0; n < group.size(); ++n) EXPECT_FALSE(ParseIconGroup(group.data(), n)) << n;
  Bytes cursor = group;
  cursor[2] = 2;  // a cursor directory
  EXPECT_FALSE(ParseIconGroup(cursor.data(), cursor.size()));
  // A directory without images fails to parse, so a parsed one has at least one entry to choose
  // from.
  Bytes none = BuildIconGroup({});
  EXPECT_FALSE(ParseIconGroup(none.data(), none.size()));

  Image small;
  small.width = 2;
  small.height = 2;
  small.pixels = {1, 2, 3, 4};
  // Doubling turns each source pixel into a 2 x 2 block without blending: (1, 1) still comes from
  // (0, 0), and (2, 0) from (1, 0).
  const Image big = ScaleImage(small, 4, 4);
  ASSERT_EQ(big.pixels.size(), 16u);
  EXPECT_EQ(big.At(1, 1), 1u);
  EXPECT_EQ(big.At(2, 0), 2u);
  EXPECT_EQ(big.At(3, 3), 4u);
}

TEST(Icon, PngImagesKeepTheirAlpha) {
  // 3 x 2, ARGB: opaque red, half-transparent green, transparent, then a row of blue.
  const uint8_t argb[] = {255, 255, 0, 0, 128, 0, 255, 0, 0, 9, 9, 9,
                          255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
  // libpng's simplified API needs the structure zeroed and its version set before the first call.
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = 3;
  png.height = 2;
  png.format = PNG_FORMAT_ARGB;
  png_alloc_size_t size = 0;
  // With a null buffer this only works out the size; the second call writes the data. The row
  // stride of 0 means tightly packed rows, here 12 bytes each.
  ASSERT_TRUE(png_image_write_to_memory(&png, nullptr, &size, 0, argb, 0, nullptr));
  std::vector<uint8_t> bytes(size);
  ASSERT_TRUE(png_image_write_to_memory(&png, bytes.data(), &size, 0, argb, 0, nullptr));
  bytes.resize(size);

  const auto image = DecodeIconImage(bytes.data(), bytes.size());
  ASSERT_TRUE(image);
  ASSERT_EQ(image->width, 3);
  ASSERT_EQ(image->height, 2);
  EXPECT_EQ(image->At(0, 0), 0xffff0000u);
  // The green stays at 0xff beside an alpha of 0x80: colours are not premultiplied.
  EXPECT_EQ(image->At(1, 0), 0x8000ff00u);
  EXPECT_EQ(image->At(2, 0) >> 24, 0u);
  EXPECT_EQ(image->At(2, 1), 0xff0000ffu);
  // Cut anywhere before the closing 12-byte IEND chunk (after it the pixels
  // are all there, and they decode).
  for (size_t n = 0; n < bytes.size() - 12; ++n) EXPECT_FALSE(DecodeIconImage(bytes.data(), n)) << n;
  // The signature takes 8 bytes, the chunk's length and type 8 and the width 4, so offset 20 is
  // the first byte of the height.
  bytes[20] ^= 0x55;  // inside the header chunk: its checksum no longer matches
  EXPECT_FALSE(DecodeIconImage(bytes.data(), bytes.size()));
}
