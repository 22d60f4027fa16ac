// LoadStringW over RT_STRING blocks: string id n lives in block (n >> 4) + 1,
// which holds 16 strings, each a WORD length and that many units (no
// terminator). A length of 0 means the string is not in that block; each
// script compiles its own blocks, so a block number may come more than once.
#include <windows.h>

#include <cstring>
#include <optional>
#include <string_view>

#include "kernel/byte_reader.h"
#include "kernel/utf.h"
#include "resources/resource_module.h"

using namespace tivvel::resources;
using tivvel::kernel::ByteReader;
using tivvel::kernel::SurrogateSafeCut;

namespace {

// The text of string id, or nullopt when the module has no such string.
std::optional<std::u16string_view> FindString(HINSTANCE instance, UINT id) {
  const ResourceIndex* index = ModuleIndex(instance);
  if (!index || id > 0xFFFF) return std::nullopt;
  for (const ResourceEntry* block : index->FindAll(RT_STRING, MAKEINTRESOURCEW((id >> 4) + 1))) {
    ByteReader reader(block->data, block->size);
    for (UINT slot = 0; slot < (id & 15); ++slot) reader.Skip(size_t(reader.Word()) * 2);
    WORD length = reader.Word();
    const auto units = reader.Bytes(size_t(length) * 2);
    if (!reader.Failed() && length > 0)
      return std::u16string_view(reinterpret_cast<const char16_t*>(units.data()), length);
  }
  return std::nullopt;
}

}  // namespace

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int count) {
  if (!buffer || count < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto text = FindString(instance, id);
  if (count == 0) {
    // The caller gets the resource's own text, which has no terminator.
    if (!text) return 0;
    const WCHAR* resourceText = text->data();
    std::memcpy(buffer, &resourceText, sizeof resourceText);
    return static_cast<int>(text->size());
  }
  if (!text) {
    buffer[0] = 0;
    SetLastError(ERROR_NOT_FOUND);
    return 0;
  }
  size_t n = SurrogateSafeCut(*text, static_cast<size_t>(count) - 1);
  text->copy(buffer, n);
  buffer[n] = 0;
  return static_cast<int>(n);
}
