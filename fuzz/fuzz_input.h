// Turning a fuzzer's bytes into the inputs of the code under test.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

// The bytes as UTF-16 units, two bytes each (little-endian, an odd last byte
// dropped): any unit, lone surrogates and zeros included.
inline std::u16string Units(const uint8_t* data, size_t size) {
  std::u16string text(size / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
  return text;
}

// The text cut at each zero unit into terminated strings; always at least
// `count` of them (missing ones are empty).
inline std::vector<std::u16string> Strings(const std::u16string& text, size_t count) {
  std::vector<std::u16string> pieces(1);
  for (char16_t unit : text) {
    if (unit == 0) pieces.emplace_back();
    else pieces.back() += unit;
  }
  if (pieces.size() < count) pieces.resize(count);
  return pieces;
}

}  // namespace fuzz
