// Builds .res bytes by hand for the tests of damaged resource files: entries
// in the standard layout, and raw words for whatever is to be damaged.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

class ResBuilder {
 public:
  ResBuilder& Word(WORD value) { return Raw(&value, 2); }
  ResBuilder& Dword(DWORD value) { return Raw(&value, 4); }
  ResBuilder& Text(std::u16string_view text, bool terminate = true) {
    for (char16_t unit : text) Word(unit);
    return terminate ? Word(0) : *this;
  }
  ResBuilder& Align() {
    while (bytes_.size() % 4) bytes_.push_back(std::byte{0});
    return *this;
  }
  ResBuilder& Raw(const void* data, size_t size) {
    auto* p = static_cast<const std::byte*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
    return *this;
  }
  ResBuilder& Bytes(const std::vector<std::byte>& more) { return Raw(more.data(), more.size()); }

  // A whole entry with an ordinal type and name.
  ResBuilder& Entry(WORD type, WORD name, const std::vector<std::byte>& data) {
    Dword(static_cast<DWORD>(data.size())).Dword(32);
    Word(0xFFFF).Word(type).Word(0xFFFF).Word(name);
    Dword(0).Word(0x30).Word(0x409).Dword(0).Dword(0);
    return Bytes(data).Align();
  }
  // The empty entry every .res file starts with.
  ResBuilder& EmptyEntry() { return Entry(0, 0, {}); }

  const std::vector<std::byte>& bytes() const { return bytes_; }
  std::vector<std::byte> Truncated(size_t size) const {
    return {bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(size)};
  }

 private:
  std::vector<std::byte> bytes_;
};

// The bytes of something made with a ResBuilder, as resource data.
inline std::vector<std::byte> Data(const ResBuilder& builder) { return builder.bytes(); }
