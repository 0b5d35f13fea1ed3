// Reading: readInput over a generated input held in memory, so the figure is the parse and
// the list building alone, without the file system.
#include <memory>

#include "bench_support.hpp"
#include "reader.hpp"

namespace {

using dc::bench::benchInput;

using dc::detail::NumberPath;

// readInput as the program runs it (Best), or with one chosen record loop (a processor without
// what it needs runs the best it has below it, as the label says).
template <NumberPath kPath>
void readInputWith(benchmark::State& state) {
    if (!dc::detail::numberPathAvailable(kPath)) state.SetLabel("not on this processor");
    const dc::bench::BenchInput& b = benchInput(state.range(0));
    // The source holds a 64 KiB buffer; keep it off the stack.
    auto source = std::make_unique<dc::ByteSource>();
    dc::Input input;
    dc::InputError error;
    *source = dc::sourceFromMemory(b.text);
    const bool ok = dc::detail::readInputWith(kPath, *source, input, error,
                                              static_cast<int64_t>(b.text.size()));
    if (!dc::bench::check(state,
                          ok && input.points == b.input.points && input.discs == b.input.discs,
                          "readInput does not give back the generated input: " + error.message))
        return;
    for (auto _ : state) {
        *source = dc::sourceFromMemory(b.text);
        benchmark::DoNotOptimize(dc::detail::readInputWith(kPath, *source, input, error,
                                                           static_cast<int64_t>(b.text.size())));
        benchmark::DoNotOptimize(input.points.data());
        benchmark::DoNotOptimize(input.discs.data());
    }
    state.SetItemsProcessed(state.iterations() * dc::bench::integerCount(b.input));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(b.text.size()));
}
void BM_ReadInput(benchmark::State& state) {
    readInputWith<NumberPath::Best>(state);
}
void BM_ReadInputPortable(benchmark::State& state) {
    readInputWith<NumberPath::Portable>(state);
}
void BM_ReadInputSsse3(benchmark::State& state) {
    readInputWith<NumberPath::Ssse3>(state);
}
void BM_ReadInputAvx512(benchmark::State& state) {
    readInputWith<NumberPath::Avx512>(state);
}
BENCHMARK(BM_ReadInput)->Apply(dc::bench::sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadInputPortable)->Apply(dc::bench::sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadInputSsse3)->Apply(dc::bench::sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadInputAvx512)->Apply(dc::bench::sizes)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return dc::bench::runBenchmarks(argc, argv);
}
