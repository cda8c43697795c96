#include "base/block_pool.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/huge_pages.h"

namespace zemc {
namespace {

// Allocations are rounded to this, so every one is aligned for records.
constexpr uint64_t kAlignment = 8;

// Shared blocks start small, so a short compile (or a test) stays small;
// the second is a huge page, and they double from there up to a few.
// Blocks between the two would fault in 4 KB at a time, which costs more
// than all the huge page's zeroing. Sizes count the header, so a mapped
// block fills its huge pages exactly.
constexpr uint32_t kFirstBlock = 64 * 1024;
constexpr uint32_t kLargestBlock = 8 * 1024 * 1024;

// An allocation of more than this gets a block of its own rather than
// ending the current shared block early.
constexpr uint64_t kLargeRequest = 256 * 1024;

// Blocks of a huge page or more are mapped on their own, aligned to huge
// pages; smaller ones come from the heap.
bool IsMapped(uint64_t blockSize) { return blockSize >= kHugePageSize; }

uint64_t RoundUp(uint64_t n, uint64_t unit) {
  return (n + unit - 1) / unit * unit;
}

}  // namespace

BlockPool::~BlockPool() {
  // Only the bytes handed out were ever written: the rest of a block is
  // still zero (and often not even paged in).
  BlockHeader* block = head;
  while (block != nullptr) {
    BlockHeader* older = block->older;
    const uint32_t blockSize = block->blockSize;
    std::memset(block, 0, sizeof(BlockHeader) + block->requested);
    if (IsMapped(blockSize)) {
      UnmapZeroed(block, blockSize);
    } else {
      std::free(block);
    }
    block = older;
  }
  count = 0;
  head = nullptr;
  current_ = nullptr;
  left_ = 0;
}

BlockHeader* BlockPool::AddBlock(uint64_t room) {
  uint64_t blockSize = sizeof(BlockHeader) + room;
  if (blockSize > UINT32_MAX) return nullptr;
  // Both hand the block over already zero-filled.
  auto* block = static_cast<BlockHeader*>(
      IsMapped(blockSize) ? MapZeroed(blockSize) : std::calloc(1, blockSize));
  if (block == nullptr) return nullptr;
  block->blockSize = static_cast<uint32_t>(blockSize);
  block->magic = kBlockMagic;
  block->self = block;
  block->data = block + 1;
  if (head != nullptr) {
    head->newer = block;
    block->older = head;
  }
  head = block;
  return block;
}

void* BlockPool::Allocate(uint32_t n) {
  if (failCountdown_ != 0 && --failCountdown_ == 0) return Refuse();
  if (n > UINT32_MAX - sizeof(BlockHeader)) return Refuse();
  // Even an empty allocation takes room, so that no two share an address.
  uint64_t size = RoundUp(std::max<uint64_t>(n, 1), kAlignment);

  if (size > left_ && size > kLargeRequest) {
    BlockHeader* own = AddBlock(n);
    if (own == nullptr) return Refuse();
    own->requested = n;
    ++count;
    return own->data;
  }
  if (size > left_) {
    uint32_t blockSize = std::max(nextBlock_, kFirstBlock);
    uint32_t room = blockSize - static_cast<uint32_t>(sizeof(BlockHeader));
    BlockHeader* shared = AddBlock(room);
    if (shared == nullptr) return Refuse();
    current_ = shared;
    left_ = room;
    nextBlock_ = std::min(std::max<uint32_t>(blockSize * 2, kHugePageSize),
                          kLargestBlock);
  }
  char* data = static_cast<char*>(current_->data) + current_->requested;
  current_->requested += static_cast<uint32_t>(size);
  left_ -= static_cast<uint32_t>(size);
  ++count;
  return data;
}

char* CopyToPool(BlockPool& pool, const char* source, uint32_t n) {
  // No block can hold such a copy and its terminator; asking for it anyway
  // lets the pool refuse, and count, the request.
  if (n == UINT32_MAX) return static_cast<char*>(pool.Allocate(n));
  auto* copy = static_cast<char*>(pool.Allocate(n + 1));
  if (copy == nullptr) return nullptr;
  if (source != nullptr && n > 0) std::memcpy(copy, source, n);
  return copy;
}

}  // namespace zemc
