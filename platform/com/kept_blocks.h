// Freed blocks of one size that each thread keeps for its next objects of
// that size: for objects made and dropped by the hundred thousand (a list
// rebuild makes two strings and one task object per task), where malloc's
// own per-size caches are too small or its frees too slow.
//
// KeptBlocks<Bytes>::Take gives a block of Bytes bytes (null when memory is
// out) and Give takes one back, on any thread. A thread keeps up to kKept
// blocks of each size and gives them all back to malloc when it ends; under
// AddressSanitizer every block goes back at once, so a use after free is
// still found.
#pragma once
#include <cstddef>
#include <cstdlib>

namespace com {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TIVVEL_BLOCKS_UNKEPT
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(TIVVEL_BLOCKS_UNKEPT)
inline constexpr bool kKeepBlocks = false;
#else
inline constexpr bool kKeepBlocks = true;
#endif

template <size_t Bytes>
class KeptBlocks {
 public:
  static constexpr int kKept = 32;

  static void* Take() {
    if (kept.count > 0) return kept.blocks[--kept.count];
    return std::malloc(Bytes);
  }

  static void Give(void* block) {
    if (kKeepBlocks && kept.keeping && kept.count < kKept) {
      thread_local Owner owner;   // made once a thread keeps a block
      if (kept.keeping) {
        kept.blocks[kept.count++] = block;
        return;
      }
    }
    std::free(block);
  }

 private:
  struct Kept {
    void* blocks[kKept];
    int count;
    bool keeping = true;
  };
  // Gives the kept blocks back when the thread ends; later frees go to malloc.
  struct Owner {
    ~Owner() {
      kept.keeping = false;
      while (kept.count > 0) std::free(kept.blocks[--kept.count]);
    }
  };
  static thread_local inline Kept kept{};   // trivially destroyed: usable until the thread's very end
};

}  // namespace com
