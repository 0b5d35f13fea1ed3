// Ordering events: orderedEvents builds both events of every disc and sorts them. Items are
// discs.
#include <algorithm>

#include "bench_support.hpp"
#include "events.hpp"

namespace {

using dc::bench::benchInput;

void BM_OrderedEvents(benchmark::State& state) {
    const dc::bench::BenchInput& b = benchInput(state.range(0));
    const std::vector<dc::Disc>& discs = b.input.discs;
    std::vector<dc::DiscEvent> events = dc::orderedEvents(discs);
    // Every disc must appear once as Open at cx - r and once as Close at cx + r + 1, in order.
    std::vector<dc::DiscEvent> expected;
    for (size_t j = 0; j < discs.size(); ++j)
        dc::appendDiscEvents(expected, discs[j], static_cast<int32_t>(j));
    std::sort(expected.begin(), expected.end(), dc::eventBefore);
    if (!dc::bench::check(state, events == expected, "orderedEvents is not the sorted events"))
        return;
    for (auto _ : state) {
        events = dc::orderedEvents(discs);
        benchmark::DoNotOptimize(events.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(discs.size()));
}
BENCHMARK(BM_OrderedEvents)->Apply(dc::bench::sizes)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return dc::bench::runBenchmarks(argc, argv);
}
