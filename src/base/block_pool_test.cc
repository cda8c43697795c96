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

TEST(BlockPool, ZeroBytesIsStillABlock) {
  BlockPool pool;
  void* data = pool.Allocate(0);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(pool.count, 1u);
  EXPECT_EQ(pool.head->requested, 0u);
  EXPECT_EQ(pool.head->blockSize, sizeof(BlockHeader));
}

TEST(BlockPool, ChainsBlocksNewestFirst) {
  BlockPool pool;
  const uint32_t sizes[] = {8, 100, 3};
  std::vector<void*> data;
  for (uint32_t size : sizes) data.push_back(pool.Allocate(size));
  ASSERT_EQ(pool.count, 3u);

  BlockHeader* block = pool.head;
  BlockHeader* newer = nullptr;
  for (int i = 2; i >= 0; --i) {
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->magic, kBlockMagic);
    EXPECT_EQ(block->self, block);
    EXPECT_EQ(block->requested, sizes[i]);
    EXPECT_EQ(block->blockSize, sizes[i] + sizeof(BlockHeader));
    EXPECT_EQ(block->data, data[i]);
    EXPECT_EQ(static_cast<void*>(block + 1), data[i]);
    EXPECT_EQ(block->newer, newer);
    newer = block;
    block = block->older;
  }
  EXPECT_EQ(block, nullptr);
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
  EXPECT_EQ(pool.Allocate(UINT32_MAX - sizeof(BlockHeader) + 1), nullptr);
  EXPECT_EQ(pool.count, 0u);
  EXPECT_EQ(pool.head, nullptr);
  EXPECT_EQ(pool.NewArray<uint64_t>(UINT32_MAX / 4), nullptr);
}

TEST(BlockPool, InjectedFailureHitsOnlyTheChosenAllocation) {
  BlockPool pool;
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
  EXPECT_EQ(pool.head->requested, 3 * sizeof(Record));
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
  EXPECT_EQ(pool.head->requested, c.n + 1);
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
  EXPECT_EQ(CopyToPool(pool, "abc", UINT32_MAX), nullptr);
}

}  // namespace
}  // namespace zemc
