// The overlap check on maximum-size inputs of every generator shape (100,000 discs): the whole
// check (findOverlap), its grid filter alone and its sweep alone, items being discs. Every
// input is valid, so each must find no pair; the filter's verdict is printed as a counter
// (1: settled, 0: gave up, when the whole check costs the sweep's time on top).
#include <optional>

#include "bench_support.hpp"
#include "overlap.hpp"

#if DISC_COUNT_HAVE_GEN_LIB

namespace {

constexpr int64_t kDiscs = 100'000;

const dc::Input& shapeInput(int64_t shape) {
    static std::map<int64_t, dc::Input> inputs;
    auto it = inputs.find(shape);
    if (it == inputs.end()) {
        const dc::gen::Shape s = dc::gen::allShapes()[static_cast<size_t>(shape)];
        it = inputs.emplace(shape, dc::gen::generate(s, dc::bench::kSeed, 0, kDiscs)).first;
    }
    return it->second;
}

void shapes(benchmark::internal::Benchmark* b) {
    b->ArgName("shape");
    for (size_t s = 0; s < dc::gen::allShapes().size(); ++s)
        b->Arg(static_cast<int64_t>(s));
}

template <typename Check>
void run(benchmark::State& state, Check check) {
    const dc::Input& in = shapeInput(state.range(0));
    state.SetLabel(std::string(dc::gen::shapeName(dc::gen::allShapes()[size_t(state.range(0))])));
    if (!dc::bench::check(state, !check(in.discs), "a pair found among disjoint discs")) return;
    for (auto _ : state)
        benchmark::DoNotOptimize(check(in.discs));
    state.SetItemsProcessed(state.iterations() * kDiscs);
}

void BM_FindOverlap(benchmark::State& state) {
    run(state, [](const std::vector<dc::Disc>& d) { return dc::findOverlap(d).has_value(); });
    dc::DiscPair met;
    state.counters["settled"] = dc::detail::gridCheck(shapeInput(state.range(0)).discs, met) ==
                                dc::detail::GridVerdict::Disjoint;
}
BENCHMARK(BM_FindOverlap)->Apply(shapes)->Unit(benchmark::kMicrosecond);

void BM_GridCheck(benchmark::State& state) {
    run(state, [](const std::vector<dc::Disc>& d) {
        dc::DiscPair met;
        return dc::detail::gridCheck(d, met) == dc::detail::GridVerdict::Met;
    });
}
BENCHMARK(BM_GridCheck)->Apply(shapes)->Unit(benchmark::kMicrosecond);

void BM_SweepCheck(benchmark::State& state) {
    run(state,
        [](const std::vector<dc::Disc>& d) { return dc::detail::sweepCheck(d).has_value(); });
}
BENCHMARK(BM_SweepCheck)->Apply(shapes)->Unit(benchmark::kMicrosecond);

}  // namespace

#endif

int main(int argc, char** argv) {
    return dc::bench::runBenchmarks(argc, argv);
}
