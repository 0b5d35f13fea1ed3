// prepareHeap's large pages: the lists that a run carves from the prepared range are backed by
// 2 MiB pages throughout. Where a 2 MiB page of the range already held a small page when it
// was marked, it stays small (512 faults, and as many translations, where one would do).
#include "heap.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The heap is tuned for glibc on Linux, not under the address sanitizer's allocator.
#if defined(__SANITIZE_ADDRESS__)
#define DC_TEST_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DC_TEST_OWN_ALLOCATOR 1
#endif
#endif

#if defined(__GLIBC__) && defined(__linux__) && !defined(DC_TEST_OWN_ALLOCATOR)

constexpr size_t kMiB = size_t{1} << 20;

// The system's setting for large pages ("always", "madvise" or "never"), empty if unknown.
std::string largePageSetting() {
    std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string line;
    std::getline(in, line);
    const size_t open = line.find('['), close = line.find(']');
    if (open == std::string::npos || close == std::string::npos || close < open) return {};
    return line.substr(open + 1, close - open - 1);
}

// The KiB of the heap that 2 MiB pages back (the heap may be listed as several mappings,
// one for the part marked for large pages), -1 if it is not listed.
int64_t heapLargePagesKiB() {
    std::ifstream in("/proc/self/smaps");
    std::string line;
    bool inHeap = false;
    int64_t total = -1;
    while (std::getline(in, line)) {
        // A mapping's first line starts with its address range, "start-end perms ...".
        const bool header = line.find('-') < line.find(' ');
        if (header) {
            inHeap = line.find("[heap]") != std::string::npos;
        } else if (inHeap && line.rfind("AnonHugePages:", 0) == 0) {
            std::istringstream fields(line.substr(14));
            int64_t kib = 0;
            fields >> kib;
            total = std::max<int64_t>(total, 0) + kib;
        }
    }
    return total;
}

TEST(Heap, ListsCarvedFromThePreparedRangeLieInLargePagesThroughout) {
    const std::string setting = largePageSetting();
    if (setting != "always" && setting != "madvise")
        GTEST_SKIP() << "large pages are not offered here (setting '" << setting << "')";
    // 96 MiB prepared, grown in several blocks; 72 MiB of lists below the size that the heap
    // maps on its own, as a large run's are, each touched page by page.
    dc::prepareHeap(static_cast<int64_t>(96 * kMiB));
    constexpr size_t kLists = 6, kListBytes = 12 * kMiB;
    std::vector<std::unique_ptr<char[]>> lists;
    for (size_t i = 0; i < kLists; ++i) {
        lists.emplace_back(new char[kListBytes]);
        volatile char* const bytes = lists.back().get();
        for (size_t at = 0; at < kListBytes; at += 4096)
            bytes[at] = 1;
    }
    const int64_t large = heapLargePagesKiB();
    if (large <= 0) GTEST_SKIP() << "the system served no large pages to the heap";
    // All but the 2 MiB pages at the two ends of the lists' span.
    EXPECT_GE(large, static_cast<int64_t>((kLists * kListBytes - 4 * kMiB) / 1024));
}

#else

TEST(Heap, ListsCarvedFromThePreparedRangeLieInLargePagesThroughout) {
    GTEST_SKIP() << "the heap is tuned for glibc's allocator on Linux only";
}

#endif

}  // namespace
