#include "cells.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <memory>
#include <numeric>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "containment.hpp"
#include "cpu.hpp"
#include "inlining.hpp"
#include "interleaved_groups.hpp"
#include "radix_sort.hpp"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define DC_CELLS_WIDE 1
#include <immintrin.h>
#else
#define DC_CELLS_WIDE 0
#endif

namespace dc {

bool cellPathRuns(CellPath path) {
#if DC_CELLS_WIDE
    if (path == CellPath::Avx512) return cpuHasAll(CpuFeature::Avx512F, CpuFeature::Popcnt);
    if (path == CellPath::Avx2) return cpuHasAll(CpuFeature::Avx2, CpuFeature::Popcnt);
#endif
    return path == CellPath::Best || path == CellPath::Portable;
}

namespace {

__extension__ using Wide = unsigned __int128;

// One axis of the grid: the cell of coordinate x is floor((x - low) * mul / 2^64), with
// mul = floor((2^64 - 1) / s), for x in [low, low + extent]. The map is monotone in x, and
// each of its values is taken by at least s consecutive coordinates: value c is taken by the
// x with c <= (x - low) * mul / 2^64 < c + 1, a real interval of length 2^64 / mul >= s,
// which holds at least s integers. So two coordinates at most s apart fall in the same or
// neighbouring cells.
struct Axis {
    int64_t low = 0;
    int64_t extent = 0;
    uint64_t mul = 0;

    int64_t of(int64_t x) const {
        return static_cast<int64_t>((Wide{static_cast<uint64_t>(x - low)} * mul) >> 64);
    }
    int64_t count() const { return of(low + extent) + 1; }
    bool covers(int64_t x) const { return x >= low && x - low <= extent; }
};

// The grid's columns or rows along one axis: every cell of the axis (DenseAxis), or only the
// cells that some disc's bounding square meets (ListedAxis), numbered in order, so that the
// grid's cost follows the discs and not their bounding box (a crowd and a few far discs leave
// most of the box's columns empty). A disc's square meets the cells of its two ends on the
// axis (at most s = 2R apart, so the same or neighbouring cells), which hold its centre too:
// every cell of a disc's centre or square is listed, and two neighbouring cells that are both
// listed have consecutive numbers. That is all the count and the check ask of the numbers
// (see countEach and meetingIn).
struct DenseAxis {
    Axis axis;
    size_t of(int64_t x) const { return static_cast<size_t>(axis.of(x)); }
    // Whether x falls in one of the grid's columns (or rows).
    bool covers(int64_t x) const { return axis.covers(x); }
};

inline constexpr uint32_t kUnlisted = std::numeric_limits<uint32_t>::max();

struct ListedAxis {
    Axis axis;
    const uint32_t* number;  // a cell's number, or kUnlisted; of() is for listed cells only
    size_t of(int64_t x) const { return number[axis.of(x)]; }
    bool covers(int64_t x) const { return axis.covers(x) && number[axis.of(x)] != kUnlisted; }
};

// The grid: cell c = column * rows + row, column after column.
template <typename AxisT>
struct Grid {
    AxisT across, up;
    size_t cols, rows;
    size_t cells() const { return cols * rows; }
    size_t cellOf(int64_t x, int64_t y) const { return across.of(x) * rows + up.of(y); }
    // The cell of a point, or cells() for a point in none: such a point lies outside every
    // disc's bounding square.
    size_t pointCell(Point p) const {
        return across.covers(p.x) && up.covers(p.y) ? cellOf(p.x, p.y) : cells();
    }
};

// A disc in the list, with its index in the caller's list.
struct CellDisc {
    int32_t cx, cy, r, id;
};

// holds() without branches, for loops whose tests follow no pattern: with |dx| or |dy| above
// r the sum may wrap, unsigned and defined, and the result is false whatever it holds;
// otherwise it is holds()'s own test. `reach` is squaredReach(d.r).
inline bool holdsFlat(const CellDisc& d, uint64_t reach, Point p) {
    const int64_t dx = std::abs(int64_t{d.cx} - p.x);
    const int64_t dy = std::abs(int64_t{d.cy} - p.y);
    const auto s2 = static_cast<uint64_t>(dx) * static_cast<uint64_t>(dx) +
                    static_cast<uint64_t>(dy) * static_cast<uint64_t>(dy);
    return (dx <= d.r) & (dy <= d.r) & (s2 <= reach);
}

// The grouped points and the map from a disc to its two runs of them.
template <typename G>
struct CellRuns {
    G grid;
    const uint32_t* start;  // cell c's points are [start[c], start[c + 1])
    const Point* points;
};

// How many of `length` points from `p` disc d holds (reach: squaredReach(d.r)), portably.
struct PortableRun {
    static int32_t count(const CellDisc& d, uint64_t reach, const Point* p, uint32_t length) {
        int32_t held = 0;
        for (uint32_t j = 0; j < length; ++j)
            held += holdsFlat(d, reach, p[j]);
        return held;
    }
};

// Where each disc's count goes: straight to its counter, or, where the discs are many and
// their ids fall all over the counters (a cache miss and an address translation a disc), to
// the next place of its block of 2^kIdBlockBits ids, to be added to the counters block by
// block (see the end of countOnGrid). In-process, the staggered crowd at thirty times the
// largest input counted in 410 ms against 495 straight to the counters, at ten times in 100
// against 120 (medians of four alternating runs).
constexpr size_t kIdBlockBits = 16;
constexpr size_t kDirectCreditBytes = size_t{1} << 20;

struct Credits {
    int32_t* hits;
    int32_t* blocked;  // pairs of id and count; null: straight to hits
    uint32_t* next;    // the next pair of each block of ids in `blocked`
    void add(int32_t id, int32_t count) const {
        if (!blocked) {
            hits[id] += count;
            return;
        }
        const uint32_t at = next[static_cast<uint32_t>(id) >> kIdBlockBits]++;
        blocked[2 * size_t{at}] = id;
        blocked[2 * size_t{at} + 1] = count;
    }
};

// Each disc's count is its two runs' counts, written once.
// The square's two rows are listed and so consecutive (ListedAxis): its cells in a column are
// one run.
template <typename Run, typename G>
DC_ALWAYS_INLINE inline void countEach(std::span<const CellDisc> list, const CellRuns<G>& g,
                                       const Credits& credits) {
    const G& grid = g.grid;
    for (const CellDisc& d : list) {
        const size_t row0 = grid.up.of(int64_t{d.cy} - d.r);
        const size_t height = grid.up.of(int64_t{d.cy} + d.r) + 1 - row0;
        const size_t c0 = grid.across.of(int64_t{d.cx} - d.r) * grid.rows + row0;
        const size_t c1 = grid.across.of(int64_t{d.cx} + d.r) * grid.rows + row0;
        const uint64_t reach = squaredReach(d.r);
        const auto run = [&](size_t first) {
            const uint32_t from = g.start[first];
            return Run::count(d, reach, g.points + from, g.start[first + height] - from);
        };
        credits.add(d.id, run(c0) + (c1 != c0 ? run(c1) : 0));
    }
}

// The listed discs' centres and radii, each in an array of its own for the vector forms.
struct DiscColumns {
    const int32_t* x;
    const int32_t* y;
    const int32_t* r;
};

// The listed discs, their cells' runs, and the grid.
template <typename G>
struct CellColumns {
    G grid;
    const uint32_t* start;  // cell c's discs are [start[c], start[c + 1])
    DiscColumns discs;
};

// Whether disc a meets any of `length` listed discs from index `from`, portably.
struct PortableMeet {
    static bool any(const CellDisc& a, const DiscColumns& c, uint32_t from, uint32_t length) {
        bool met = false;
        for (uint32_t j = from; j < from + length; ++j)
            met |= discsMeetFlat(a, CellDisc{c.x[j], c.y[j], c.r[j], 0});
        return met;
    }
};

// The first pair of listed discs (by index) that meet, if any. Two discs that meet have
// centres at most 2R <= s apart in each axis, so in the same or neighbouring columns and
// rows (see Axis). Each disc is tested against the discs after it in its own cell and in
// the cell above it (the pairs with the cell below are tested from there), and against the
// three cells beside it in the next column (the pairs with the column before are tested
// from there): every pair of neighbouring cells is covered once. Where only some columns and
// rows are listed, a neighbouring cell that holds a disc is listed and numbered next (see
// ListedAxis), so it is among these; the next listed cell may also be one further off, whose
// pairs are tested for nothing. A disc's runs are tested whole; the other disc is looked for
// only where one met.
template <typename Meet, typename G>
DC_ALWAYS_INLINE inline std::optional<std::pair<uint32_t, uint32_t>> meetingIn(
    std::span<const CellDisc> list, const CellColumns<G>& g) {
    const size_t m = list.size(), rows = g.grid.rows;
    for (size_t i = 0, column = 0; i < m; ++i) {
        while (g.start[(column + 1) * rows] <= i)
            ++column;
        const size_t row = g.grid.up.of(list[i].cy);
        const size_t cell = column * rows + row;
        const auto after = static_cast<uint32_t>(i) + 1;
        const uint32_t aboveEnd = g.start[cell + (row + 1 < rows ? 2 : 1)];
        const bool hasNext = column + 1 < g.grid.cols;
        const uint32_t besideFirst = hasNext ? g.start[cell + rows - (row > 0 ? 1 : 0)] : 0;
        const uint32_t besideEnd = hasNext ? g.start[cell + rows + (row + 1 < rows ? 2 : 1)] : 0;
        // Both runs are tested whatever the first says: one branch a disc, not two.
        const bool above = Meet::any(list[i], g.discs, after, aboveEnd - after);
        const bool beside = Meet::any(list[i], g.discs, besideFirst, besideEnd - besideFirst);
        if (!(above | beside)) continue;
        const auto meets = [&](uint32_t j) { return discsMeetFlat(list[i], list[j]); };
        uint32_t other = after;
        while (other < aboveEnd && !meets(other))
            ++other;
        if (other == aboveEnd) {
            other = besideFirst;
            while (!meets(other))
                ++other;
        }
        return std::pair{static_cast<uint32_t>(i), other};
    }
    return std::nullopt;
}

#if DC_CELLS_WIDE
// GCC 12 takes the intrinsics' undefined vectors for uninitialised ones.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

__attribute__((target("avx2,popcnt"))) inline __m256i absolute64(__m256i v) {
    const __m256i sign = _mm256_cmpgt_epi64(_mm256_setzero_si256(), v);
    return _mm256_sub_epi64(_mm256_xor_si256(v, sign), sign);
}

// Eight points a step in 64-bit lanes, the last step masked to the run's end. Each point's
// 64 bits hold x in the low half and y in the high half; shifts sign-extend them. In lanes
// where |dx| or |dy| exceeds r the products may be of the low halves only, and the lane is
// out whatever they hold; otherwise |dx|, |dy| < 2^31 and the 32-bit products are exact.
struct Avx512Run {
    __attribute__((target("avx512f,popcnt"))) static int32_t count(const CellDisc& d,
                                                                   uint64_t reach, const Point* p,
                                                                   uint32_t length) {
        const __m512i cx = _mm512_set1_epi64(d.cx), cy = _mm512_set1_epi64(d.cy);
        const __m512i r = _mm512_set1_epi64(d.r);
        const __m512i far = _mm512_set1_epi64(static_cast<int64_t>(reach));
        int32_t held = 0;
        for (uint32_t j = 0; j < length; j += 8) {
            const uint32_t left = length - j;
            const __mmask8 live = left >= 8 ? __mmask8(0xFF) : __mmask8((1u << left) - 1);
            const __m512i v = _mm512_maskz_loadu_epi64(live, p + j);
            const __m512i x = _mm512_srai_epi64(_mm512_slli_epi64(v, 32), 32);
            const __m512i y = _mm512_srai_epi64(v, 32);
            const __m512i dx = _mm512_abs_epi64(_mm512_sub_epi64(x, cx));
            const __m512i dy = _mm512_abs_epi64(_mm512_sub_epi64(y, cy));
            __mmask8 in = _mm512_mask_cmple_epi64_mask(live, dx, r);
            in = _mm512_mask_cmple_epi64_mask(in, dy, r);
            const __m512i s2 = _mm512_add_epi64(_mm512_mul_epu32(dx, dx), _mm512_mul_epu32(dy, dy));
            in = _mm512_mask_cmple_epu64_mask(in, s2, far);
            held += __builtin_popcount(in);
        }
        return held;
    }
};

// Four points a step in 64-bit lanes: the x and y of four points gathered into halves and
// sign-extended. AVX2 compares 64-bit lanes as signed only, which serves: in a lane that
// passes the first two tests s2 < 2^63, and reach < 2^62.
struct Avx2Run {
    __attribute__((target("avx2,popcnt"))) static int32_t count(const CellDisc& d, uint64_t reach,
                                                                const Point* p, uint32_t length) {
        const __m256i cx = _mm256_set1_epi64x(d.cx), cy = _mm256_set1_epi64x(d.cy);
        const __m256i r = _mm256_set1_epi64x(d.r);
        const __m256i far = _mm256_set1_epi64x(static_cast<int64_t>(reach));
        const __m256i split = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
        const __m256i lanes = _mm256_setr_epi64x(0, 1, 2, 3);
        int32_t held = 0;
        for (uint32_t j = 0; j < length; j += 4) {
            const uint32_t left = std::min<uint32_t>(length - j, 4);
            const __m256i live = _mm256_cmpgt_epi64(_mm256_set1_epi64x(left), lanes);
            const __m256i v = _mm256_permutevar8x32_epi32(
                _mm256_maskload_epi64(reinterpret_cast<const long long*>(p + j), live), split);
            const __m256i x = _mm256_cvtepi32_epi64(_mm256_castsi256_si128(v));
            const __m256i y = _mm256_cvtepi32_epi64(_mm256_extracti128_si256(v, 1));
            const __m256i dx = absolute64(_mm256_sub_epi64(x, cx));
            const __m256i dy = absolute64(_mm256_sub_epi64(y, cy));
            const __m256i s2 = _mm256_add_epi64(_mm256_mul_epu32(dx, dx), _mm256_mul_epu32(dy, dy));
            const __m256i out = _mm256_or_si256(
                _mm256_or_si256(_mm256_cmpgt_epi64(dx, r), _mm256_cmpgt_epi64(dy, r)),
                _mm256_cmpgt_epi64(s2, far));
            const __m256i in = _mm256_andnot_si256(out, live);
            held += __builtin_popcount(
                static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(in))));
        }
        return held;
    }
};

// Eight listed discs a step, the last step masked to the run's end, in 64-bit lanes. In a
// lane that passes dx <= d and dy <= d, dx, dy and d = r1 + r2 are below 2^32, so their
// 32-bit products are exact and d*d - dy*dy does not wrap (discsMeet's form).
struct Avx512Meet {
    __attribute__((target("avx512f"))) static bool any(const CellDisc& a, const DiscColumns& c,
                                                       uint32_t from, uint32_t length) {
        const __m512i ax = _mm512_set1_epi64(a.cx), ay = _mm512_set1_epi64(a.cy);
        const __m512i ar = _mm512_set1_epi64(a.r);
        __mmask8 met = 0;
        for (uint32_t j = 0; j < length; j += 8) {
            const uint32_t left = length - j;
            const __mmask8 live = left >= 8 ? __mmask8(0xFF) : __mmask8((1u << left) - 1);
            const auto column = [&](const int32_t* v) __attribute__((target("avx512f"))) {
                return _mm512_cvtepi32_epi64(
                    _mm512_castsi512_si256(_mm512_maskz_loadu_epi32(live, v + from + j)));
            };
            const __m512i dx = _mm512_abs_epi64(_mm512_sub_epi64(column(c.x), ax));
            const __m512i dy = _mm512_abs_epi64(_mm512_sub_epi64(column(c.y), ay));
            const __m512i d = _mm512_add_epi64(column(c.r), ar);
            __mmask8 in = _mm512_mask_cmple_epi64_mask(live, dx, d);
            in = _mm512_mask_cmple_epi64_mask(in, dy, d);
            const __m512i room = _mm512_sub_epi64(_mm512_mul_epu32(d, d), _mm512_mul_epu32(dy, dy));
            met |= _mm512_mask_cmple_epu64_mask(in, _mm512_mul_epu32(dx, dx), room);
        }
        return met != 0;
    }
};

// Four listed discs a step. AVX2 compares 64-bit lanes as signed only: the last test flips
// both sides' top bits, which turns the signed compare into the unsigned one.
struct Avx2Meet {
    __attribute__((target("avx2"))) static bool any(const CellDisc& a, const DiscColumns& c,
                                                    uint32_t from, uint32_t length) {
        const __m256i ax = _mm256_set1_epi64x(a.cx), ay = _mm256_set1_epi64x(a.cy);
        const __m256i ar = _mm256_set1_epi64x(a.r);
        const __m128i lanes = _mm_setr_epi32(0, 1, 2, 3);
        const __m256i top = _mm256_set1_epi64x(std::numeric_limits<int64_t>::min());
        __m256i met = _mm256_setzero_si256();
        for (uint32_t j = 0; j < length; j += 4) {
            const uint32_t left = std::min<uint32_t>(length - j, 4);
            const __m128i live32 = _mm_cmpgt_epi32(_mm_set1_epi32(static_cast<int>(left)), lanes);
            const auto column = [&](const int32_t* v) __attribute__((target("avx2"))) {
                return _mm256_cvtepi32_epi64(_mm_maskload_epi32(v + from + j, live32));
            };
            const __m256i live = _mm256_cvtepi32_epi64(live32);
            const __m256i dx = absolute64(_mm256_sub_epi64(column(c.x), ax));
            const __m256i dy = absolute64(_mm256_sub_epi64(column(c.y), ay));
            const __m256i d = _mm256_add_epi64(column(c.r), ar);
            const __m256i room = _mm256_sub_epi64(_mm256_mul_epu32(d, d), _mm256_mul_epu32(dy, dy));
            const __m256i over = _mm256_cmpgt_epi64(_mm256_xor_si256(_mm256_mul_epu32(dx, dx), top),
                                                    _mm256_xor_si256(room, top));
            const __m256i out = _mm256_or_si256(
                _mm256_or_si256(_mm256_cmpgt_epi64(dx, d), _mm256_cmpgt_epi64(dy, d)), over);
            met = _mm256_or_si256(met, _mm256_andnot_si256(out, live));
        }
        return !_mm256_testz_si256(met, met);
    }
};

template <typename G>
__attribute__((target("avx512f"), flatten)) std::optional<std::pair<uint32_t, uint32_t>>
meetingAvx512(std::span<const CellDisc> list, const CellColumns<G>& g) {
    return meetingIn<Avx512Meet>(list, g);
}
template <typename G>
__attribute__((target("avx2"), flatten)) std::optional<std::pair<uint32_t, uint32_t>> meetingAvx2(
    std::span<const CellDisc> list, const CellColumns<G>& g) {
    return meetingIn<Avx2Meet>(list, g);
}

template <typename G>
__attribute__((target("avx512f,popcnt"), flatten)) void countAvx512(std::span<const CellDisc> list,
                                                                    const CellRuns<G>& g,
                                                                    const Credits& credits) {
    countEach<Avx512Run>(list, g, credits);
}
template <typename G>
__attribute__((target("avx2,popcnt"), flatten)) void countAvx2(std::span<const CellDisc> list,
                                                               const CellRuns<G>& g,
                                                               const Credits& credits) {
    countEach<Avx2Run>(list, g, credits);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

template <typename G>
void countPortable(std::span<const CellDisc> list, const CellRuns<G>& g, const Credits& credits) {
    countEach<PortableRun>(list, g, credits);
}

// The form that `path` asks for and the processor has.
CellPath formFor(CellPath path) {
    return formToRun(path, cellPathRuns(CellPath::Avx512), cellPathRuns(CellPath::Avx2));
}

// meetingIn in that form.
template <typename G>
std::optional<std::pair<uint32_t, uint32_t>> firstMeeting(CellPath path,
                                                          std::span<const CellDisc> list,
                                                          const CellColumns<G>& g) {
    switch (formFor(path)) {
#if DC_CELLS_WIDE
        case CellPath::Avx512:
            return meetingAvx512(list, g);
        case CellPath::Avx2:
            return meetingAvx2(list, g);
#endif
        default:
            return meetingIn<PortableMeet>(list, g);
    }
}

// countEach in that form.
template <typename G>
void countDiscs(CellPath path, std::span<const CellDisc> list, const CellRuns<G>& g,
                const Credits& credits) {
    switch (formFor(path)) {
#if DC_CELLS_WIDE
        case CellPath::Avx512:
            return countAvx512(list, g, credits);
        case CellPath::Avx2:
            return countAvx2(list, g, credits);
#endif
        default:
            return countPortable(list, g, credits);
    }
}

// Whether the mean crossing (the sum of the diameters over the width) falls below `least`,
// estimated on every stride-th of about kSampleSize discs; nullopt for too few discs to
// sample, which are measured whole. The estimate decides: a pass over a few thousand discs in
// place of one over all of them, which was 2 to 3 % of a run on the inputs the grid declines.
// Where it errs, the input is one near the threshold or one whose crossing comes from a few
// discs the sample missed, and both ways of counting give the same counts.
//
// Where the crossing over the whole width falls below, it is estimated again over the parts
// of the width (kSampleParts of them) that a sampled disc spans, so that a crowd that a few
// far discs widen is not taken for a sparse set: the grid of listed columns (ListedAxis)
// counts it at the crowd's cost.
constexpr size_t kSampleSize = 4096;
constexpr size_t kSampleParts = 1024;

template <typename DiscRecord>
std::optional<bool> sampleBelow(std::span<const DiscRecord> discs, uint64_t least) {
    const size_t stride = discs.size() / kSampleSize;
    if (stride < 2) return std::nullopt;
    int32_t largest = 0, minX = discs[0].cx, maxX = minX;
    uint64_t diameters = 0;
    for (size_t i = 0; i < discs.size(); i += stride) {
        const DiscRecord& d = discs[i];
        largest = std::max(largest, d.r);
        diameters += 2 * static_cast<uint64_t>(d.r) + 1;
        minX = std::min(minX, d.cx);
        maxX = std::max(maxX, d.cx);
    }
    const auto extent = static_cast<uint64_t>(int64_t{maxX} - minX + 2 * int64_t{largest});
    // diameters * stride < 2^33 * 2^31; least <= 2^29 and extent + 1 <= 2^34.
    if (diameters * stride >= least * (extent + 1)) return false;
    const uint64_t part = static_cast<uint64_t>(int64_t{maxX} - minX) / kSampleParts + 1;
    const Axis parts{minX, int64_t{maxX} - minX, std::numeric_limits<uint64_t>::max() / part};
    // The sampled discs' spans across, clamped to the centres' range: +1 at the first part of
    // each, -1 past its last.
    int32_t opens[kSampleParts + 1] = {};
    for (size_t i = 0; i < discs.size(); i += stride) {
        const DiscRecord& d = discs[i];
        ++opens[parts.of(std::max<int64_t>(int64_t{d.cx} - d.r, minX))];
        --opens[parts.of(std::min<int64_t>(int64_t{d.cx} + d.r, maxX)) + 1];
    }
    uint64_t heldParts = 0;
    for (int32_t i = 0, open = 0; i < static_cast<int32_t>(kSampleParts); ++i) {
        open += opens[i];
        heldParts += open > 0;
    }
    // heldParts * part <= 2^33 + 2^10.
    return diameters * stride < least * (heldParts * part + 2 * static_cast<uint64_t>(largest));
}

// The discs' largest radius, the sum of their diameters (2r + 1 each, below 2^63 for fewer
// than 2^31 discs) and the least and greatest centre coordinates.
struct DiscBox {
    int32_t largest = 0;
    uint64_t diameters = 0;
    int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
};

template <typename DiscRecord>
DiscBox boxPortable(std::span<const DiscRecord> discs, size_t from, DiscBox box) {
    for (size_t i = from; i < discs.size(); ++i) {
        const DiscRecord& d = discs[i];
        assert(d.r >= 0 && "countByCells: negative radius");
        box.largest = std::max(box.largest, d.r);
        box.diameters += 2 * static_cast<uint64_t>(d.r) + 1;
        box.minX = std::min(box.minX, d.cx);
        box.maxX = std::max(box.maxX, d.cx);
        box.minY = std::min(box.minY, d.cy);
        box.maxY = std::max(box.maxY, d.cy);
    }
    return box;
}

#if DC_CELLS_WIDE
// The band's records, four a step in two registers (cx, cy, r, id in each half): lane-wise
// least and greatest, and the radii summed in 64-bit lanes. Why: disc by disc, the pass
// waited on six chains of compares and moves; the cell count makes it over the discs of
// every band it is given, also where it then declines them.
__attribute__((target("avx2"))) DiscBox boxAvx2(std::span<const ActiveDisc> discs) {
    static_assert(sizeof(ActiveDisc) == 16 && offsetof(ActiveDisc, cx) == 0 &&
                  offsetof(ActiveDisc, cy) == 4 && offsetof(ActiveDisc, r) == 8);
    const auto* const at = reinterpret_cast<const __m256i*>(discs.data());
    const __m256i first = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(discs.data())));
    __m256i lo = first, hi = first, radii = _mm256_setzero_si256();
    const __m256i radius = _mm256_setr_epi32(0, 0, -1, 0, 0, 0, -1, 0);  // r as a 64-bit lane
    size_t i = 0;
    for (; i + 4 <= discs.size(); i += 4) {
        const __m256i a = _mm256_loadu_si256(at + i / 2);
        const __m256i b = _mm256_loadu_si256(at + i / 2 + 1);
        lo = _mm256_min_epi32(lo, _mm256_min_epi32(a, b));
        hi = _mm256_max_epi32(hi, _mm256_max_epi32(a, b));
        radii = _mm256_add_epi64(
            radii, _mm256_add_epi64(_mm256_and_si256(a, radius), _mm256_and_si256(b, radius)));
    }
    alignas(32) int32_t los[8];
    alignas(32) int32_t his[8];
    alignas(32) uint64_t sums[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(los), lo);
    _mm256_store_si256(reinterpret_cast<__m256i*>(his), hi);
    _mm256_store_si256(reinterpret_cast<__m256i*>(sums), radii);
    DiscBox box;
    box.largest = std::max({0, his[2], his[6]});
    assert(std::min(los[2], los[6]) >= 0 && "countByCells: negative radius");
    box.diameters = 2 * (sums[1] + sums[3]) + i;
    box.minX = std::min(los[0], los[4]);
    box.maxX = std::max(his[0], his[4]);
    box.minY = std::min(los[1], los[5]);
    box.maxY = std::max(his[1], his[5]);
    return boxPortable(discs, i, box);
}
#endif

// boxPortable over all of `discs`, in the vector form where `path` asks for one and the
// processor has AVX2 (a band's records only).
template <typename DiscRecord>
DiscBox boxOf(std::span<const DiscRecord> discs, CellPath path) {
#if DC_CELLS_WIDE
    if constexpr (std::is_same_v<DiscRecord, ActiveDisc>) {
        if (cpuHas(CpuFeature::Avx2) && formFor(path) != CellPath::Portable) return boxAvx2(discs);
    }
#else
    static_cast<void>(path);
#endif
    DiscBox box;
    box.minX = box.maxX = discs[0].cx;
    box.minY = box.maxY = discs[0].cy;
    return boxPortable(discs, 0, box);
}

// Whether a mean of at least `least` discs cross a vertical line (see crowdsLines): the
// sample's estimate where the discs are many, else the sum over all of them.
template <typename DiscRecord>
bool crossedBy(std::span<const DiscRecord> discs, uint64_t least) {
    if (least == 0) return true;
    least = std::min<uint64_t>(least, uint64_t{1} << 29);
    if (const std::optional<bool> below = sampleBelow(discs, least)) return !*below;
    const DiscBox box = boxOf(discs, CellPath::Best);
    // extent + 1 <= 2^34, and 2^29 crossing discs are more than any input has.
    const auto extent =
        static_cast<uint64_t>(int64_t{box.maxX} - box.minX + 2 * int64_t{box.largest});
    return box.diameters >= least * (extent + 1);
}

// Writes the records of `in` whose cell (cell(record) in [0, cells], cells for none) is below
// `cells` into `out`, made by make(record, index), cell after cell and in their order within
// a cell, and the first index of each cell into start[0, cells], start[cells] being the count
// written; returns it. With `counted`, start[c] already holds the count of cell c.
// cellOut(made) is the cell of a record as made.
//
// Up to a few megabytes of records they are counted into their cells and scattered there.
// Beyond that a scatter straight into a million cells misses the cache at every record and
// the address translations too (the radix sort's digits narrow at the same size for the
// same reason): at thirty times the largest input it took five times as long a record as at
// the largest. There the records go first to blocks of kBlockCells cells, a thousand or so
// write heads that stay in cache, and then block by block to their cells, whose counters and
// records a block keeps in cache; the blocks are laid out in `out` itself, so that the two
// steps touch no more memory than the scatter but a block's buffer. At the largest input the blocks
// made whole runs a tenth slower (they touch another copy of the records); at thirty times it they
// placed the points in 127 ms where the scatter took 332.
constexpr size_t kBlockCells = 2048;

// groupByCell for few cells (at most kFewCells) and records not yet counted, through
// InterleavedGroups, which keeps the order. Why: where a few large discs take all the points,
// most points fall in the same few cells, one after another, and each count or head waited on
// the store of the one before: a column of 270 large discs across a row of 99,700 small ones
// (the large part of the split by size, over all 200,000 points) took countAll from 4.8 to
// 4.4 ms with the points in sweep order, from 5.3 to 4.9 ms in file order (in-process, medians
// of 41, three runs).
constexpr size_t kFewCells = 4096;

template <typename In, typename CellFn, typename MakeFn, typename T>
size_t groupInParts(std::span<const In> in, size_t cells, CellFn cell, MakeFn make, T* out,
                    uint32_t* start) {
    std::vector<uint32_t> cellOfRecord(in.size());
    InterleavedGroups<uint32_t> groups;
    const uint32_t placed = groups.count(
        in.size(), cells,
        [&](size_t i) DC_ALWAYS_INLINE {
            const size_t c = cell(in[i]);
            cellOfRecord[i] = static_cast<uint32_t>(c);
            return c;
        },
        start);
    groups.place([&](size_t i) DC_ALWAYS_INLINE { return size_t{cellOfRecord[i]}; },
                 [&](size_t i, uint32_t at) DC_ALWAYS_INLINE { out[at] = make(in[i], i); });
    return placed;
}

template <typename In, typename CellFn, typename MakeFn, typename OutCellFn, typename T>
size_t groupByCell(std::span<const In> in, size_t cells, CellFn cell, MakeFn make,
                   OutCellFn cellOut, T* out, uint32_t* start, bool counted = false) {
    if (in.size() * sizeof(T) <= kWideDigitBytes) {
        if (!counted && cells <= kFewCells) return groupInParts(in, cells, cell, make, out, start);
        // Each record's cell, worked out once for both passes where they are counted here.
        std::vector<uint32_t> cellOfRecord;
        if (!counted) {
            cellOfRecord.resize(in.size());
            std::fill(start, start + cells + 1, 0);
            for (size_t i = 0; i < in.size(); ++i) {
                const size_t c = cell(in[i]);
                cellOfRecord[i] = static_cast<uint32_t>(c);
                start[c] += c < cells;
            }
        }
        uint32_t placed = 0;
        for (size_t c = 0; c <= cells; ++c) {
            const uint32_t here = c < cells ? start[c] : 0;
            start[c] = placed;  // for now the next place of cell c
            placed += here;
        }
        for (size_t i = 0; i < in.size(); ++i) {
            const size_t c = counted ? cell(in[i]) : cellOfRecord[i];
            if (c < cells) out[start[c]++] = make(in[i], i);
        }
        // Each cell's next place is now the next cell's first: shift back by one.
        std::copy_backward(start, start + cells, start + cells + 1);
        start[0] = 0;
        return placed;
    }
    const size_t blocks = cells / kBlockCells + 1;
    std::vector<uint32_t> blockStart(blocks + 1, 0);
    std::vector<uint32_t> cellOfRecord(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        const size_t c = cell(in[i]);
        cellOfRecord[i] = static_cast<uint32_t>(c);
        blockStart[c / kBlockCells] += c < cells;
    }
    uint32_t placed = 0;
    size_t largest = 0;
    for (size_t b = 0; b <= blocks; ++b) {
        const uint32_t here = b < blocks ? blockStart[b] : 0;
        largest = std::max<size_t>(largest, here);
        blockStart[b] = placed;
        placed += here;
    }
    {
        std::vector<uint32_t> next(blockStart.begin(), blockStart.end() - 1);
        for (size_t i = 0; i < in.size(); ++i) {
            const size_t c = cellOfRecord[i];
            if (c < cells) out[next[c / kBlockCells]++] = make(in[i], i);
        }
    }
    std::vector<uint32_t>().swap(cellOfRecord);
    // Each block's records, now together in `out`, go through a buffer the size of the
    // largest block back into `out` by cell.
    const auto buffer = std::make_unique_for_overwrite<T[]>(largest);
    const auto bufferCell = std::make_unique_for_overwrite<uint32_t[]>(largest);
    std::fill(start, start + cells + 1, 0);
    for (size_t b = 0; b < blocks; ++b) {
        const size_t first = b * kBlockCells, end = std::min(cells, first + kBlockCells);
        const uint32_t from = blockStart[b], count = blockStart[b + 1] - from;
        for (uint32_t i = 0; i < count; ++i) {
            buffer[i] = out[from + i];
            bufferCell[i] = static_cast<uint32_t>(cellOut(buffer[i]));
            ++start[bufferCell[i]];
        }
        uint32_t at = from;
        for (size_t c = first; c < end; ++c) {
            const uint32_t here = start[c];
            start[c] = at;
            at += here;
        }
        for (uint32_t i = 0; i < count; ++i)
            out[start[bufferCell[i]]++] = buffer[i];
        // Each cell's next place is now the next cell's first: shift the block's back by one.
        for (size_t c = end; c-- > first + 1;)
            start[c] = start[c - 1];
        start[first] = from;
    }
    start[cells] = placed;
    return placed;
}

// An estimate, from every stride-th of about kCrowdingSample discs, of the sum over the discs
// of the discs in their cells (0 with too few discs for a sample): a cell of n discs gives h
// sampled ones with E[h * h - h] = (n / stride)^2 less a little, so stride^2 times the sum of
// h * h - h over the cells estimates the sum of n * n from below. Only a sum far over the bound
// is taken on its word.
constexpr size_t kCrowdingSample = 1024;

template <typename DiscRecord, typename CellFn>
uint64_t sampleCrowding(std::span<const DiscRecord> discs, CellFn cell) {
    const size_t stride = discs.size() / kCrowdingSample;
    if (stride < 2) return 0;
    std::vector<uint32_t> cells;
    cells.reserve(kCrowdingSample + 1);
    for (size_t i = 0; i < discs.size(); i += stride)
        cells.push_back(static_cast<uint32_t>(cell(discs[i])));
    std::sort(cells.begin(), cells.end());
    uint64_t pairs = 0;  // the sum of h * h - h: ordered pairs of sampled discs in one cell
    for (size_t i = 0, j = 0; i < cells.size(); i = j) {
        while (j < cells.size() && cells[j] == cells[i])
            ++j;
        pairs += uint64_t{j - i} * (j - i - 1);
    }
    return pairs * stride * stride;
}

// A step that releases a list, passed as a plain function and its list so that the count is
// made once for every form of countByCells, whatever it releases; none by default.
struct Release {
    void (*step)(void*) = nullptr;
    void* list = nullptr;
    void operator()() const {
        if (step) step(list);
    }
};

template <typename T>
Release releaseOf(std::vector<T>& list) {
    return {[](void* v) { std::vector<T>().swap(*static_cast<std::vector<T>*>(v)); }, &list};
}

// The count on one grid, from the check of its crowding (at most meanCrowding discs in a
// disc's cell on the mean) on: Crowded, Met or Counted (see countByCells). Where it returns
// Crowded, *plainMayFit (if given) tells whether the cells might be within
// tuning.meanCrowding, which may be larger, so that a count under that bound is worth a try.
// releaseDiscs() and releasePoints() are called once `discs` and `points` are no longer
// needed, which is only ever on the way to Counted.
template <bool kById, typename G, typename DiscRecord>
CellCount countOnGrid(const G& grid, std::span<const Point> points,
                      std::span<const DiscRecord> discs, HitCounts& hits, size_t hitsSize,
                      DiscPair* met, const CellTuning& tuning, uint64_t meanCrowding,
                      const Release& releaseDiscs, const Release& releasePoints,
                      bool* plainMayFit = nullptr) {
    const CellPath path = tuning.path;
    const size_t m = discs.size();
    const size_t cells = grid.cells();

    // The discs listed cell after cell, column after column; cell c's run is [start[c],
    // start[c + 1]). The discs counted into their cells, and declined if the cells are too crowded,
    // before any is placed: where a sample of them already shows the cells far too crowded, before
    // even that. Past a few megabytes of discs they are placed first (through blocks of cells, see
    // groupByCell) and their cells judged after: counting them straight into a million cells
    // misses the cache at every disc, as the scatter would (on the staggered crowd at thirty
    // times the largest input, 12 % of this function's time).
    const auto discCell = [&](const DiscRecord& d) { return grid.cellOf(d.cx, d.cy); };
    const uint64_t crowdingBound = meanCrowding * m, plainBound = tuning.meanCrowding * m;
    bool mayFit = true;
    const auto crowded = [&] {
        if (plainMayFit) *plainMayFit = mayFit;
        return CellCount::Crowded;
    };
    const uint64_t sampled = sampleCrowding(discs, discCell);
    if (sampled > 4 * crowdingBound) {
        mayFit = sampled <= 4 * plainBound;
        return crowded();
    }
    std::vector<uint32_t> start(cells + 1, 0);
    // Whether the cells, start[c] discs in cell c (or start[c + 1] - start[c] once placed),
    // are too crowded.
    const auto tooCrowded = [&](bool placed) {
        uint32_t fullest = 0;
        uint64_t crowding = 0;  // the sum over the discs of the discs in their cells
        for (size_t c = 0; c < cells; ++c) {
            const uint32_t here = placed ? start[c + 1] - start[c] : start[c];
            fullest = std::max(fullest, here);
            crowding += uint64_t{here} * here;
        }
        mayFit = fullest <= tuning.cellCapacity && crowding <= plainBound;
        return fullest > tuning.cellCapacity || crowding > crowdingBound;
    };
    const bool countFirst = m * sizeof(CellDisc) <= kWideDigitBytes;
    if (countFirst) {
        for (const DiscRecord& d : discs)
            ++start[discCell(d)];
        if (tooCrowded(false)) return crowded();
    }
    std::vector<CellDisc> list(m);
    groupByCell(
        discs, cells, discCell,
        [](const DiscRecord& d, size_t i) {
            if constexpr (kById) {
                return CellDisc{d.cx, d.cy, d.r, d.id};
            } else {
                return CellDisc{d.cx, d.cy, d.r, static_cast<int32_t>(i)};
            }
        },
        [&](const CellDisc& d) { return grid.cellOf(d.cx, d.cy); }, list.data(), start.data(),
        countFirst);
    if (!countFirst && tooCrowded(true)) return crowded();

    // No two discs may meet (see firstMeeting).
    {
        std::vector<int32_t> xs(m), ys(m), rs(m);
        for (size_t i = 0; i < m; ++i) {
            xs[i] = list[i].cx;
            ys[i] = list[i].cy;
            rs[i] = list[i].r;
        }
        const CellColumns<G> runs{grid, start.data(), {xs.data(), ys.data(), rs.data()}};
        const std::optional<std::pair<uint32_t, uint32_t>> pair = firstMeeting(path, list, runs);
        if (pair) {
            if (met) {
                const int32_t p = list[pair->first].id, q = list[pair->second].id;
                *met = orderedPair(p, q);
            }
            return CellCount::Met;
        }
    }
    releaseDiscs();

    // The points grouped by cell in the same order, their runs in the discs' (no longer needed);
    // a point in no cell is beyond every disc's bounding square and is left out.
    std::vector<uint32_t> pointStart = std::move(start);
    const auto grouped = std::make_unique_for_overwrite<Point[]>(points.size());
    const auto pointCell = [&](Point p) { return grid.pointCell(p); };
    groupByCell(
        points, cells, pointCell, [](Point p, size_t) { return p; }, pointCell, grouped.get(),
        pointStart.data());
    releasePoints();

    // The count, disc by disc: a disc that holds a point holds it within r of its centre in
    // each axis, so the point lies in one of the (at most) two columns and two rows of cells
    // that the disc's bounding square meets, which are two runs of the grouped points. The
    // discs come cell by cell, so one disc's runs lie near the last one's.
    if (!kById || hits.empty()) hits.assign(kById ? hitsSize : m, 0);
    // Where the counts go to their counters by blocks of ids (Credits), pairs of id and count
    // hold them on the way.
    const bool byBlocks = m * sizeof(int32_t) > kDirectCreditBytes;
    std::unique_ptr<int32_t[]> pairs;
    Credits credits{hits.data(), nullptr, nullptr};
    std::vector<uint32_t> next;
    if (byBlocks) {
        pairs = std::make_unique_for_overwrite<int32_t[]>(2 * m);
        next.assign((hits.size() >> kIdBlockBits) + 2, 0);
        for (const CellDisc& d : list)
            ++next[(static_cast<uint32_t>(d.id) >> kIdBlockBits) + 1];
        std::partial_sum(next.begin(), next.end(), next.begin());
        credits = Credits{hits.data(), pairs.get(), next.data()};
    }
    countDiscs(path, list, CellRuns<G>{grid, pointStart.data(), grouped.get()}, credits);
    // Block after block of ids, each block's counters in the cache.
    if (byBlocks) {
        const int32_t* const blocked = pairs.get();
        for (size_t i = 0; i < m; ++i)
            hits[static_cast<size_t>(blocked[2 * i])] += blocked[2 * i + 1];
    }
    return CellCount::Counted;
}

// Numbers the marked (non-zero) cells of an axis in order and the others kUnlisted; returns
// how many are marked.
uint32_t numberMarked(std::vector<uint32_t>& number) {
    uint32_t next = 0;
    for (uint32_t& n : number)
        n = n != 0 ? next++ : kUnlisted;
    return next;
}

// countByCells; see countOnGrid for releaseDiscs() and releasePoints().
// Where measureCrossing is false, the caller has found that the discs crowd their lines.
template <bool kById, typename DiscRecord>
CellCount countCells(std::span<const Point> points, std::span<const DiscRecord> discs,
                     HitCounts& hits, size_t hitsSize, DiscPair* met, CellTuning tuning,
                     Release releaseDiscs, Release releasePoints, bool measureCrossing = true) {
    const size_t m = discs.size();
    if (m == 0) {
        if (!kById) hits.clear();
        releaseDiscs();
        releasePoints();
        return CellCount::Counted;
    }
    assert(m < (size_t{1} << 31) && "countByCells: too many discs");
    const uint64_t least = std::min<uint64_t>(tuning.leastCrossing, uint64_t{1} << 29);
    if (measureCrossing && !crossedBy(discs, least)) return CellCount::Declined;

    // The grid: cells s = max(2R, 1) wide from R before the least centre to R past the
    // greatest, so that every disc's bounding square lies inside it.
    const DiscBox bounds = boxOf(discs, tuning.path);
    const int32_t largest = bounds.largest;
    const int32_t minX = bounds.minX, maxX = bounds.maxX, minY = bounds.minY, maxY = bounds.maxY;
    const uint64_t diameters = bounds.diameters;
    const int64_t reach = largest;  // R
    const int64_t extentX = int64_t{maxX} - minX + 2 * reach;
    const int64_t extentY = int64_t{maxY} - minY + 2 * reach;
    const auto axis = [&](int64_t low, int64_t extent, uint64_t side) {
        return Axis{low - reach, extent, std::numeric_limits<uint64_t>::max() / side};
    };
    // At least 2R, and about one cell a disc where the discs leave more room than that:
    // fewer, fuller cells cost less to set up than they add to the tests (on packed and
    // staggered crowds 5 to 10 % less time than cells 2R wide).
    const uint64_t narrow = std::max(2 * static_cast<uint64_t>(largest), uint64_t{1});
    const double even = std::sqrt(double(extentX + 1) * double(extentY + 1) / double(m));
    const uint64_t side = std::max(narrow, static_cast<uint64_t>(even));
    const uint64_t budget = tuning.cellsPerDisc * m + kCellsFloor;
    const Axis across = axis(minX, extentX, side), up = axis(minY, extentY, side);
    const auto cols = static_cast<uint64_t>(across.count());
    const bool fits = cols <= budget && static_cast<uint64_t>(up.count()) <= budget / cols;
    const Grid<DenseAxis> box{
        {across}, {up}, static_cast<size_t>(cols), static_cast<size_t>(fits ? up.count() : 0)};
    bool boxMayFit = false;
    const auto countOnBox = [&](uint64_t meanCrowding) {
        return countOnGrid<kById>(box, points, discs, hits, hitsSize, met, tuning, meanCrowding,
                                  releaseDiscs, releasePoints, &boxMayFit);
    };
    // Widened cells that come out crowded are a sign of discs that leave much of the box
    // empty; there the listed grid below is tried first (see kCellsWidenedCrowding).
    const bool widened = side > narrow;
    const uint64_t widenedCrowding = std::min(tuning.widenedCrowding, tuning.meanCrowding);
    bool crowded = false;
    if (fits) {
        const CellCount verdict = countOnBox(widened ? widenedCrowding : tuning.meanCrowding);
        if (verdict != CellCount::Crowded || !widened) return verdict;
        crowded = true;
    }
    // Where the listed grid does not take the discs, the box's grid does if its cells are
    // within the plain bound.
    const auto otherwise = [&] {
        if (crowded && boxMayFit) return countOnBox(tuning.meanCrowding);
        return crowded ? CellCount::Crowded : CellCount::Declined;
    };

    // Where the box's grid is too large, or its widened cells crowded, the discs may still
    // fill few of its cells 2R wide (a crowd and a few far discs): a grid of only the columns
    // and rows of cells 2R wide that a disc's bounding square meets (ListedAxis).
    const Axis narrowAcross = axis(minX, extentX, narrow), narrowUp = axis(minY, extentY, narrow);
    const auto allCols = static_cast<uint64_t>(narrowAcross.count());
    const auto allRows = static_cast<uint64_t>(narrowUp.count());
    // Every number below kUnlisted, which marks the cells that are not listed.
    if (allCols > std::min<uint64_t>(budget, kUnlisted - 1) ||
        allRows > std::min<uint64_t>(budget, kUnlisted - 1))
        return otherwise();
    std::vector<uint32_t> colNumber(allCols, 0), rowNumber(allRows, 0);
    const auto markEvery = [&](size_t stride) {
        for (size_t i = 0; i < m; i += stride) {
            const DiscRecord& d = discs[i];
            colNumber[static_cast<size_t>(narrowAcross.of(int64_t{d.cx} - d.r))] = 1;
            colNumber[static_cast<size_t>(narrowAcross.of(int64_t{d.cx} + d.r))] = 1;
            rowNumber[static_cast<size_t>(narrowUp.of(int64_t{d.cy} - d.r))] = 1;
            rowNumber[static_cast<size_t>(narrowUp.of(int64_t{d.cy} + d.r))] = 1;
        }
    };
    // A sample of the discs lists some of the columns and rows first: where those already
    // make too many cells, so would all.
    if (const size_t stride = m / kSampleSize; stride >= 2) {
        markEvery(stride);
        const auto marked = [](const std::vector<uint32_t>& number) {
            return static_cast<uint64_t>(std::count(number.begin(), number.end(), 1u));
        };
        if (marked(colNumber) > budget / marked(rowNumber)) return otherwise();
    }
    markEvery(1);
    const uint32_t listedCols = numberMarked(colNumber), listedRows = numberMarked(rowNumber);
    // The mean crossing over the listed columns, as over the box's width above.
    if (listedCols > budget / listedRows || Wide{diameters} < Wide{least} * listedCols * narrow)
        return otherwise();
    const Grid<ListedAxis> grid{
        {narrowAcross, colNumber.data()}, {narrowUp, rowNumber.data()}, listedCols, listedRows};
    const CellCount verdict = countOnGrid<kById>(grid, points, discs, hits, hitsSize, met, tuning,
                                                 tuning.meanCrowding, releaseDiscs, releasePoints);
    return verdict == CellCount::Crowded ? otherwise() : verdict;
}

}  // namespace

CellCount countByCells(std::span<const Point> points, std::span<const Disc> discs, HitCounts& hits,
                       DiscPair* met, CellTuning tuning) {
    return countCells<false, Disc>(points, discs, hits, 0, met, tuning, {}, {});
}

CellCount countByCells(std::span<const Point> points, std::vector<ActiveDisc>& discs,
                       HitCounts& hitsById, size_t ids, CellTuning tuning, DiscPair* met) {
    return countCells<true, ActiveDisc>(points, discs, hitsById, ids, met, tuning, releaseOf(discs),
                                        {}, false);
}

bool crowdsLines(std::span<const ActiveDisc> discs, uint64_t least) {
    return !discs.empty() && crossedBy(discs, least);
}

bool crowdsLines(std::span<const Disc> discs, uint64_t least) {
    return !discs.empty() && crossedBy(discs, least);
}

CellCount countByCells(Input& input, HitCounts& hits, DiscPair* met, CellTuning tuning,
                       bool crossingMeasured) {
    return countCells<false, Disc>(input.points, input.discs, hits, 0, met, tuning,
                                   releaseOf(input.discs), releaseOf(input.points),
                                   !crossingMeasured);
}

}  // namespace dc
