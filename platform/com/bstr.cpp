// BSTR: [32-bit byte length][units...][terminator], the pointer at the units.
#include <cstdlib>
#include <cstring>
#include <limits>
#include "objbase.h"

namespace {

constexpr size_t kPrefix = sizeof(uint32_t);

uint32_t* PrefixOf(BSTR text) { return reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(text) - kPrefix); }

// Short strings come and go by the hundred thousand (a list rebuild reads two
// per task), in lengths that vary too much for malloc's own per-size caches.
// Their blocks are made in a few sizes and each thread keeps some freed ones
// of every size for its next strings. Under AddressSanitizer every block goes
// back to malloc, so a use after free is still found.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TIVVEL_BSTR_UNKEPT
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(TIVVEL_BSTR_UNKEPT)
constexpr size_t kClasses = 0;
#else
constexpr size_t kClasses = 4;
#endif
constexpr size_t kClassBytes = 64;   // class c holds blocks of (c + 1) * 64 bytes
constexpr int kKept = 32;            // freed blocks a thread keeps per class

size_t BlockBytes(size_t bytes) {
  size_t total = kPrefix + bytes + sizeof(WCHAR);
  return total <= kClasses * kClassBytes ? (total + kClassBytes - 1) / kClassBytes * kClassBytes : total;
}

struct KeptBlocks {
  void* blocks[kClasses ? kClasses : 1][kKept];
  int count[kClasses ? kClasses : 1];
};
thread_local KeptBlocks kept;   // trivially destroyed: usable until the thread's very end
thread_local bool keeping = true;

// Gives the kept blocks back when the thread ends; later frees go to malloc.
struct KeptBlocksOwner {
  ~KeptBlocksOwner() {
    keeping = false;
    for (size_t c = 0; c < kClasses; ++c)
      while (kept.count[c] > 0) std::free(kept.blocks[c][--kept.count[c]]);
  }
};

// The class of a block of BlockBytes' size; kClasses for a block of its own size.
size_t ClassOf(size_t blockBytes) {
  return blockBytes <= kClasses * kClassBytes ? blockBytes / kClassBytes - 1 : kClasses;
}

void* TakeBlock(size_t blockBytes) {
  size_t c = ClassOf(blockBytes);
  if (c < kClasses && kept.count[c] > 0) return kept.blocks[c][--kept.count[c]];
  return std::malloc(blockBytes);
}

void GiveBlock(void* block, size_t blockBytes) {
  size_t c = ClassOf(blockBytes);
  if (c < kClasses && keeping && kept.count[c] < kKept) {
    thread_local KeptBlocksOwner owner;   // made once a thread keeps a block
    if (keeping) {
      kept.blocks[c][kept.count[c]++] = block;
      return;
    }
  }
  std::free(block);
}

}  // namespace

BSTR SysAllocStringLen(LPCWSTR text, UINT length) {
  // The byte length must fit the 32-bit prefix.
  if (length > (std::numeric_limits<uint32_t>::max() - kPrefix - sizeof(WCHAR)) / sizeof(WCHAR)) return nullptr;
  size_t bytes = size_t{length} * sizeof(WCHAR);
  auto* block = static_cast<char*>(TakeBlock(BlockBytes(bytes)));
  if (!block) return nullptr;
  auto byteLength = static_cast<uint32_t>(bytes);
  std::memcpy(block, &byteLength, kPrefix);
  BSTR result = reinterpret_cast<BSTR>(block + kPrefix);
  if (text)
    std::memcpy(result, text, bytes);
  else
    std::memset(result, 0, bytes);
  result[length] = 0;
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
