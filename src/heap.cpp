#include "heap.hpp"

// The tuning is for glibc's allocator, which the address sanitizer replaces with its own (and
// would report the filler block below, never freed by design, as a leak).
#if defined(__SANITIZE_ADDRESS__)
#define DC_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DC_OWN_ALLOCATOR 1
#endif
#endif
#if defined(__GLIBC__) && defined(__linux__) && !defined(DC_OWN_ALLOCATOR)
#define DC_TUNE_HEAP 1
#else
#define DC_TUNE_HEAP 0
#endif

#if DC_TUNE_HEAP
#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#endif

namespace dc {

#if DC_TUNE_HEAP

namespace {

constexpr uintptr_t kHugePage = uintptr_t{2} << 20;

// glibc serves requests below this from the heap; a larger request would be mapped on its
// own and could not be reused.
constexpr int kMmapThreshold = 32 << 20;  // the largest glibc accepts

// A chunk's header and alignment: the filler stops this far short of the boundary.
constexpr uintptr_t kFillerSlack = 64;

// The heap is grown in blocks of this size, which it serves itself (below kMmapThreshold).
constexpr size_t kBlock = size_t{16} << 20;
constexpr size_t kMaxBlocks = 64;
constexpr int64_t kLargestFill = int64_t{kBlock} * kMaxBlocks;  // 1 GiB
// Between two blocks taken one after the other from the top of the heap: the second's header.
constexpr uintptr_t kChunkHeader = 2 * sizeof(size_t);

}  // namespace

void prepareHeap(int64_t expectedBytes) {
    // Freed lists stay in the heap, so that their pages serve the next ones.
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    // Only 2 MiB pages wholly below the expected fill are made large, so that resident memory
    // grows by at most one large page that the run only starts to use.
    const int64_t fill = std::min(expectedBytes, kLargestFill);
    if (fill < static_cast<int64_t>(2 * kHugePage)) return;
    // Grow the heap by `fill` now, in blocks small enough for the heap to serve, and free it
    // again: the run's lists are then carved from this range, front first, and it can be
    // marked for large pages before any of it is touched. A filler block, never touched past
    // its first bytes and never freed, first moves the range's start to a large-page
    // boundary, so that large pages cover all of it.
    void* probe = std::malloc(kBlock);
    if (!probe) return;
    const uintptr_t gap =
        ((reinterpret_cast<uintptr_t>(probe) + kHugePage - 1) & ~(kHugePage - 1)) -
        reinterpret_cast<uintptr_t>(probe);
    std::free(probe);
    if (gap > kFillerSlack) {
        // Held in a volatile: the compiler may drop an allocation whose result is not used.
        void* volatile filler = std::malloc(gap - kFillerSlack);
        static_cast<void>(filler);
    }
    void* blocks[kMaxBlocks];
    size_t count = 0;
    uintptr_t start = 0;
    uintptr_t end = 0;
    for (int64_t left = fill; left > 0 && count < kMaxBlocks;
         left -= static_cast<int64_t>(kBlock)) {
        void* const block = std::malloc(kBlock);
        if (!block) break;
        const auto at = reinterpret_cast<uintptr_t>(block);
        if (count > 0 && at != end + kChunkHeader) {  // not contiguous: the heap cannot grow
            std::free(block);
            break;
        }
        if (count == 0) start = at;
        end = at + kBlock;
        blocks[count++] = block;
    }
    const uintptr_t from = (start + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t to = std::min(end, start + static_cast<uintptr_t>(fill)) & ~(kHugePage - 1);
    while (count > 0)
        std::free(blocks[--count]);
    if (to <= from) return;
    // Each block's header, written as the heap grew, put a 4 KiB page in the range, and a
    // 2 MiB page that already holds a small one is never made large: one in every eight would
    // stay small (512 faults each). Freed into the heap's top, whose own header lies before
    // `from`, the headers are garbage now: drop their pages before the range is marked.
    madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
    madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

#else

void prepareHeap(int64_t) {}

#endif

}  // namespace dc
