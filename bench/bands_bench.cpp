// Cutting the plane into bands: makeBands over the discs in centre order (items: discs) and
// partitionPoints, which groups the points by band (items: points).
#include <algorithm>
#include <vector>

#include "active_set.hpp"
#include "bands.hpp"
#include "bench_support.hpp"
#include "radix_sort.hpp"
#include "sweep.hpp"

namespace {

using dc::bench::benchInput;

std::vector<dc::ActiveDisc> sortedDiscs(const dc::Input& input) {
    // The explicit copy leaves the discs in the shared benchInput cache in input order for later
    // benchmarks.
    dc::SortScratch scratch;
    return dc::sortByCentre(std::vector<dc::Disc>(input.discs), scratch);
}

// Every disc lies within its band's rows, and the bands take the discs in order.
bool bandsHoldTheirDiscs(const dc::Bands& bands, const std::vector<dc::ActiveDisc>& discs) {
    // These two ends make the loop below cover the whole of discs; without them a disc that no
    // band claims would go unnoticed.
    if (bands.firstDisc.front() != 0 || bands.firstDisc.back() != discs.size()) return false;
    for (size_t b = 0; b < dc::bandCount(bands); ++b) {
        // A band's top row is inclusive, so the next band starts one row above it. With tops 10
        // and 25, band 1 holds rows 11 to 25: a disc with cy 14 and r 3 just fits, while r 4
        // reaches row 10 and fails.
        const int64_t floor = b == 0 ? bands.low : bands.top[b - 1] + 1;
        for (size_t k = bands.firstDisc[b]; k < bands.firstDisc[b + 1]; ++k)
            if (int64_t{discs[k].cy} - discs[k].r < floor ||
                int64_t{discs[k].cy} + discs[k].r > bands.top[b])
                return false;
    }
    return true;
}

void BM_MakeBands(benchmark::State& state) {
    const dc::Input& input = benchInput(state.range(0), state.range(1)).input;
    const std::vector<dc::ActiveDisc> discs = sortedDiscs(input);
    if (!dc::bench::check(state,
                          bandsHoldTheirDiscs(dc::makeBands(discs, dc::kDiscsPerBand), discs),
                          "a disc crosses its band's edge"))
        return;
    for (auto _ : state) {
        const dc::Bands bands = dc::makeBands(discs, dc::kDiscsPerBand);
        benchmark::DoNotOptimize(bands.top.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(discs.size()));
    state.SetLabel(dc::bench::shapeLabel(state.range(1)));
}
// The benchmark reads range(1), so it needs the size and shape pairs that sizesAndShapes supplies.
BENCHMARK(BM_MakeBands)->Apply(dc::bench::sizesAndShapes)->Unit(benchmark::kMicrosecond);

void BM_PartitionPoints(benchmark::State& state) {
    const dc::Input& input = benchInput(state.range(0), state.range(1)).input;
    const dc::Bands bands = dc::makeBands(sortedDiscs(input), dc::kDiscsPerBand);
    // Each band's points are those whose row it holds, in input order.
    const dc::BandedPoints banded = dc::partitionPoints(input.points, bands);
    // The comparison reads start[b + 1], so a wrong length must clear ok and keep the loop from
    // running.
    bool ok = banded.start.size() == dc::bandCount(bands) + 1;
    for (size_t b = 0; ok && b < dc::bandCount(bands); ++b) {
        std::vector<dc::Point> expected;
        for (const dc::Point& p : input.points)
            if (p.y >= (b == 0 ? bands.low : bands.top[b - 1] + 1) && p.y <= bands.top[b])
                expected.push_back(p);
        // Given both end iterators, std::equal also compares lengths, so a surplus or missing
        // point fails as well as a reordered one. With start 0, 3, 7, band 1 is points 3 to 6.
        ok = std::equal(expected.begin(), expected.end(),
                        banded.points.begin() + static_cast<ptrdiff_t>(banded.start[b]),
                        banded.points.begin() + static_cast<ptrdiff_t>(banded.start[b + 1]));
    }
    if (!dc::bench::check(state, ok, "partitionPoints misplaces a point")) return;
    // Each result is destroyed inside the loop, so releasing its storage is timed too.
    for (auto _ : state) {
        const dc::BandedPoints again = dc::partitionPoints(input.points, bands);
        benchmark::DoNotOptimize(again.points.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(input.points.size()));
    // The band count comes from the discs rather than from a benchmark argument, so the label
    // reports it.
    state.SetLabel(std::string(dc::bench::shapeLabel(state.range(1))) + ", " +
                   std::to_string(dc::bandCount(bands)) + " bands");
}
BENCHMARK(BM_PartitionPoints)->Apply(dc::bench::sizesAndShapes)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return dc::bench::runBenchmarks(argc, argv);
}
