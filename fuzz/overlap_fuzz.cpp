// libFuzzer target: differential test of the overlap check. The bytes decode into a list of
// discs that may share points (see overlap_check.hpp); findOverlap, its grid filter and its
// sweep must agree with brute force, and any pair they name must meet. Any difference aborts
// after printing the discs.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "overlap_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string complaint = dcfuzz::checkOverlapBytes(bytes);
    if (!complaint.empty()) {
        std::fprintf(stderr, "overlap_fuzz: %s", complaint.c_str());
        std::abort();
    }
    return 0;
}
