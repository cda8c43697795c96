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
  if (failCountdown_ != 0 && --failCountdown_ == 0) return nullptr;
  if (n > UINT32_MAX - sizeof(BlockHeader)) return nullptr;
  uint32_t blockSize = static_cast<uint32_t>(n + sizeof(BlockHeader));
  // calloc hands the block over already zero-filled.
  auto* block = static_cast<BlockHeader*>(std::calloc(1, blockSize));
  if (block == nullptr) return nullptr;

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
  if (n == UINT32_MAX) return nullptr;
  auto* copy = static_cast<char*>(pool.Allocate(n + 1));
  if (copy == nullptr) return nullptr;
  if (source != nullptr && n > 0) std::memcpy(copy, source, n);
  return copy;
}

}  // namespace zemc
