// Writing the report: writeReport of an input's real counts to /dev/null, so the figure is the
// formatting and the write calls without a disk behind them. Items are discs.
#include <fcntl.h>
#include <unistd.h>

#include "bench_support.hpp"
#include "report.hpp"
#include "sweep.hpp"

namespace {

using dc::bench::benchInput;

// The counts as the report's lines should show them.
std::string plainReport(const dc::HitCounts& counts) {
    std::string s;
    for (const int32_t c : counts)
        s += std::to_string(c) + "\n";
    return s;
}

void BM_WriteReport(benchmark::State& state) {
    dc::Input input = benchInput(state.range(0)).input;
    const dc::HitCounts counts = dc::countAll(input);
    if (!dc::bench::check(state, dc::formatReport(counts) == plainReport(counts),
                          "formatReport does not give one decimal line per count"))
        return;
    const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (!dc::bench::check(state, fd >= 0, "cannot open /dev/null")) return;
    for (auto _ : state)
        benchmark::DoNotOptimize(dc::writeReport(fd, counts));
    ::close(fd);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(counts.size()));
}
BENCHMARK(BM_WriteReport)->Apply(dc::bench::sizes)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return dc::bench::runBenchmarks(argc, argv);
}
