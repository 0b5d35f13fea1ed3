#include "heap.hpp"

#if defined(__GLIBC__) && defined(__linux__)
#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#endif

namespace dc {

#if defined(__GLIBC__) && defined(__linux__)

namespace {

constexpr uintptr_t kHugePage = uintptr_t{2} << 20;

// How much of the heap the run fills for an input of `bytes`, at the least: the points and
// their sort buffer alone take about as many bytes as their text, and the discs more. Only
// 2 MiB pages wholly below this are made large, so that resident memory does not grow by a
// large page the run only starts to use.
constexpr int64_t surelyFilled(int64_t bytes) {
    return bytes;
}

// glibc serves requests below this from the heap; a larger request would be mapped on its
// own and could not be reused.
constexpr int kMmapThreshold = 32 << 20;  // the largest glibc accepts

// A chunk's header and alignment: the filler stops this far short of the boundary.
constexpr uintptr_t kFillerSlack = 64;

}  // namespace

void prepareHeap(int64_t inputBytes) {
    // Freed lists stay in the heap, so that their pages serve the next ones.
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    const int64_t fill = std::min<int64_t>(surelyFilled(inputBytes), kMmapThreshold - kHugePage);
    if (fill < static_cast<int64_t>(2 * kHugePage)) return;
    // Grow the heap by `fill` now and free it again: the run's lists are then carved from
    // this range, front first, and it can be marked for large pages before any is touched.
    // A filler block, never touched past its first bytes and never freed, moves the range's
    // start to a large-page boundary, so that large pages cover all of it.
    void* block = std::malloc(static_cast<size_t>(fill));
    if (!block) return;
    auto start = reinterpret_cast<uintptr_t>(block);
    const uintptr_t gap = ((start + kHugePage - 1) & ~(kHugePage - 1)) - start;
    if (gap > kFillerSlack) {
        std::free(block);
        [[maybe_unused]] void* const filler = std::malloc(gap - kFillerSlack);
        block = std::malloc(static_cast<size_t>(fill));
        if (!block) return;
        start = reinterpret_cast<uintptr_t>(block);
    }
    const uintptr_t from = (start + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t to = (start + static_cast<uintptr_t>(fill)) & ~(kHugePage - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    std::free(block);
}

#else

void prepareHeap(int64_t) {}

#endif

}  // namespace dc
