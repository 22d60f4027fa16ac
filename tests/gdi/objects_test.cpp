// The drawing objects behind handles, through the public API.
#include <gtest/gtest.h>

#include "gdi/look.h"
#include "gdi/objects.h"

using namespace tivvel::gdi;

namespace {

// Fills the screen before drawing, so a pixel that still holds it was not painted.
constexpr uint32_t kSentinel = 0x123456;

// The order of the members matters: canvas is built on surface, and dc on canvas. The destructor
// releases dc while both still exist.
struct Screen {
  Surface surface{20, 20};
  Canvas canvas{surface, {4, 4}, {4, 4, 14, 14}};  // a 10 x 10 client area at (4, 4)
  HDC dc = CreateWindowDC(canvas);
  // Fills through a temporary canvas over the whole surface, because the member canvas reaches
  // only its client area and would leave the border unfilled.
  Screen() { Canvas(surface).FillRect(surface.bounds(), ToColor(kSentinel)); }
  ~Screen() { ReleaseWindowDC(dc); }
};

}  // namespace

TEST(Objects, StockObjectsAreTheirKindAndPermanent) {
  // An empty color stands for a brush that exists but paints nothing, as opposed to an index
  // without an object.
  struct Case {
    int index;
    std::optional<COLORREF> color;
  };
  for (const Case& c : {Case{WHITE_BRUSH, RGB(255, 255, 255)}, Case{LTGRAY_BRUSH, RGB(192, 192, 192)},
                        Case{GRAY_BRUSH, RGB(128, 128, 128)}, Case{DKGRAY_BRUSH, RGB(64, 64, 64)},
                        Case{BLACK_BRUSH, RGB(0, 0, 0)}, Case{NULL_BRUSH, std::nullopt}}) {
    HGDIOBJ brush = GetStockObject(c.index);
    ASSERT_NE(brush, nullptr) << c.index;
    EXPECT_EQ(GetStockObject(c.index), brush);
    EXPECT_EQ(BrushColor(static_cast<HBRUSH>(brush)), c.color);
    EXPECT_TRUE(DeleteObject(brush));  // allowed, and does nothing
    EXPECT_EQ(BrushColor(static_cast<HBRUSH>(brush)), c.color);
  }
  EXPECT_NE(GetStockObject(BLACK_PEN), nullptr);
  // The cast compiles for any handle, so the kind has to be checked at run time.
  EXPECT_FALSE(BrushColor(static_cast<HBRUSH>(GetStockObject(BLACK_PEN))));  // a pen is no brush
  const Font* system = FontOf(GetStockObject(SYSTEM_FONT));
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(system->pixelSize(), 11);
  // Asking twice for a font's handle gives the same one, and FontOf leads back to the same object.
  EXPECT_EQ(FontHandle(*system), FontHandle(*system));
  EXPECT_EQ(FontOf(FontHandle(*system)), system);
  EXPECT_EQ(GetStockObject(-1), nullptr);
  // In the Win32 numbering NULL_PEN is 8 and OEM_FIXED_FONT is 10; no object has index 9.
  EXPECT_EQ(GetStockObject(9), nullptr);
  EXPECT_EQ(GetStockObject(1000), nullptr);
}

TEST(Objects, FillRectPaintsThroughTheDeviceContextWithinItsClip) {
  Screen s;
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  // Moved by the origin this is {-1, 6, 7, 54}, and the clip cuts it to {4, 6, 7, 14}. The checks
  // look at two corners inside and at the pixels just beyond the right, left and bottom edges.
  const RECT r{-5, 2, 3, 50};
  EXPECT_NE(FillRect(s.dc, &r, red), 0);
  EXPECT_EQ(s.surface.At(4, 6), 0xff0000u);   // local (0, 2)
  EXPECT_EQ(s.surface.At(6, 13), 0xff0000u);  // local (2, 9), the clip's last row
  EXPECT_EQ(s.surface.At(7, 6), kSentinel);
  EXPECT_EQ(s.surface.At(3, 6), kSentinel);
  EXPECT_EQ(s.surface.At(4, 14), kSentinel);

  // A system colour index + 1 is a brush too.
  const RECT all{0, 0, 10, 10};
  // The 1 is added because colour index 0 would otherwise be the same as a null handle.
  EXPECT_NE(FillRect(s.dc, &all, reinterpret_cast<HBRUSH>(COLOR_HIGHLIGHT + 1)), 0);
  EXPECT_EQ(s.surface.At(9, 9), ToPixel(GetSysColor(COLOR_HIGHLIGHT)));
  // The hollow brush succeeds and paints nothing.
  EXPECT_NE(FillRect(s.dc, &all, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))), 0);
  EXPECT_EQ(s.surface.At(9, 9), ToPixel(GetSysColor(COLOR_HIGHLIGHT)));

  EXPECT_TRUE(DeleteObject(red));
  EXPECT_FALSE(DeleteObject(red));
  // Filling with a stale handle has to fail without painting; the last check of the test confirms
  // that the pixel kept its colour.
  EXPECT_EQ(FillRect(s.dc, &all, red), 0);  // a deleted brush
  EXPECT_EQ(FillRect(s.dc, nullptr, GetSysColorBrush(COLOR_WINDOW)), 0);
  EXPECT_EQ(s.surface.At(9, 9), ToPixel(GetSysColor(COLOR_HIGHLIGHT)));
}

TEST(Objects, UnknownAndWrongKindHandlesAreRejected) {
  Screen s;
  const RECT all{0, 0, 10, 10};
  HBRUSH white = GetSysColorBrush(COLOR_WINDOW);
  const auto bogus = [](uintptr_t v) { return reinterpret_cast<HDC>(v); };
  EXPECT_EQ(FillRect(nullptr, &all, white), 0);
  // Handles have to be looked up rather than followed as pointers, since this value points to no
  // object.
  EXPECT_EQ(FillRect(bogus(0xdead0), &all, white), 0);
  EXPECT_EQ(FillRect(reinterpret_cast<HDC>(white), &all, white), 0);  // a brush is no DC
  EXPECT_EQ(FillRect(s.dc, &all, reinterpret_cast<HBRUSH>(s.dc)), 0);  // a DC is no brush
  // Small values are read as a system colour index + 1, but no system colour has the index 999.
  EXPECT_EQ(FillRect(s.dc, &all, reinterpret_cast<HBRUSH>(uintptr_t{1000})), 0);
  // Confirms that none of the refused calls above painted anything.
  EXPECT_EQ(s.surface.At(5, 5), kSentinel);
  EXPECT_FALSE(DeleteObject(nullptr));
  // Window DCs end through ReleaseWindowDC. This call must leave the DC alive, as Screen still
  // releases it at the end.
  EXPECT_FALSE(DeleteObject(s.dc));
  EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(uintptr_t{0x12345678})));
  EXPECT_FALSE(DestroyIcon(nullptr));
  EXPECT_FALSE(DestroyIcon(reinterpret_cast<HICON>(white)));

  Image image;
  image.width = image.height = 1;
  image.pixels = {kOpaque};
  HBITMAP bitmap = CreateBitmapObject(image);
  HICON icon = CreateIconObject(image);
  EXPECT_NE(BitmapOf(bitmap), nullptr);
  // Bitmaps and icons are both made from an Image, yet each lookup accepts only its own kind.
  EXPECT_EQ(BitmapOf(reinterpret_cast<HBITMAP>(icon)), nullptr);
  EXPECT_EQ(IconOf(reinterpret_cast<HICON>(bitmap)), nullptr);
  EXPECT_FALSE(DeleteObject(icon));  // icons go with DestroyIcon
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_EQ(IconOf(icon), nullptr);
  EXPECT_TRUE(DeleteObject(bitmap));
  EXPECT_EQ(BitmapOf(bitmap), nullptr);

  HDC dc = CreateWindowDC(s.canvas);
  EXPECT_NE(CanvasOf(dc), nullptr);
  EXPECT_TRUE(ReleaseWindowDC(dc));
  EXPECT_FALSE(ReleaseWindowDC(dc));
  EXPECT_EQ(CanvasOf(dc), nullptr);
  EXPECT_EQ(FillRect(dc, &all, white), 0);
  // A new DC must not get the number of a released one, or an old handle would quietly draw on the
  // wrong canvas.
  EXPECT_NE(CreateWindowDC(s.canvas), dc);  // handles are not reused
}

TEST(Objects, SystemColoursAreTheLook) {
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), look::kWindow);
  EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), look::kSelection);
  EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHTTEXT), look::kSelectionText);
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), look::kButtonFace);
  // The flag bit has to be dropped before the range check, or the index would count as unknown and
  // give 0.
  EXPECT_EQ(GetSysColor(COLOR_WINDOW | 0x40000000), look::kWindow);  // the device's flagged index
  // An unknown index gives 0, which is also black, so the colour alone can't reveal the mistake.
  // GetSysColorBrush returns null instead.
  EXPECT_EQ(GetSysColor(-1), 0u);
  EXPECT_EQ(GetSysColor(500), 0u);
  HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), face);
  EXPECT_EQ(BrushColor(face), look::kButtonFace);
  // Like stock objects, system brushes accept deletion and live on.
  EXPECT_TRUE(DeleteObject(face));
  EXPECT_EQ(BrushColor(face), look::kButtonFace);
  EXPECT_EQ(GetSysColorBrush(500), nullptr);
}
