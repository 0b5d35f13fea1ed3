// The radix sort alone, on the program's three kinds of sort: 8-byte records by a 32-bit key
// (the points by x), 16-byte records by a 32-bit key (the discs by cy) and 8-byte words by
// their top 33 bits (the events), each at every digit width the sort might pick. Keys are
// uniform over their range, as the largest inputs' coordinates are. Items are records.
#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "bench_support.hpp"
#include "radix_sort.hpp"

namespace {

struct Record16 {
    uint32_t key = 0;
    uint32_t pad[3] = {};
    friend bool operator==(const Record16&, const Record16&) = default;
};

template <typename T, typename KeyFn, typename Make>
void runSort(benchmark::State& state, KeyFn key, int keyBits, Make make) {
    const auto n = static_cast<size_t>(state.range(0));
    const int digitBits = static_cast<int>(state.range(1));
    std::mt19937_64 rng(dc::bench::kSeed);
    std::vector<T> input(n);
    for (size_t i = 0; i < n; ++i)
        input[i] = make(rng, i);
    std::vector<T> records = input;
    std::vector<T> scratch(n);
    dc::radixSort(std::span(records), std::span(scratch), key, keyBits, digitBits);
    std::vector<T> expected = input;
    std::stable_sort(expected.begin(), expected.end(),
                     [key](const T& a, const T& b) { return key(a) < key(b); });
    if (!dc::bench::check(state, records == expected, "radixSort is not a stable sort")) return;
    for (auto _ : state) {
        std::copy(input.begin(), input.end(), records.begin());
        dc::radixSort(std::span(records), std::span(scratch), key, keyBits, digitBits);
        benchmark::DoNotOptimize(records.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}

void BM_Points(benchmark::State& state) {
    runSort<uint64_t>(
        state, [](uint64_t r) { return r & 0xFFFF'FFFF; }, 32,
        [](std::mt19937_64& rng, size_t) { return rng(); });
}

void BM_Discs(benchmark::State& state) {
    runSort<Record16>(
        state, [](const Record16& r) { return uint64_t{r.key}; }, 32,
        [](std::mt19937_64& rng, size_t i) {
            return Record16{static_cast<uint32_t>(rng()), {static_cast<uint32_t>(i), 0, 0}};
        });
}

void BM_Events(benchmark::State& state) {
    runSort<uint64_t>(
        state, [](uint64_t e) { return e >> 31; }, 33,
        [](std::mt19937_64& rng, size_t i) { return (rng() & ~uint64_t{0} << 31) | i; });
}

// Sizes of the largest input's sorts, and a small one; digit widths 8 and 11.
void args(benchmark::internal::Benchmark* b) {
    b->ArgNames({"n", "bits"});
    for (const int64_t n : {int64_t{3125}, int64_t{100'000}, int64_t{200'000}})
        for (const int64_t bits : {8, 11})
            b->Args({n, bits});
}
BENCHMARK(BM_Points)->Apply(args)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Discs)->Apply(args)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Events)->Apply(args)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return dc::bench::runBenchmarks(argc, argv);
}
