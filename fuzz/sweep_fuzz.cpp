// libFuzzer target: differential test of the sweep. The bytes decode into a small valid input
// (see sweep_check.hpp); countAll must agree with brute force over all discs, and the reader
// must read the input's text back unchanged. Any difference aborts after printing the input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sweep_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string complaint = dcfuzz::checkSweepBytes(bytes);
    if (!complaint.empty()) {
        std::fprintf(stderr, "sweep_fuzz: %s", complaint.c_str());
        std::abort();
    }
    return 0;
}
