// What first touching fresh memory costs on this machine, in milliseconds
// per megabyte: page by page (4 KB), then in huge pages. On a virtual
// machine whose free memory goes back to the host, the second figure
// depends on whether the host still backs the pages; run it a few times.
//
//   fresh_memory [MB]     (64 by default)
#include <sys/mman.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace {

constexpr uint64_t kHugePage = 2 * 1024 * 1024;

// Milliseconds to touch every 4 KB page of `bytes` fresh bytes once, or a
// negative value when the memory is refused.
double TouchFresh(uint64_t bytes, bool huge) {
  const uint64_t mapped = bytes + kHugePage;
  void* memory = mmap(nullptr, mapped, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return -1;
  auto start = reinterpret_cast<uintptr_t>(memory);
  auto* aligned = reinterpret_cast<volatile char*>(
      (start + kHugePage - 1) / kHugePage * kHugePage);
#ifdef MADV_HUGEPAGE
  madvise(const_cast<char*>(aligned), bytes,
          huge ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
#endif
  const auto begin = std::chrono::steady_clock::now();
  for (uint64_t at = 0; at < bytes; at += 4096) aligned[at] = 1;
  const auto end = std::chrono::steady_clock::now();
  munmap(memory, mapped);
  return std::chrono::duration<double, std::milli>(end - begin).count();
}

}  // namespace

int main(int argc, char** argv) {
  const long mb = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 64;
  if (mb <= 0) {
    std::fprintf(stderr, "usage: fresh_memory [MB]\n");
    return 2;
  }
  const uint64_t bytes = static_cast<uint64_t>(mb) * 1024 * 1024;
  for (bool huge : {false, true}) {
    const double ms = TouchFresh(bytes, huge);
    if (ms < 0) {
      std::fprintf(stderr, "fresh_memory: %ld MB refused\n", mb);
      return 1;
    }
    std::printf("%-12s %8.2f ms for %ld MB, %.3f ms per MB\n",
                huge ? "huge pages" : "4 KB pages", ms, mb, ms / mb);
  }
  return 0;
}
