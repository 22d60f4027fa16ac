// A name or id in resource data: an ordinal (0xFFFF, id) or a zero-terminated
// UTF-16 string, read through the kernel's bounded reader.
#pragma once
#include <windows.h>

#include <string>

#include "kernel/byte_reader.h"

namespace tivvel::resources {

struct NameOrOrdinal {
  std::u16string name;   // used when ordinal is 0
  WORD ordinal = 0;

  bool operator==(const NameOrOrdinal&) const = default;
};

// 0xFFFF followed by an ordinal, or a zero-terminated string (0x0000 alone
// is the empty string: "none"). Past the end: empty, and reader failed.
inline NameOrOrdinal ReadNameOrOrdinal(kernel::ByteReader& reader) {
  NameOrOrdinal result;
  WORD first = reader.Word();
  if (first == 0xFFFF) result.ordinal = reader.Word();
  else if (first != 0) result.name = static_cast<char16_t>(first) + reader.String();
  return result;
}

}  // namespace tivvel::resources
