// Ordering events: makeEventQueue builds both events of every disc (in centre order, as the
// sweep does) and sorts them. Items are discs.
#include <algorithm>
#include <limits>
#include <tuple>

#include "active_set.hpp"
#include "bench_support.hpp"
#include "events.hpp"
#include "radix_sort.hpp"

namespace {

using dc::bench::benchInput;

void BM_MakeEventQueue(benchmark::State& state) {
    const dc::bench::BenchInput& b = benchInput(state.range(0));
    const dc::ActiveDiscSet set = dc::makeActiveDiscSet(b.input.discs);
    const std::vector<dc::ActiveDisc>& discs = set.discs;
    // Every disc must appear once as Open at cx - r and once as Close at cx + r + 1, in order.
    std::vector<dc::DiscEvent> expected;
    for (size_t j = 0; j < discs.size(); ++j) {
        const auto id = static_cast<int32_t>(j);
        expected.push_back({int64_t{discs[j].cx} - discs[j].r, dc::EventKind::Open, id});
        expected.push_back({int64_t{discs[j].cx} + discs[j].r + 1, dc::EventKind::Close, id});
    }
    std::sort(expected.begin(), expected.end(), [](const dc::DiscEvent& x, const dc::DiscEvent& y) {
        return std::tie(x.sweepX, x.kind, x.id) < std::tie(y.sweepX, y.kind, y.id);
    });
    dc::EventQueue q = dc::makeEventQueue(discs);
    std::vector<dc::DiscEvent> drained;
    dc::EventCursor cursor;
    dc::DiscEvent e;
    while (dc::nextDueEvent(q, cursor, std::numeric_limits<int64_t>::max() / 4, e))
        drained.push_back(e);
    if (!dc::bench::check(state, drained == expected, "makeEventQueue is not the sorted events"))
        return;
    dc::SortScratch scratch;
    for (auto _ : state) {
        q = dc::makeEventQueue(discs, &scratch);
        benchmark::DoNotOptimize(q.opens.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(discs.size()));
}
BENCHMARK(BM_MakeEventQueue)->Apply(dc::bench::sizes)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return dc::bench::runBenchmarks(argc, argv);
}
