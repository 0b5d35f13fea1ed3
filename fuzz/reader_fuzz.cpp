// libFuzzer target: arbitrary bytes as the content of file.in, through the reader, the sweep
// and the report (see reader_check.hpp for what is checked). Any complaint aborts after
// printing it with the input, so that libFuzzer saves the input as a crash. At start it
// names the kernels it checks against the portable one and those this processor cannot run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "reader_check.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string runs, skipped;
    for (const dc::detail::KernelInfo& k : dc::detail::kernels()) {
        const std::string why = dc::detail::whyNotHere(k.kernel);
        if (why.empty())
            runs += std::string(" ") + k.name;
        else
            skipped += " (" + why + ")";
    }
    std::fprintf(stderr, "reader_fuzz: kernels checked:%s; skipped, not on this processor:%s\n",
                 runs.c_str(), skipped.empty() ? " none" : skipped.c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string complaint = dcfuzz::checkReaderBytes(bytes);
    if (!complaint.empty()) {
        std::fprintf(stderr, "reader_fuzz: %s\ninput: \"%s\"\n", complaint.c_str(),
                     dcfuzz::escapeBytes(bytes).c_str());
        std::abort();
    }
    return 0;
}
