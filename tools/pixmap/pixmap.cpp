// Turns the program's text pixel maps into the bitmap and icon files its
// resource scripts include, so the images stay reviewable as text.
//
//   tivvel-pixmap bmp MAP OUT.bmp   blocks side by side, one 4-bit bitmap
//   tivvel-pixmap ico MAP OUT.ico   each block one image of a 16-colour icon
//   tivvel-pixmap png MAP OUT.png SIZE   the icon at SIZE x SIZE for the desktop:
//                                   the largest block whose size divides SIZE,
//                                   each pixel a square (nearest neighbour)
//   tivvel-pixmap svg MAP OUT.svg   the first block as squares, for any size
//
// A map holds blocks of equal-length rows separated by blank lines; lines
// starting with '#' are comments. Each character is a colour of the standard
// 16-colour palette (0-9, A-F) or 't' for transparent (icons only).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <png.h>
#include <string>
#include <vector>

namespace {

using Block = std::vector<std::string>;

constexpr uint8_t kPalette[16][3] = {
    {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0}, {0, 0, 128},   {128, 0, 128},
    {0, 128, 128},   {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},  {255, 255, 0},
    {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

bool ReadBlocks(const char* path, std::vector<Block>& blocks, std::string& error) {
  std::ifstream in(path);
  if (!in) return error = std::string("cannot read ") + path, false;
  std::string line;
  Block current;
  int lineNumber = 0;
  auto flush = [&] {
    if (!current.empty()) blocks.push_back(current);
    current.clear();
  };
  while (std::getline(in, line)) {
    ++lineNumber;
    if (!line.empty() && line[0] == '#') continue;
    if (line.empty()) {
      flush();
      continue;
    }
    for (char c : line)
      if (!std::isxdigit(static_cast<unsigned char>(c)) && c != 't')
        return error = std::string(path) + ":" + std::to_string(lineNumber) + ": bad pixel '" + c + "'", false;
    if (!current.empty() && line.size() != current[0].size())
      return error = std::string(path) + ":" + std::to_string(lineNumber) + ": row length differs", false;
    current.push_back(line);
  }
  flush();
  if (blocks.empty()) return error = std::string(path) + ": no image", false;
  return true;
}

int Pixel(char c) { return c == 't' ? 0 : std::stoi(std::string(1, c), nullptr, 16); }

void Put16(std::vector<uint8_t>& o, uint32_t v) {
  o.push_back(v & 0xFF);
  o.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& o, uint32_t v) {
  Put16(o, v & 0xFFFF);
  Put16(o, v >> 16);
}

// BITMAPINFOHEADER, the palette, then the 4-bit rows bottom-up (and for
// icons the 1-bit mask rows after them).
std::vector<uint8_t> Dib(const std::vector<std::string>& rows, bool withMask) {
  const int w = static_cast<int>(rows[0].size()), h = static_cast<int>(rows.size());
  const int colorStride = ((w * 4 + 31) / 32) * 4, maskStride = ((w + 31) / 32) * 4;
  std::vector<uint8_t> o;
  Put32(o, 40);
  Put32(o, w);
  Put32(o, withMask ? 2 * h : h);
  Put16(o, 1);
  Put16(o, 4);
  Put32(o, 0);
  Put32(o, colorStride * h + (withMask ? maskStride * h : 0));
  Put32(o, 0);
  Put32(o, 0);
  Put32(o, 16);
  Put32(o, 0);
  for (auto& c : kPalette) {
    o.push_back(c[2]);
    o.push_back(c[1]);
    o.push_back(c[0]);
    o.push_back(0);
  }
  for (int y = h - 1; y >= 0; --y) {
    std::vector<uint8_t> row(colorStride, 0);
    for (int x = 0; x < w; ++x) row[x / 2] |= static_cast<uint8_t>(Pixel(rows[y][x]) << (x % 2 ? 0 : 4));
    o.insert(o.end(), row.begin(), row.end());
  }
  if (withMask) {
    for (int y = h - 1; y >= 0; --y) {
      std::vector<uint8_t> row(maskStride, 0);
      for (int x = 0; x < w; ++x)
        if (rows[y][x] == 't') row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      o.insert(o.end(), row.begin(), row.end());
    }
  }
  return o;
}

bool Write(const char* path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// One RGBA image: SIZE x SIZE, from the largest square block that divides it.
bool WritePng(const std::vector<Block>& blocks, int size, const char* path, std::string& error) {
  const Block* chosen = nullptr;
  for (const Block& b : blocks)
    if (b.size() == b[0].size() && size % static_cast<int>(b.size()) == 0 && (!chosen || b.size() > chosen->size()))
      chosen = &b;
  if (!chosen) return error = "no square block divides " + std::to_string(size), false;
  const int scale = size / static_cast<int>(chosen->size());
  std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      char c = (*chosen)[y / scale][x / scale];
      uint8_t* p = &rgba[(static_cast<size_t>(y) * size + x) * 4];
      for (int i = 0; i < 3; ++i) p[i] = c == 't' ? 0 : kPalette[Pixel(c)][i];
      p[3] = c == 't' ? 0 : 255;
    }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&image, path, 0, rgba.data(), 0, nullptr))
    return error = std::string("cannot write ") + path + ": " + image.message, false;
  return true;
}

// Each run of one colour in a row is one rectangle of a 1-unit-high row.
std::vector<uint8_t> Svg(const Block& b) {
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + std::to_string(b[0].size()) + " " +
                    std::to_string(b.size()) + "\" shape-rendering=\"crispEdges\">\n";
  for (size_t y = 0; y < b.size(); ++y)
    for (size_t x = 0; x < b[y].size();) {
      size_t end = x;
      while (end < b[y].size() && b[y][end] == b[y][x]) ++end;
      if (b[y][x] != 't') {
        const uint8_t* c = kPalette[Pixel(b[y][x])];
        char fill[8];
        std::snprintf(fill, sizeof fill, "#%02x%02x%02x", c[0], c[1], c[2]);
        out += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
               std::to_string(end - x) + "\" height=\"1\" fill=\"" + fill + "\"/>\n";
      }
      x = end;
    }
  out += "</svg>\n";
  return {out.begin(), out.end()};
}

}  // namespace

int main(int argc, char** argv) {
  const std::string kind = argc > 1 ? argv[1] : "";
  const bool sized = kind == "png";
  int size = 0;
  if (sized && argc == 5) size = std::atoi(argv[4]);
  if (argc != (sized ? 5 : 4) || (kind != "bmp" && kind != "ico" && kind != "svg" && !sized) ||
      (sized && (size < 1 || size > 1024))) {
    std::cerr << "usage: tivvel-pixmap bmp|ico|svg MAP OUT, or tivvel-pixmap png MAP OUT SIZE (1-1024)\n";
    return 2;
  }
  std::vector<Block> blocks;
  std::string error;
  if (!ReadBlocks(argv[2], blocks, error)) {
    std::cerr << "tivvel-pixmap: " << error << "\n";
    return 1;
  }
  if (sized) {
    if (WritePng(blocks, size, argv[3], error)) return 0;
    std::cerr << "tivvel-pixmap: " << error << "\n";
    return 1;
  }
  std::vector<uint8_t> file;
  if (kind == "svg") {
    file = Svg(blocks[0]);
  } else if (kind == "bmp") {
    std::vector<std::string> strip(blocks[0].size());
    for (const Block& b : blocks) {
      if (b.size() != strip.size()) {
        std::cerr << "tivvel-pixmap: blocks of a strip must have the same height\n";
        return 1;
      }
      for (size_t y = 0; y < b.size(); ++y) strip[y] += b[y];
    }
    std::vector<uint8_t> dib = Dib(strip, false);
    Put16(file, 0x4D42);
    Put32(file, static_cast<uint32_t>(14 + dib.size()));
    Put32(file, 0);
    Put32(file, 14 + 40 + 64);
    file.insert(file.end(), dib.begin(), dib.end());
  } else {
    Put16(file, 0);
    Put16(file, 1);
    Put16(file, static_cast<uint32_t>(blocks.size()));
    std::vector<std::vector<uint8_t>> images;
    for (const Block& b : blocks) images.push_back(Dib(b, true));
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(blocks.size());
    for (size_t i = 0; i < blocks.size(); ++i) {
      file.push_back(static_cast<uint8_t>(blocks[i][0].size() & 0xFF));
      file.push_back(static_cast<uint8_t>(blocks[i].size() & 0xFF));
      file.push_back(16);
      file.push_back(0);
      Put16(file, 1);
      Put16(file, 4);
      Put32(file, static_cast<uint32_t>(images[i].size()));
      Put32(file, offset);
      offset += static_cast<uint32_t>(images[i].size());
    }
    for (auto& img : images) file.insert(file.end(), img.begin(), img.end());
  }
  if (!Write(argv[3], file)) {
    std::cerr << "tivvel-pixmap: cannot write " << argv[3] << "\n";
    return 1;
  }
  return 0;
}
