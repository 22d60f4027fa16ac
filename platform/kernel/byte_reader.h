// A bounded little-endian cursor over bytes in memory: the .res file and the
// templates in it, icon directories, DIBs. Every read is checked against the
// end: a read past it (or a string without its terminator) yields 0 / empty
// and marks the reader failed. The failure sticks and later reads yield 0
// too, so a parser may read a whole record and check once. The reader owns
// nothing: it is a view, valid while the bytes are.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace tivvel::kernel {

class ByteReader {
 public:
  // A null data reads as no bytes.
  ByteReader(const void* data, size_t size)
      : bytes_(static_cast<const uint8_t*>(data), data ? size : 0) {}
  explicit ByteReader(std::span<const std::byte> bytes) : ByteReader(bytes.data(), bytes.size()) {}

  bool Failed() const { return failed_; }
  size_t Size() const { return bytes_.size(); }
  size_t Offset() const { return offset_; }
  size_t Remaining() const { return bytes_.size() - offset_; }

  bool Skip(size_t count) {
    if (failed_ || count > Remaining()) return Fail();
    offset_ += count;
    return true;
  }

  // Moves to an offset counted from the start; one past the end fails.
  bool Seek(size_t offset) {
    if (failed_ || offset > bytes_.size()) return Fail();
    offset_ = offset;
    return true;
  }

  // Aligns to a multiple of alignment counted from the start.
  bool Align(size_t alignment) { return Skip((alignment - offset_ % alignment) % alignment); }

  // The next count bytes; empty when fewer remain.
  std::span<const uint8_t> Bytes(size_t count) {
    if (!Skip(count)) return {};
    return bytes_.subspan(offset_ - count, count);
  }

  uint8_t Byte() { return static_cast<uint8_t>(Unsigned(1)); }
  uint16_t Word() { return static_cast<uint16_t>(Unsigned(2)); }
  uint32_t Dword() { return static_cast<uint32_t>(Unsigned(4)); }
  int16_t Short() { return static_cast<int16_t>(Word()); }
  int32_t Long() { return static_cast<int32_t>(Dword()); }

  // A zero-terminated UTF-16 string, without its terminator.
  std::u16string String() {
    std::u16string text;
    for (;;) {
      const uint16_t unit = Word();
      if (failed_) return {};
      if (unit == 0) return text;
      text += static_cast<char16_t>(unit);
    }
  }

 private:
  bool Fail() {
    failed_ = true;
    return false;
  }

  uint32_t Unsigned(size_t width) {
    uint32_t value = 0;
    const auto bytes = Bytes(width);
    for (size_t i = bytes.size(); i-- > 0;) value = value << 8 | bytes[i];
    return value;
  }

  std::span<const uint8_t> bytes_;
  size_t offset_ = 0;
  bool failed_ = false;
};

}  // namespace tivvel::kernel
