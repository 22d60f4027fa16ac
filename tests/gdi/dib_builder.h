// Builds DIB and icon resource bytes in memory, the way resource
// compilers lay them out, so decoders can be tested on exact data.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

namespace gdi_test {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xffff);
  Put16(b, v >> 16);
}

// 0x00RRGGBB colours of the standard 16-colour palette.
inline const std::vector<uint32_t>& StandardPalette() {
  static const std::vector<uint32_t> palette = {
      0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xc0c0c0,
      0x808080, 0xff0000, 0x00ff00, 0xffff00, 0x0000ff, 0xff00ff, 0x00ffff, 0xffffff};
  return palette;
}

struct DibPicture {
  int width = 0;
  int height = 0;  // of the picture, always positive here
  int bits = 4;
  bool topDown = false;
  std::vector<uint32_t> palette{};  // for 1, 4, 8 bits
  // The palette index (<= 8 bits) or 0xAARRGGBB value (24, 32 bits) at x, y
  // (y counted from the top).
  std::function<uint32_t(int x, int y)> value{};
  // Icons: double height in the header, then the AND mask (1 = transparent).
  std::function<bool(int x, int y)> masked{};
};

inline Bytes BuildDib(const DibPicture& s) {
  Bytes b;
  const bool icon = static_cast<bool>(s.masked);
  const int32_t headerHeight = icon ? s.height * 2 : (s.topDown ? -s.height : s.height);
  Put32(b, 40);
  Put32(b, static_cast<uint32_t>(s.width));
  Put32(b, static_cast<uint32_t>(headerHeight));
  Put16(b, 1);
  Put16(b, static_cast<uint32_t>(s.bits));
  Put32(b, 0);  // BI_RGB
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, s.bits <= 8 ? static_cast<uint32_t>(s.palette.size()) : 0);
  Put32(b, 0);
  for (uint32_t c : s.palette) {
    b.push_back(static_cast<uint8_t>(c));
    b.push_back(static_cast<uint8_t>(c >> 8));
    b.push_back(static_cast<uint8_t>(c >> 16));
    b.push_back(0);
  }
  const size_t stride = (static_cast<size_t>(s.width) * s.bits + 31) / 32 * 4;
  for (int row = 0; row < s.height; ++row) {
    const int y = s.topDown ? row : s.height - 1 - row;
    Bytes line(stride, 0);
    for (int x = 0; x < s.width; ++x) {
      const uint32_t v = s.value(x, y);
      if (s.bits <= 8) {
        const int perByte = 8 / s.bits;
        line[x / perByte] |= static_cast<uint8_t>(v << (8 - s.bits * (x % perByte + 1)));
      } else {
        const int n = s.bits / 8;
        for (int k = 0; k < n; ++k) line[x * n + k] = static_cast<uint8_t>(v >> (8 * k));
      }
    }
    b.insert(b.end(), line.begin(), line.end());
  }
  if (icon) {
    const size_t maskStride = (static_cast<size_t>(s.width) + 31) / 32 * 4;
    for (int row = 0; row < s.height; ++row) {
      const int y = s.height - 1 - row;
      Bytes line(maskStride, 0);
      for (int x = 0; x < s.width; ++x)
        if (s.masked(x, y)) line[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      b.insert(b.end(), line.begin(), line.end());
    }
  }
  return b;
}

struct GroupEntry {
  int width, height, bits;
  uint16_t id;
};

inline Bytes BuildIconGroup(const std::vector<GroupEntry>& entries) {
  Bytes b;
  Put16(b, 0);
  Put16(b, 1);
  Put16(b, static_cast<uint32_t>(entries.size()));
  for (const GroupEntry& e : entries) {
    b.push_back(static_cast<uint8_t>(e.width));
    b.push_back(static_cast<uint8_t>(e.height));
    b.push_back(static_cast<uint8_t>(e.bits == 4 ? 16 : 0));
    b.push_back(0);
    Put16(b, 1);
    Put16(b, static_cast<uint32_t>(e.bits));
    Put32(b, 0);
    Put16(b, e.id);
  }
  return b;
}

}  // namespace gdi_test
