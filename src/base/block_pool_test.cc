/*
 * Checks the pool from outside: zero-filled, aligned pieces that never overlap, a well-formed
 * chain of blocks, and refusals after which the pool still works. Layout tests let Chain validate
 * the headers, then ask Inside which block holds a piece. Each test builds its own pool and frees
 * nothing itself, since the pool's destructor releases the blocks; pointers taken from a pool die
 * with it.
 */
#include "base/block_pool.h"

#include <cstring>
#include <vector>

#include "gtest/gtest.h"

namespace zemc {
namespace {

bool AllZero(const void* data, size_t n) {
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

TEST(BlockPool, FreshPoolIsEmpty) {
  BlockPool pool;
  EXPECT_EQ(pool.count, 0u);
  EXPECT_EQ(pool.head, nullptr);
}

// Walks the chain from the head and checks every header; returns the
// blocks newest first.
std::vector<BlockHeader*> Chain(const BlockPool& pool) {
  std::vector<BlockHeader*> blocks;
  // The head is the newest block, so its newer link must be null; each older block must point back
  // to the one just visited.
  BlockHeader* newer = nullptr;
  for (BlockHeader* block = pool.head; block != nullptr; block = block->older) {
    EXPECT_EQ(block->magic, kBlockMagic);
    EXPECT_EQ(block->self, block);
    EXPECT_EQ(block->data, static_cast<void*>(block + 1));
    EXPECT_EQ(block->newer, newer);
    EXPECT_LE(block->requested + sizeof(BlockHeader), block->blockSize);
    newer = block;
    blocks.push_back(block);
  }
  return blocks;
}

// Measures against the bytes handed out so far, not the block's full size, so a piece reaching
// into room still counted as free is not inside.
bool Inside(const BlockHeader* block, const void* data, size_t n) {
  auto* begin = static_cast<const char*>(block->data);
  auto* p = static_cast<const char*>(data);
  return p >= begin && p + n <= begin + block->requested;
}

TEST(BlockPool, ZeroBytesIsStillAnAllocation) {
  BlockPool pool;
  void* first = pool.Allocate(0);
  void* second = pool.Allocate(0);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(pool.count, 2u);
}

// Many small records of mixed sizes, as a compile makes them: each is
// zero, aligned, lies inside a block of the chain, and none overlaps
// another (a pattern written into each survives all later allocations).
TEST(BlockPool, SmallAllocationsShareBlocksWithoutOverlap) {
  BlockPool pool;
  struct Piece {
    unsigned char* data;
    uint32_t size;
  };
  std::vector<Piece> pieces;
  const uint32_t sizes[] = {1, 7, 8, 24, 100, 3, 160, 4000};
  for (uint32_t i = 0; i < 20000; ++i) {
    uint32_t size = sizes[i % 8];
    auto* data = static_cast<unsigned char*>(pool.Allocate(size));
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(AllZero(data, size)) << i;
    ASSERT_EQ(reinterpret_cast<uintptr_t>(data) % alignof(void*), 0u);
    // The pattern runs from 1 to 251 and is never zero, so a later piece overlapping this one
    // fails its own zero check.
    std::memset(data, static_cast<int>(i % 251) + 1, size);
    pieces.push_back({data, size});
  }
  EXPECT_EQ(pool.count, 20000u);
  for (size_t i = 0; i < pieces.size(); ++i) {
    for (uint32_t b = 0; b < pieces[i].size; ++b) {
      ASSERT_EQ(pieces[i].data[b], i % 251 + 1) << i;
    }
  }
  std::vector<BlockHeader*> blocks = Chain(pool);
  EXPECT_GT(blocks.size(), 1u);
  // Rounded up to 8 bytes, the eight sizes take 4320 bytes, so 2500 rounds need about 10.8 MB:
  // blocks of 64 KB, 2 MB, 4 MB and 8 MB hold them.
  EXPECT_LT(blocks.size(), 40u) << "blocks are shared";
  for (size_t i = 0; i < pieces.size(); i += 97) {
    bool found = false;
    for (BlockHeader* block : blocks) {
      found = found || Inside(block, pieces[i].data, pieces[i].size);
    }
    EXPECT_TRUE(found) << i;
  }
}

// A large allocation gets a block of its own; the shared block goes on
// serving the small ones after it.
TEST(BlockPool, LargeAllocationHasItsOwnBlock) {
  BlockPool pool;
  // Opens the 64 KB shared block first. The 3 MB request then gets its own block at the head,
  // while the pool keeps carving small pieces from the older one.
  void* small = pool.Allocate(16);
  const uint32_t large = 3u << 20;
  void* big = pool.Allocate(large);
  void* after = pool.Allocate(16);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(pool.count, 3u);
  std::vector<BlockHeader*> blocks = Chain(pool);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0]->data, big);
  EXPECT_EQ(blocks[0]->requested, large);
  EXPECT_EQ(blocks[0]->blockSize, large + sizeof(BlockHeader));
  EXPECT_TRUE(Inside(blocks[1], small, 16));
  EXPECT_TRUE(Inside(blocks[1], after, 16));
}

TEST(BlockPool, BlocksAreZeroFilledAndAligned) {
  BlockPool pool;
  for (uint32_t size : {1u, 7u, 64u, 4096u, 1u << 20}) {
    char* data = static_cast<char*>(pool.Allocate(size));
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(AllZero(data, size)) << size;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(data) % alignof(void*), 0u);
    std::memset(data, 0xA5, size);  // the next block must not see this
  }
}

TEST(BlockPool, SizeThatCannotFitIsRefused) {
  BlockPool pool;
  EXPECT_EQ(pool.Allocate(UINT32_MAX), nullptr);
  // The smallest size that no longer fits in 32 bits together with the header; it is refused
  // before a block is made, so the head stays null.
  EXPECT_EQ(pool.Allocate(UINT32_MAX - sizeof(BlockHeader) + 1), nullptr);
  EXPECT_EQ(pool.count, 0u);
  EXPECT_EQ(pool.head, nullptr);
  EXPECT_EQ(pool.NewArray<uint64_t>(UINT32_MAX / 4), nullptr);
}

TEST(BlockPool, InjectedFailureHitsOnlyTheChosenAllocation) {
  BlockPool pool;
  // The countdown drops to 1, then to 0, where the call is refused before any block is touched; 0
  // also means off, so the third call succeeds.
  pool.FailAllocationAt(2);
  EXPECT_NE(pool.Allocate(4), nullptr);
  BlockHeader* before = pool.head;
  EXPECT_EQ(pool.Allocate(4), nullptr);
  EXPECT_EQ(pool.count, 1u);
  EXPECT_EQ(pool.head, before);
  EXPECT_NE(pool.Allocate(4), nullptr);
  EXPECT_EQ(pool.count, 2u);
}

TEST(BlockPool, RecordsStartEmpty) {
  struct Record {
    int a;
    char* b;
    Record* next;
  };
  BlockPool pool;
  Record* records = pool.NewArray<Record>(3);
  ASSERT_NE(records, nullptr);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(records[i].a, 0);
    EXPECT_EQ(records[i].b, nullptr);
    EXPECT_EQ(records[i].next, nullptr);
  }
}

struct CopyCase {
  const char* source;
  uint32_t n;
  const char* expected;  // n + 1 bytes
};

class CopyToPoolTest : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopyToPoolTest, CopiesAndTerminates) {
  BlockPool pool;
  const CopyCase& c = GetParam();
  char* copy = CopyToPool(pool, c.source, c.n);
  ASSERT_NE(copy, nullptr);
  // memcmp also compares bytes after an embedded zero. The terminator at index n comes from the
  // pool's zero fill; CopyToPool does not write it.
  EXPECT_EQ(std::memcmp(copy, c.expected, c.n + 1), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Pool, CopyToPoolTest,
    ::testing::Values(CopyCase{nullptr, 5, "\0\0\0\0\0"},
                      CopyCase{"abc", 0, ""},
                      CopyCase{"abcdef", 3, "abc"},  // stops after n bytes
                      CopyCase{"a\0b", 3, "a\0b"}));  // embedded zero kept

TEST(CopyToPool, FailedAllocationGivesNull) {
  BlockPool pool;
  pool.FailAllocationAt(1);
  EXPECT_EQ(CopyToPool(pool, "abc", 3), nullptr);
  // The injected failure is already used up. Here n + 1 would wrap to 0, so CopyToPool passes n on
  // unchanged and the pool refuses it.
  EXPECT_EQ(CopyToPool(pool, "abc", UINT32_MAX), nullptr);
}

}  // namespace
}  // namespace zemc
