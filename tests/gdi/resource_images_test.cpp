// LoadBitmapW and LoadIconW over resources linked into the test (images.rc)
// and over damaged resource modules.
#include <gtest/gtest.h>

#include "dib_builder.h"
#include "gdi/objects.h"
#include "gdi/resource_images.h"
#include "resources/res_builder.h"
#include "resources/resource_module.h"

using namespace tivvel::gdi;
using namespace gdi_test;

namespace {

// The picture that the strip in images.rc has to contain. For example, (100, 2) is image 6, inner
// column 4, so index 8, which is 0x808080.
uint32_t StripColour(int x, int y) {
  const int image = x / 16, inner = x % 16;
  return StandardPalette()[inner < 8 ? (image + y) % 16 : 15 - image];
}

// The window icon's picture at a size: 0 for a masked pixel.
uint32_t IconPixel(int size, int x, int y) {
  // The right eighth is masked and the top quarter is dark blue: at size 32 that is columns 28 to
  // 31 and rows 0 to 7, at size 16 columns 14 and 15 and rows 0 to 3.
  if (x >= size - size / 8) return 0;
  return kOpaque | (y < size / 4 ? 0x000080u : 0xffffffu);
}

// The DIB builder produces uint8_t, while the resource entries below are put together from
// std::byte.
std::vector<std::byte> AsBytes(const gdi_test::Bytes& b) {
  std::vector<std::byte> out(b.size());
  for (size_t i = 0; i < b.size(); ++i) out[i] = std::byte{b[i]};
  return out;
}

// The Win32 resource type numbers RT_ICON, RT_BITMAP and RT_GROUP_ICON.
constexpr WORD kIcon = 3, kBitmap = 2, kGroupIcon = 14;

}  // namespace

TEST(ResourceImages, LoadBitmapDecodesTheStrip) {
  const LPCWSTR names[] = {MAKEINTRESOURCEW(108), u"STRIP", u"strip"};  // strings match with case ignored
  for (LPCWSTR name : names) {
    HBITMAP bitmap = LoadBitmapW(GetModuleHandleW(nullptr), name);
    ASSERT_NE(bitmap, nullptr);
    // The image belongs to the bitmap object, so it is read before DeleteObject.
    const Image* image = BitmapOf(bitmap);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->width, 128);
    ASSERT_EQ(image->height, 16);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 128; ++x) ASSERT_EQ(image->At(x, y), kOpaque | StripColour(x, y)) << x << "," << y;
    EXPECT_TRUE(DeleteObject(bitmap));
  }
  EXPECT_EQ(LoadBitmapW(nullptr, MAKEINTRESOURCEW(999)), nullptr);
  EXPECT_EQ(LoadBitmapW(nullptr, MAKEINTRESOURCEW(101)), nullptr);  // an icon, not a bitmap
  // An unknown module has to fail, not fall back to the program's own resources, where 108 exists.
  EXPECT_EQ(LoadBitmapW(reinterpret_cast<HINSTANCE>(uintptr_t{0x4440}), MAKEINTRESOURCEW(108)), nullptr);
}

TEST(ResourceImages, LoadIconPicksTheImageForTheSize) {
  HICON icon = LoadIconW(nullptr, MAKEINTRESOURCEW(101));
  ASSERT_NE(icon, nullptr);
  struct Case {
    int size;
    int source;  // the image of the group it comes from
  };
  // The group is expected to supply 16 and 32. Size 24 is shrunk from the 32-pixel image and 64 is
  // enlarged from it.
  for (const Case& c : {Case{32, 32}, Case{16, 16}, Case{24, 32}, Case{64, 32}}) {
    SCOPED_TRACE(c.size);
    HICON sized = c.size == 32 ? icon : LoadIconOfSize(nullptr, MAKEINTRESOURCEW(101), c.size);
    const Image* image = IconOf(sized);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->width, c.size);
    ASSERT_EQ(image->height, c.size);
    // Resized images are checked only at two corners below, since their other pixels depend on how
    // the scaling rounds.
    if (c.size == c.source) {
      for (int y = 0; y < c.size; ++y)
        for (int x = 0; x < c.size; ++x) ASSERT_EQ(image->At(x, y), IconPixel(c.size, x, y)) << x << "," << y;
    }
    EXPECT_EQ(image->At(c.size - 1, 0), 0u);                // masked
    EXPECT_EQ(image->At(0, c.size - 1), kOpaque | 0xffffffu);  // the white client area
    // For size 32 sized is icon itself, which is still needed and is destroyed once after the
    // loop.
    if (sized != icon) {
      EXPECT_TRUE(DestroyIcon(sized));
    }
  }
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_FALSE(DestroyIcon(icon));
  EXPECT_EQ(LoadIconW(nullptr, MAKEINTRESOURCEW(108)), nullptr);  // a bitmap, not an icon
  EXPECT_EQ(LoadIconW(nullptr, MAKEINTRESOURCEW(5)), nullptr);
  EXPECT_EQ(LoadIconOfSize(nullptr, MAKEINTRESOURCEW(101), 0), nullptr);
}

TEST(ResourceImages, DamagedResourcesFailToLoad) {
  DibPicture picture{.width = 16, .height = 16, .bits = 4, .palette = StandardPalette(),
               .value = [](int, int) { return 2u; }, .masked = [](int, int) { return false; }};
  const auto iconImage = AsBytes(BuildDib(picture));
  // Without a mask BuildDib writes a plain bitmap with the single height, so the icon bytes have
  // to be built before this line.
  picture.masked = nullptr;
  const auto bitmap = AsBytes(BuildDib(picture));
  const auto group = AsBytes(BuildIconGroup({{16, 16, 4, 7}}));
  // Takes its argument by value, so the full iconImage and bitmap remain for the sound entries.
  const auto cut = [](std::vector<std::byte> b, size_t n) {
    b.resize(n);
    return b;
  };
  ResBuilder res;
  // A 32-bit .res file begins with an empty entry.
  res.EmptyEntry()
      .Entry(kGroupIcon, 1, group)  // its image 7 is missing
      .Entry(kGroupIcon, 2, cut(AsBytes(BuildIconGroup({{16, 16, 4, 8}})), 10))  // a truncated directory
      .Entry(kGroupIcon, 3, AsBytes(BuildIconGroup({{16, 16, 4, 9}})))
      .Entry(kIcon, 9, cut(iconImage, iconImage.size() - 1))  // the mask is a byte short
      .Entry(kGroupIcon, 4, AsBytes(BuildIconGroup({{16, 16, 4, 10}})))
      .Entry(kIcon, 10, iconImage)
      .Entry(kBitmap, 1, cut(bitmap, bitmap.size() - 1))
      .Entry(kBitmap, 2, bitmap);
  HINSTANCE module = tivvel::resources::AddResourceModule(res.bytes());
  // Each group fails at a different step: 1 names an image that is not there, 2 has 10 of its 6 +
  // 14 directory bytes, and 3 finds an image with an incomplete mask.
  for (WORD id : {1, 2, 3}) EXPECT_EQ(LoadIconW(module, MAKEINTRESOURCEW(id)), nullptr) << id;
  EXPECT_EQ(LoadBitmapW(module, MAKEINTRESOURCEW(1)), nullptr);
  // The sound ones beside them load.
  HICON icon = LoadIconW(module, MAKEINTRESOURCEW(4));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(IconOf(icon)->width, 32);  // the 16 x 16 image, resized
  // The last pixel of the enlarged icon comes from the last one of the source, palette entry 2,
  // which is 0x008000.
  EXPECT_EQ(IconOf(icon)->At(31, 31), kOpaque | 0x008000u);
  HBITMAP good = LoadBitmapW(module, MAKEINTRESOURCEW(2));
  ASSERT_NE(good, nullptr);
  EXPECT_EQ(BitmapOf(good)->At(0, 0), kOpaque | 0x008000u);
}
