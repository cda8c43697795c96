#include "base/huge_pages.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "gtest/gtest.h"

namespace zemc {
namespace {

bool Aligned(const void* memory) {
  return reinterpret_cast<uintptr_t>(memory) % kHugePageSize == 0;
}

// Both ends of each buffer are written: the whole size must be there,
// whatever was rounded or cut off to align it.
TEST(HugePages, HeapBuffersOfEverySize) {
  for (uint64_t size :
       {uint64_t{1}, uint64_t{5000}, kHugePageSize, 3 * kHugePageSize + 17}) {
    auto* memory = static_cast<char*>(AllocateHugeAligned(size));
    ASSERT_NE(memory, nullptr) << size;
    EXPECT_TRUE(size < kHugePageSize || Aligned(memory)) << size;
    memory[0] = 'a';
    memory[size - 1] = 'z';
    std::free(memory);
  }
}

TEST(HugePages, MappedMemoryIsZeroAlignedAndWritable) {
  const uint64_t size = 2 * kHugePageSize + 100;
  auto* memory = static_cast<unsigned char*>(MapZeroed(size));
  ASSERT_NE(memory, nullptr);
  EXPECT_TRUE(Aligned(memory));
  for (uint64_t i = 0; i < size; i += 4096) ASSERT_EQ(memory[i], 0) << i;
  EXPECT_EQ(memory[size - 1], 0);
  std::memset(memory, 0xA5, size);
  UnmapZeroed(memory, size);
  // A second mapping is fresh again, wherever it lands.
  memory = static_cast<unsigned char*>(MapZeroed(size));
  ASSERT_NE(memory, nullptr);
  EXPECT_EQ(memory[0], 0);
  EXPECT_EQ(memory[size - 1], 0);
  UnmapZeroed(memory, size);
}

TEST(HugePages, ZeroedTablesOfEverySize) {
  for (uint64_t size : {uint64_t{1}, uint64_t{4096}, kHugePageSize / 4,
                        kHugePageSize + 8}) {
    auto* memory = static_cast<unsigned char*>(AllocateZeroed(size));
    ASSERT_NE(memory, nullptr) << size;
    EXPECT_EQ(memory[0], 0) << size;
    EXPECT_EQ(memory[size - 1], 0) << size;
    memory[0] = 'a';
    memory[size - 1] = 'z';
    FreeZeroed(memory, size);
  }
}

}  // namespace
}  // namespace zemc
