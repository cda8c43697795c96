#include "base/block_pool.h"

#include <cstdlib>
#include <cstring>

namespace zemc {

BlockPool::~BlockPool() {
  BlockHeader* block = head;
  while (block != nullptr) {
    BlockHeader* older = block->older;
    std::memset(block, 0, block->blockSize);
    std::free(block);
    block = older;
  }
  count = 0;
  head = nullptr;
}

void* BlockPool::Allocate(uint32_t n) {
  if (failCountdown_ != 0 && --failCountdown_ == 0) return Refuse();
  if (n > UINT32_MAX - sizeof(BlockHeader)) return Refuse();
  uint32_t blockSize = static_cast<uint32_t>(n + sizeof(BlockHeader));
  // calloc hands the block over already zero-filled.
  auto* block = static_cast<BlockHeader*>(std::calloc(1, blockSize));
  if (block == nullptr) return Refuse();

  block->blockSize = blockSize;
  block->magic = kBlockMagic;
  block->self = block;
  block->requested = n;
  block->data = block + 1;
  if (head != nullptr) {
    head->newer = block;
    block->older = head;
  }
  head = block;
  ++count;
  return block->data;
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
