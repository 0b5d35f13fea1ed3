// The sweep's stages: sorting the points into sweep order (sortPoints) and counting over
// sorted points with the active set and the event queue (countHits), or over unsorted points
// by slabs (countBySlabs), items being points; and all of it together (countAll), items
// being input integers as in run.py's ns per integer.
#include <algorithm>
#include <string>

#include "bench_support.hpp"
#include "events.hpp"
#include "slabs.hpp"
#include "strategy.hpp"
#include "sweep.hpp"

namespace {

using dc::bench::benchInput;

bool pointBefore(const dc::Point& a, const dc::Point& b) {
    return a.x != b.x ? a.x < b.x : a.y < b.y;
}

// The brute force's counts for an input whose points are in any order.
dc::HitCounts bruteForceOf(const dc::Input& input) {
    std::vector<dc::Point> sorted = input.points;
    std::sort(sorted.begin(), sorted.end(), pointBefore);
    return dc::bench::bruteForceCounts(sorted, input.discs);
}

// Each iteration sorts a fresh copy of the points in input order; the copy is timed too, and
// BM_CopyPoints measures it alone.
void BM_SortPoints(benchmark::State& state) {
    const dc::bench::BenchInput& b = benchInput(state.range(0));
    std::vector<dc::Point> points = b.input.points;
    dc::sortPoints(points);
    // A sort by x that keeps the input order among equal x.
    std::vector<dc::Point> expected = b.input.points;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const dc::Point& p, const dc::Point& q) { return p.x < q.x; });
    if (!dc::bench::check(state, points == expected, "sortPoints is not a stable sort by x"))
        return;
    dc::SortScratch scratch;
    for (auto _ : state) {
        points = b.input.points;
        dc::sortPoints(points, &scratch);
        benchmark::DoNotOptimize(points.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}
BENCHMARK(BM_SortPoints)->Apply(dc::bench::sizes)->Unit(benchmark::kMicrosecond);

void BM_CopyPoints(benchmark::State& state) {
    const dc::bench::BenchInput& b = benchInput(state.range(0));
    std::vector<dc::Point> points = b.input.points;
    for (auto _ : state) {
        points = b.input.points;
        benchmark::DoNotOptimize(points.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}
BENCHMARK(BM_CopyPoints)->Apply(dc::bench::sizes)->Unit(benchmark::kMicrosecond);

void countHitsWith(benchmark::State& state, dc::SweepTuning tuning) {
    const dc::bench::BenchInput& b = benchInput(state.range(0), state.range(1));
    state.SetLabel(dc::bench::shapeLabel(state.range(1)));
    std::vector<dc::Point> points = b.input.points;
    std::sort(points.begin(), points.end(), pointBefore);
    const dc::ActiveDiscSet empty = dc::makeActiveDiscSet(b.input.discs);
    const dc::EventQueue events = dc::makeEventQueue(empty.discs);
    dc::ActiveDiscSet set = empty;
    const dc::HitCounts hits = dc::countHits(points, set, events, tuning);
    const dc::HitCounts expected = dc::bench::bruteForceCounts(points, b.input.discs);
    if (!dc::bench::check(state, hits == expected, "countHits differs from brute force")) return;
    int64_t credited = 0;
    for (const int32_t h : hits)
        credited += h;
    for (auto _ : state) {
        state.PauseTiming();
        set = empty;  // the sweep leaves the set as it ends
        state.ResumeTiming();
        benchmark::DoNotOptimize(dc::countHits(points, set, events, tuning).data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
    state.counters["credited"] = static_cast<double>(credited);
}

// As countAll sweeps: the held list while it has room (AVX2 passes where the CPU has them).
void BM_CountHits(benchmark::State& state) {
    countHitsWith(state, {});
}
BENCHMARK(BM_CountHits)->Apply(dc::bench::sizesAndShapes)->Unit(benchmark::kMicrosecond);

// The held list with its SSE2 passes, and the bitmap alone, to weigh each form against the
// others on every shape.
void BM_CountHitsSse2List(benchmark::State& state) {
    countHitsWith(state, {dc::kHeldListCapacity, false});
}
BENCHMARK(BM_CountHitsSse2List)->Apply(dc::bench::sizesAndShapes)->Unit(benchmark::kMicrosecond);
void BM_CountHitsBitmap(benchmark::State& state) {
    countHitsWith(state, {0, false});
}
BENCHMARK(BM_CountHitsBitmap)->Apply(dc::bench::sizesAndShapes)->Unit(benchmark::kMicrosecond);

// The slab sweep over the same set and the points in input order (it needs no sort), grid
// only (the column crosses more discs at one x than a list takes). countAll runs it band by
// band with a list of kWideHeldListCapacity; over the whole grid at once it needs a longer
// one.
void BM_CountBySlabs(benchmark::State& state) {
    const dc::bench::BenchInput& b = benchInput(state.range(0));
    const dc::ActiveDiscSet set = dc::makeActiveDiscSet(b.input.discs);
    constexpr size_t kCapacity = 1024;
    dc::SortScratch scratch;
    std::vector<int32_t> counts;
    if (!dc::bench::check(state,
                          dc::countBySlabs(b.input.points, set.discs, true, kCapacity, scratch,
                                           counts) == dc::SlabCount::Counted,
                          "countBySlabs declines the grid"))
        return;
    dc::HitCounts hits(counts.size(), 0);
    for (size_t i = 0; i < counts.size(); ++i)
        hits[static_cast<size_t>(set.discs[i].id)] = counts[i];
    if (!dc::bench::check(state, hits == bruteForceOf(b.input),
                          "countBySlabs differs from brute force"))
        return;
    for (auto _ : state) {
        dc::countBySlabs(b.input.points, set.discs, true, kCapacity, scratch, counts);
        benchmark::DoNotOptimize(counts.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(b.input.points.size()));
}
BENCHMARK(BM_CountBySlabs)->Apply(dc::bench::sizes)->Unit(benchmark::kMicrosecond);

// The whole computation after reading, as the program runs it: building the set and the
// events, sorting the points and the sweep, with the given tuning. Each iteration consumes a
// copy of the input, made with the timer paused.
void timeCountAll(benchmark::State& state, const dc::bench::BenchInput& b,
                  const dc::CountTuning& tuning) {
    dc::Input input = b.input;
    if (!dc::bench::check(state, dc::countAll(input, tuning) == bruteForceOf(b.input),
                          "countAll differs from brute force"))
        return;
    for (auto _ : state) {
        state.PauseTiming();
        input = b.input;
        state.ResumeTiming();
        benchmark::DoNotOptimize(dc::countAll(input, tuning).data());
    }
    state.SetItemsProcessed(state.iterations() * dc::bench::integerCount(b.input));
}

void BM_CountAll(benchmark::State& state) {
    const dc::bench::BenchInput& b = benchInput(state.range(0), state.range(1));
    state.SetLabel(dc::bench::shapeLabel(state.range(1)));
    timeCountAll(state, b, {});
}
BENCHMARK(BM_CountAll)->Apply(dc::bench::sizesAndShapes)->Unit(benchmark::kMicrosecond);

// countAll held to each strategy (the third argument, its index in allStrategies), at the
// smallest and largest sizes: what each costs where it applies, and on the column, where the
// lists give way to the bitmap, what each costs past its threshold.
void BM_CountAllBy(benchmark::State& state) {
    const dc::Strategy strategy = dc::allStrategies()[static_cast<size_t>(state.range(2))];
    if (!dc::strategyRuns(strategy)) {
        state.SkipWithError("this CPU cannot run the strategy");
        return;
    }
    const dc::bench::BenchInput& b = benchInput(state.range(0), state.range(1));
    state.SetLabel(std::string(dc::bench::shapeLabel(state.range(1))) + ", " +
                   std::string(dc::strategyName(strategy)));
    timeCountAll(state, b, dc::tuningFor(strategy));
}
void strategiesAtEnds(benchmark::internal::Benchmark* b) {
    b->ArgNames({"points", "shape", "strategy"});
    for (const int64_t n : {dc::bench::kMinPoints, dc::bench::kMaxPoints}) {
        for (int64_t s = 0; s < static_cast<int64_t>(dc::allStrategies().size()); ++s) {
            b->Args({n, dc::bench::kGrid, s});
#if DISC_COUNT_HAVE_GEN_LIB
            b->Args({n, dc::bench::kColumn, s});
#endif
        }
    }
}
BENCHMARK(BM_CountAllBy)->Apply(strategiesAtEnds)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return dc::bench::runBenchmarks(argc, argv);
}
