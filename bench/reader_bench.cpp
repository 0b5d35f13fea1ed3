// Reading: readInput over a generated input held in memory, so the figure is the parse and
// the list building alone, without the file system. BM_ReadInput is readInput as the program
// runs it; BM_ReadInputKernel/<kernel> forces each kernel this processor can run (the others
// are listed as skipped); BM_ReadLayout/<layout>/<kernel> reads the largest grid input laid
// out each way the format allows (zero padding, signs, white space; see relayout.hpp) where
// the relayout library is built, with bytes_per_second for the time per byte.
#include <memory>
#include <string>

#include "bench_support.hpp"
#include "reader.hpp"

#if DISC_COUNT_HAVE_RELAYOUT_LIB
#include "relayout.hpp"
#endif

namespace {

using dc::bench::benchInput;
using dc::detail::Kernel;

// Reads `text` with `kernel` (or as readInput does, if none) and checks that it gives back
// `expected`; then times it.
void timeRead(benchmark::State& state, const std::string& text, const dc::Input& expected,
              const Kernel* kernel) {
    // The source holds a 64 KiB buffer; keep it off the stack.
    auto source = std::make_unique<dc::ByteSource>();
    dc::Input input;
    dc::InputError error;
    const auto read = [&] {
        *source = dc::sourceFromMemory(text);
        const auto size = static_cast<int64_t>(text.size());
        return kernel ? dc::detail::readInputWith(*kernel, *source, input, error, size)
                      : dc::readInput(*source, input, error, size);
    };
    const bool ok = read();
    if (!dc::bench::check(state,
                          ok && input.points == expected.points && input.discs == expected.discs,
                          "readInput does not give back the generated input: " + error.message))
        return;
    for (auto _ : state) {
        benchmark::DoNotOptimize(read());
        benchmark::DoNotOptimize(input.points.data());
        benchmark::DoNotOptimize(input.discs.data());
    }
    state.SetItemsProcessed(state.iterations() * dc::bench::integerCount(expected));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_ReadInput(benchmark::State& state) {
    const dc::bench::BenchInput& b = benchInput(state.range(0));
    state.SetLabel(dc::detail::kernelInfo(dc::detail::chosenKernel()).name);
    timeRead(state, b.text, b.input, nullptr);
}
BENCHMARK(BM_ReadInput)->Apply(dc::bench::sizes)->Unit(benchmark::kMicrosecond);

// Skips a kernel this processor cannot run, naming what it lacks; false then.
bool runsHere(benchmark::State& state, Kernel kernel) {
    const std::string why = dc::detail::whyNotHere(kernel);
    if (why.empty()) return true;
    state.SkipWithError(why.c_str());
    return false;
}

void readWithKernel(benchmark::State& state, Kernel kernel) {
    if (!runsHere(state, kernel)) return;
    const dc::bench::BenchInput& b = benchInput(state.range(0));
    timeRead(state, b.text, b.input, &kernel);
}

#if DISC_COUNT_HAVE_RELAYOUT_LIB
void readLayout(benchmark::State& state, dc::relayout::Layout layout, Kernel kernel) {
    if (!runsHere(state, kernel)) return;
    const dc::bench::BenchInput& b = benchInput(dc::bench::kMaxPoints);
    static std::map<dc::relayout::Layout, std::string> texts;
    auto it = texts.find(layout);
    if (it == texts.end())
        it = texts.emplace(layout, dc::relayout::relayout(b.text, layout, dc::bench::kSeed)).first;
    timeRead(state, it->second, b.input, &kernel);
}
#endif

void registerKernels() {
    for (const dc::detail::KernelInfo& k : dc::detail::kernels()) {
        benchmark::RegisterBenchmark((std::string("BM_ReadInputKernel/") + k.name).c_str(),
                                     readWithKernel, k.kernel)
            ->Apply(dc::bench::sizes)
            ->Unit(benchmark::kMicrosecond);
#if DISC_COUNT_HAVE_RELAYOUT_LIB
        for (const dc::relayout::Layout layout : dc::relayout::layouts())
            benchmark::RegisterBenchmark(
                (std::string("BM_ReadLayout/") + dc::relayout::layoutName(layout) + "/" + k.name)
                    .c_str(),
                readLayout, layout, k.kernel)
                ->Unit(benchmark::kMicrosecond);
#endif
    }
}

}  // namespace

int main(int argc, char** argv) {
    registerKernels();
    return dc::bench::runBenchmarks(argc, argv);
}
