/*
 * Turns a rectangle of a surface's 32-bit pixels into an RGB PNG on disk. WritePng cuts the area
 * to the surface, repacks each pixel into three bytes and hands libpng a table of row pointers
 * through Encode. The file goes out under a temporary name and takes the real one only after
 * encoding, flushing and closing have all succeeded.
 */
#include "gdi/png_writer.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "gdi/rect.h"

namespace tivvel::gdi {

namespace {

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

// Kept free of C++ objects: libpng reports errors by longjmp.
bool Encode(FILE* file, const uint8_t* const* rows, png_uint_32 width, png_uint_32 height) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // An error in any libpng call below jumps back here with a nonzero value. Both png and info are
  // set before this point and not changed later, so they are still valid to destroy.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, const_cast<png_bytepp>(rows));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePng(const Surface& surface, const RECT& area, const std::string& path) {
  const RECT r = Intersect(area, surface.bounds());
  if (IsEmpty(r)) return false;
  const int width = r.right - r.left, height = r.bottom - r.top;
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  // The pointers in rows lead into rgb, so both vectors must outlive the Encode call and rgb must
  // not be resized.
  std::vector<const uint8_t*> rows(height);
  for (int y = 0; y < height; ++y) {
    const uint32_t* src = surface.row(r.top + y) + r.left;
    uint8_t* dst = rgb.data() + static_cast<size_t>(y) * width * 3;
    rows[y] = dst;
    for (int x = 0; x < width; ++x) {
      // Red is in bits 16 to 23, so pixel 0x00123456 becomes the bytes 12, 34, 56.
      dst[x * 3] = static_cast<uint8_t>(src[x] >> 16);
      dst[x * 3 + 1] = static_cast<uint8_t>(src[x] >> 8);
      dst[x * 3 + 2] = static_cast<uint8_t>(src[x]);
    }
  }
  // Written beside the target and renamed over it, so a reader never sees
  // half a file.
  const std::string temporary = path + ".part";
  bool ok;
  {
    std::unique_ptr<FILE, FileCloser> file(std::fopen(temporary.c_str(), "wb"));
    if (!file) return false;
    ok = Encode(file.get(), rows.data(), static_cast<png_uint_32>(width), static_cast<png_uint_32>(height));
    ok = std::fflush(file.get()) == 0 && ok;
    // release() gives up ownership first, so FileCloser does not close the file a second time. The
    // call stands left of && so that it runs even when ok is already false.
    ok = std::fclose(file.release()) == 0 && ok;
  }
  if (ok) ok = std::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) std::remove(temporary.c_str());
  return ok;
}

bool WritePng(const Surface& surface, const std::string& path) {
  return WritePng(surface, surface.bounds(), path);
}

}  // namespace tivvel::gdi
