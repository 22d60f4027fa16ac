// BSTR: [32-bit byte length][units...][terminator], the pointer at the units.
#include <cstdlib>
#include <cstring>
#include <limits>
#include "com/bstr.h"
#include "com/kept_blocks.h"
#include "objbase.h"

namespace {

constexpr size_t kPrefix = sizeof(uint32_t);

uint32_t* PrefixOf(BSTR text) { return reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(text) - kPrefix); }

// Short strings come and go by the hundred thousand (a list rebuild reads two
// per task), in lengths that vary too much for malloc's own per-size caches:
// their blocks are made in four sizes, each kept by the threads for their
// next strings (not under AddressSanitizer: every block its exact size).
constexpr size_t kClassBytes = 64;   // class c holds blocks of (c + 1) * 64 bytes
constexpr size_t kClasses = com::kKeepBlocks ? 4 : 0;

size_t BlockBytes(size_t bytes) {
  size_t total = kPrefix + bytes + sizeof(WCHAR);
  return total <= kClasses * kClassBytes ? (total + kClassBytes - 1) / kClassBytes * kClassBytes : total;
}

void* TakeBlock(size_t blockBytes) {
  switch (blockBytes) {
    case 64: return com::KeptBlocks<64>::Take();
    case 128: return com::KeptBlocks<128>::Take();
    case 192: return com::KeptBlocks<192>::Take();
    case 256: return com::KeptBlocks<256>::Take();
    default: return std::malloc(blockBytes);
  }
}

void GiveBlock(void* block, size_t blockBytes) {
  switch (blockBytes) {
    case 64: return com::KeptBlocks<64>::Give(block);
    case 128: return com::KeptBlocks<128>::Give(block);
    case 192: return com::KeptBlocks<192>::Give(block);
    case 256: return com::KeptBlocks<256>::Give(block);
    default: std::free(block);
  }
}

}  // namespace

BSTR com::AllocStringToFill(UINT length) {
  // The byte length must fit the 32-bit prefix.
  if (length > (std::numeric_limits<uint32_t>::max() - kPrefix - sizeof(WCHAR)) / sizeof(WCHAR)) return nullptr;
  size_t bytes = size_t{length} * sizeof(WCHAR);
  auto* block = static_cast<char*>(TakeBlock(BlockBytes(bytes)));
  if (!block) return nullptr;
  auto byteLength = static_cast<uint32_t>(bytes);
  std::memcpy(block, &byteLength, kPrefix);
  BSTR result = reinterpret_cast<BSTR>(block + kPrefix);
  result[length] = 0;
  return result;
}

BSTR SysAllocStringLen(LPCWSTR text, UINT length) {
  BSTR result = com::AllocStringToFill(length);
  if (!result) return nullptr;
  if (text)
    std::memcpy(result, text, size_t{length} * sizeof(WCHAR));
  else
    std::memset(result, 0, size_t{length} * sizeof(WCHAR));
  return result;
}

BSTR SysAllocString(LPCWSTR text) {
  if (!text) return nullptr;
  UINT length = 0;
  while (text[length]) ++length;
  return SysAllocStringLen(text, length);
}

void SysFreeString(BSTR text) {
  if (!text) return;
  uint32_t bytes;
  std::memcpy(&bytes, PrefixOf(text), kPrefix);
  GiveBlock(PrefixOf(text), BlockBytes(bytes));
}

UINT SysStringLen(BSTR text) {
  if (!text) return 0;
  uint32_t bytes;
  std::memcpy(&bytes, PrefixOf(text), kPrefix);
  return bytes / sizeof(WCHAR);
}
