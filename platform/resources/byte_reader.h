// A bounded little-endian cursor over resource bytes, for the parsers of the
// .res file and of the templates in it. A read past the end, or a string
// without its terminator, yields 0 / empty and marks the reader failed; the
// failure sticks, so a parser may read a whole record and check once.
#pragma once
#include <windows.h>

#include <bit>
#include <cstddef>
#include <cstring>
#include <string>

namespace tivvel::resources {

static_assert(std::endian::native == std::endian::little, "resource data is little-endian");

// A name or id in resource data: an ordinal (0xFFFF, id) or a string.
struct NameOrOrdinal {
  std::u16string name;   // used when ordinal is 0
  WORD ordinal = 0;

  bool operator==(const NameOrOrdinal&) const = default;
};

class ByteReader {
 public:
  ByteReader(const void* data, size_t size) : data_(static_cast<const std::byte*>(data)), size_(size) {}

  bool Failed() const { return failed_; }
  size_t Offset() const { return offset_; }
  const std::byte* Here() const { return data_ + offset_; }
  size_t Remaining() const { return size_ - offset_; }

  bool Skip(size_t bytes) {
    if (failed_ || bytes > Remaining()) return Fail();
    offset_ += bytes;
    return true;
  }

  // Aligns to a multiple of alignment counted from the start of the data.
  bool Align(size_t alignment) { return Skip((alignment - offset_ % alignment) % alignment); }

  WORD Word() { return Read<WORD>(); }
  DWORD Dword() { return Read<DWORD>(); }
  short Short() { return static_cast<short>(Read<WORD>()); }

  // A zero-terminated UTF-16 string.
  std::u16string String() {
    std::u16string text;
    for (;;) {
      WORD unit = Word();
      if (failed_) return {};
      if (unit == 0) return text;
      text += static_cast<char16_t>(unit);
    }
  }

  // 0xFFFF followed by an ordinal, or a zero-terminated string (0x0000 alone
  // is the empty string: "none").
  NameOrOrdinal Name() {
    NameOrOrdinal result;
    WORD first = Word();
    if (first == 0xFFFF) result.ordinal = Word();
    else if (first != 0) result.name = static_cast<char16_t>(first) + String();
    return result;
  }

 private:
  bool Fail() {
    failed_ = true;
    return false;
  }

  template <class T>
  T Read() {
    T value{};
    if (failed_ || sizeof(T) > Remaining()) {
      Fail();
      return value;
    }
    std::memcpy(&value, data_ + offset_, sizeof(T));
    offset_ += sizeof(T);
    return value;
  }

  const std::byte* data_;
  size_t size_;
  size_t offset_ = 0;
  bool failed_ = false;
};

}  // namespace tivvel::resources
