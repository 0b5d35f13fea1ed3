// Shared pieces of the component micro-benchmarks: seeded inputs of a given size, built once
// per size and cached, and a main() that fails when a benchmark's output check fails.
//
// Inputs are the generator's grid (or column) shape when its library is built
// (DISC_COUNT_HAVE_GEN_LIB), else a grid from a small local builder: discs on a jittered grid
// whose centres are at least r1 + r2 + 1 apart, half the points inside discs and half uniform
// over the square. Either way the points are in input order (not sorted) and every input is
// valid.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "containment.hpp"
#include "records.hpp"

#if DISC_COUNT_HAVE_GEN_LIB
#include "generator.hpp"
#endif

namespace dc::bench {

inline constexpr uint64_t kSeed = 20261220;
// Benchmark sizes in points, from 3,125 up by 8x to 200,000, the largest input the program is
// built for; every input has half as many discs. (Range() would round to powers of 8.)
inline constexpr int64_t kMinPoints = 3125;
inline constexpr int64_t kMaxPoints = 200'000;
inline constexpr int64_t kSizeStep = 8;

inline void sizes(benchmark::internal::Benchmark* b) {
    for (int64_t n = kMinPoints; n <= kMaxPoints; n *= kSizeStep)
        b->Arg(n);
}

// Input shapes, the second benchmark argument where a benchmark takes one: the grid (discs
// spread over the plane, a few active at a time) and, from the generator, the column (every
// disc active at once mid-sweep, the active set's largest).
enum BenchShape : int64_t { kGrid = 0, kColumn = 1 };

inline const char* shapeLabel(int64_t shape) {
    return shape == kColumn ? "column" : "grid";
}

inline void sizesAndShapes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"points", "shape"});
    for (int64_t n = kMinPoints; n <= kMaxPoints; n *= kSizeStep) {
        b->Args({n, kGrid});
#if DISC_COUNT_HAVE_GEN_LIB
        b->Args({n, kColumn});
#endif
    }
}

struct BenchInput {
    Input input;       // points in input order
    std::string text;  // the same input as file.in would hold it
};

#if !DISC_COUNT_HAVE_GEN_LIB
inline Input buildLocalInput(int64_t pointCount, int64_t discCount, uint64_t seed) {
    std::mt19937_64 rng(seed);
    auto uniform = [&rng](int64_t lo, int64_t hi) {
        return std::uniform_int_distribution<int64_t>(lo, hi)(rng);
    };
    Input in;
    int64_t side = 1;
    while (side * side < discCount)
        ++side;
    const int64_t cell = 2'000'000'000 / side;
    for (int64_t j = 0; j < discCount; ++j) {
        const int64_t x0 = -1'000'000'000 + (j % side) * cell;
        const int64_t y0 = -1'000'000'000 + (j / side) * cell;
        const int64_t r = uniform(1, cell / 2 - 2);
        // One unit of margin to the cell's edges keeps neighbours r1 + r2 + 2 apart.
        in.discs.push_back({static_cast<int32_t>(uniform(x0 + r + 1, x0 + cell - r - 1)),
                            static_cast<int32_t>(uniform(y0 + r + 1, y0 + cell - r - 1)),
                            static_cast<int32_t>(r)});
    }
    for (int64_t i = 0; i < pointCount; ++i) {
        if (i % 2 == 0 && discCount > 0) {
            const Disc& d = in.discs[static_cast<size_t>(uniform(0, discCount - 1))];
            in.points.push_back({static_cast<int32_t>(d.cx + uniform(-d.r / 2, d.r / 2)),
                                 static_cast<int32_t>(d.cy + uniform(-d.r / 2, d.r / 2))});
        } else {
            in.points.push_back({static_cast<int32_t>(uniform(-1'000'000'000, 1'000'000'000)),
                                 static_cast<int32_t>(uniform(-1'000'000'000, 1'000'000'000))});
        }
    }
    return in;
}

inline std::string formatLocalInput(const Input& in) {
    std::string s = std::to_string(in.points.size()) + " " + std::to_string(in.discs.size()) + "\n";
    for (const Point& p : in.points)
        s += std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
    for (const Disc& d : in.discs)
        s += std::to_string(d.cx) + " " + std::to_string(d.cy) + " " + std::to_string(d.r) + "\n";
    return s;
}
#endif

// The seeded input of `shape` with `points` points and points / 2 discs, built on first use.
inline const BenchInput& benchInput(int64_t points, int64_t shape = kGrid) {
    static std::map<std::pair<int64_t, int64_t>, BenchInput> cache;
    auto it = cache.find({points, shape});
    if (it == cache.end()) {
        BenchInput b;
#if DISC_COUNT_HAVE_GEN_LIB
        b.input = gen::generate(shape == kColumn ? gen::Shape::Column : gen::Shape::Grid, kSeed,
                                points, points / 2);
        b.text = gen::formatInput(b.input);
#else
        b.input = buildLocalInput(points, points / 2, kSeed);
        b.text = formatLocalInput(b.input);
#endif
        it = cache.emplace(std::pair{points, shape}, std::move(b)).first;
    }
    return it->second;
}

// The number of integers in an input's text: the header, two per point, three per disc.
inline int64_t integerCount(const Input& in) {
    return 2 + 2 * static_cast<int64_t>(in.points.size()) +
           3 * static_cast<int64_t>(in.discs.size());
}

// Counts by brute force: every disc against every point that lies within its x range or,
// when fewer do, within its y range (a point outside either cannot be inside). Picking the
// narrower strip keeps a column or a row of discs from scanning all points per disc.
// `sorted` must be in order of x.
inline HitCounts bruteForceCounts(std::span<const Point> sorted, std::span<const Disc> discs) {
    std::vector<Point> byY(sorted.begin(), sorted.end());
    std::sort(byY.begin(), byY.end(), [](const Point& a, const Point& b) { return a.y < b.y; });
    auto strip = [](std::span<const Point> pts, auto coord, int64_t lo, int64_t hi) {
        const auto first = std::partition_point(pts.begin(), pts.end(),
                                                [&](const Point& q) { return coord(q) < lo; });
        const auto last =
            std::partition_point(first, pts.end(), [&](const Point& q) { return coord(q) <= hi; });
        return std::span<const Point>(first, last);
    };
    const auto x = [](const Point& q) { return int64_t{q.x}; };
    const auto y = [](const Point& q) { return int64_t{q.y}; };
    HitCounts hits(discs.size(), 0);
    for (size_t j = 0; j < discs.size(); ++j) {
        const Disc& d = discs[j];
        const auto alongX = strip(sorted, x, int64_t{d.cx} - d.r, int64_t{d.cx} + d.r);
        const auto alongY = strip(byY, y, int64_t{d.cy} - d.r, int64_t{d.cy} + d.r);
        for (const Point& p : alongX.size() <= alongY.size() ? alongX : alongY)
            if (holds(d.cx, d.cy, d.r, p.x, p.y)) ++hits[j];
    }
    return hits;
}

inline bool& anyCheckFailed() {
    static bool failed = false;
    return failed;
}

// Records the result of a benchmark's output check; a failed check skips the benchmark with
// `what` as its error and makes the binary exit non-zero.
inline bool check(benchmark::State& state, bool ok, const std::string& what) {
    if (!ok) {
        anyCheckFailed() = true;
        std::fprintf(stderr, "check failed: %s (seed %llu)\n", what.c_str(),
                     static_cast<unsigned long long>(kSeed));
        state.SkipWithError(what.c_str());
    }
    return ok;
}

inline int runBenchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return anyCheckFailed() ? 1 : 0;
}

}  // namespace dc::bench
