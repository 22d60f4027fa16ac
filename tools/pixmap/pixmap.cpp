// Turns the program's text pixel maps into the bitmap and icon files its
// resource scripts include, so the images stay reviewable as text.
//
//   tivvel-pixmap bmp MAP OUT.bmp   blocks side by side, one 4-bit bitmap
//   tivvel-pixmap ico MAP OUT.ico   each block one image of a 16-colour icon
//
// A map holds blocks of equal-length rows separated by blank lines; lines
// starting with '#' are comments. Each character is a colour of the standard
// 16-colour palette (0-9, A-F) or 't' for transparent (icons only).
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || (std::string(argv[1]) != "bmp" && std::string(argv[1]) != "ico")) {
    std::cerr << "usage: tivvel-pixmap bmp|ico MAP OUT\n";
    return 2;
  }
  std::vector<Block> blocks;
  std::string error;
  if (!ReadBlocks(argv[2], blocks, error)) {
    std::cerr << "tivvel-pixmap: " << error << "\n";
    return 1;
  }
  std::vector<uint8_t> file;
  if (std::string(argv[1]) == "bmp") {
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
