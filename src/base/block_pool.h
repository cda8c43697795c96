// Owner of every model record and copied string of one compile.
//
// A compile makes millions of small allocations, so they are carved one
// after another out of large heap blocks; an allocation too large to share
// a block gets one of its own. Every block has a header in front, and the
// headers chain all blocks so the pool can release everything at once when
// the compiler ends. Allocations come back zero-filled: readers rely on
// records starting with every field 0 or null.
#ifndef ZEMC_BASE_BLOCK_POOL_H_
#define ZEMC_BASE_BLOCK_POOL_H_

#include <cstdint>
#include <type_traits>

namespace zemc {

constexpr uint32_t kBlockMagic = 0x1A2B3C4D;

struct BlockHeader {
  uint32_t blockSize;   // header plus data room
  uint32_t magic;       // always kBlockMagic
  BlockHeader* self;
  BlockHeader* older;   // allocated just before this one
  BlockHeader* newer;   // allocated just after this one
  uint32_t requested;   // data bytes handed out from this block so far
  void* data;           // first byte after the header
};

class BlockPool {
 public:
  BlockPool() = default;
  virtual ~BlockPool();
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;

  // Zero-filled data of n bytes, aligned for any record, or null when the
  // heap refuses.
  void* Allocate(uint32_t n);

  // A zero-filled record. Records are plain data: all-zero is their
  // "empty" state, so no constructor runs.
  template <class T>
  T* New() {
    static_assert(std::is_trivial<T>::value, "pool records are plain data");
    return static_cast<T*>(Allocate(sizeof(T)));
  }

  // An array of n zero-filled records (null pointers for pointer types).
  template <class T>
  T* NewArray(uint32_t n) {
    static_assert(std::is_trivial<T>::value, "pool records are plain data");
    if (n > UINT32_MAX / sizeof(T)) return static_cast<T*>(Refuse());
    return static_cast<T*>(Allocate(static_cast<uint32_t>(n * sizeof(T))));
  }

  // Test hook: the n-th allocation from now fails (1 = the very next one);
  // 0 turns injection off. A normal run pays one compare per allocation.
  void FailAllocationAt(uint32_t n) { failCountdown_ = n; }

  uint32_t count = 0;           // allocations handed out so far
  BlockHeader* head = nullptr;  // newest block
  // Allocations refused so far. Some readers carry on without a record they
  // could not get, so a compile asks here before it calls its model or its
  // script complete.
  uint32_t refused = 0;

 private:
  void* Refuse() {
    ++refused;
    return nullptr;
  }

  // Links a new zero-filled block with `room` data bytes in front of the
  // chain; null when the heap refuses.
  BlockHeader* AddBlock(uint64_t room);

  uint32_t failCountdown_ = 0;
  BlockHeader* current_ = nullptr;  // the block small allocations come from
  uint32_t left_ = 0;               // bytes not yet handed out in it
  uint32_t nextBlock_ = 0;          // size of the next shared block
};

// A new block of n + 1 bytes holding a copy of the n source bytes (when the
// source is given) and a terminating zero; null when the allocation fails.
char* CopyToPool(BlockPool& pool, const char* source, uint32_t n);

}  // namespace zemc

#endif  // ZEMC_BASE_BLOCK_POOL_H_
