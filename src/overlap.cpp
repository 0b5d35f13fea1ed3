#include "overlap.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <memory>
#include <vector>

#include "active_set.hpp"
#include "cpu.hpp"
#include "radix_sort.hpp"

namespace dc {

namespace {

// A disc with its index in the list checked.
struct IdDisc {
    int32_t cx, cy, r, id;
};

bool meet(const IdDisc& a, const IdDisc& b) {
    return discsMeet({a.cx, a.cy, a.r}, {b.cx, b.cy, b.r});
}

DiscPair pairOf(const IdDisc& a, const IdDisc& b) {
    return orderedPair(a.id, b.id);
}

// ---- the sweep ------------------------------------------------------------------------------
//
// The discs are sorted once by centre (cy, then cx, ties in list order) into positions; that
// order never changes. A vertical line sweeps from left to right and holds the discs it
// crosses: disc d from x = cx - r to x = cx + r inclusive, so it opens at cx - r and closes
// at cx + r, and at one x every open comes before every close. On an open the new disc is
// tested against the held discs just before and just after it in centre order; on a close
// the held discs just before and just after it are tested against each other. A bitmap over
// the positions finds those neighbours in O(log64 M). The first pair that meets ends the sweep.
//
// Why it finds a pair whenever two discs meet. Among the pairs that meet take those whose
// common part (closed and convex) reaches furthest left, at x = x0, and among them the pair
// (A, B), A before B in centre order, with the fewest discs held between them while the line
// is at x0. The events applied up to that moment (opens at x <= x0, closes at x < x0) leave
// held exactly the discs whose x range [cx - r, cx + r] contains x0, A and B among them. Say a
// disc C is held between them: cyA <= cyC <= cyB. On the line x = x0 each held disc cuts a
// closed interval around its own cy; the intervals of A and B share a point of both discs,
// so together they cover [cyA, cyB], and C's interval, which holds cyC, meets one of them.
// Then C meets A or B at x0, their common part reaches no further left than x0, so exactly
// to x0, and fewer held discs lie between C and that one than between A and B: a
// contradiction. So A and B are neighbours among the held discs at x0. The last event
// before that moment that made them neighbours was the open of A or B (which tests its new
// disc against both neighbours) or the close of the one disc between them (which tests its
// two neighbours): either way that event tested A against B, unless the sweep had already
// stopped at another pair that meets.
std::optional<DiscPair> sweepDiscs(std::vector<IdDisc>& discs) {
    const size_t n = discs.size();
    if (n < 2) return std::nullopt;
    assert(n < (size_t{1} << 31) && "sweepDiscs: too many discs");
    SortScratch scratch;
    radixSort<IdDisc>(
        discs, scratch.as<IdDisc>(n), [](const IdDisc& d) { return centreKey(d.cx, d.cy); }, 64);

    // Events: the sweep position offset by 2^32 (then it lies in [1, 2^33)) above the disc's
    // position (31 bits), sorted by position alone.
    constexpr int kPosBits = 31;
    constexpr uint64_t kPosMask = (uint64_t{1} << kPosBits) - 1;
    constexpr int64_t kXBias = int64_t{1} << 32;
    std::vector<uint64_t> opens(n);
    std::vector<uint64_t> closes(n);
    for (size_t p = 0; p < n; ++p) {
        const IdDisc& d = discs[p];
        opens[p] = (static_cast<uint64_t>(int64_t{d.cx} - d.r + kXBias) << kPosBits) | p;
        closes[p] = (static_cast<uint64_t>(int64_t{d.cx} + d.r + kXBias) << kPosBits) | p;
    }
    const auto x = [](uint64_t e) { return e >> kPosBits; };
    radixSort<uint64_t>(opens, scratch.as<uint64_t>(n), x, 33);
    radixSort<uint64_t>(closes, scratch.as<uint64_t>(n), x, 33);

    LevelBitmap held = makeLevelBitmap(n);
    return withView(held, [&](const auto& v) -> std::optional<DiscPair> {
        size_t i = 0;
        for (size_t j = 0; j < n;) {
            if (i < n && x(opens[i]) <= x(closes[j])) {
                const size_t p = opens[i++] & kPosMask;
                setBit(v, p);
                const int64_t below = prevSet(v, p);
                const int64_t above = nextSet(v, p + 1);
                if (below >= 0 && meet(discs[size_t(below)], discs[p]))
                    return pairOf(discs[size_t(below)], discs[p]);
                if (above >= 0 && meet(discs[p], discs[size_t(above)]))
                    return pairOf(discs[p], discs[size_t(above)]);
            } else {
                const size_t p = closes[j++] & kPosMask;
                clearBit(v, p);
                const int64_t below = prevSet(v, p);
                const int64_t above = nextSet(v, p + 1);
                if (below >= 0 && above >= 0 && meet(discs[size_t(below)], discs[size_t(above)]))
                    return pairOf(discs[size_t(below)], discs[size_t(above)]);
            }
        }
        return std::nullopt;
    });
}

// ---- the grid filter ------------------------------------------------------------------------
//
// Square cells of side s = 2^k over the centres' extent (widened by s/2 on every side, and
// clamped: a coordinate beyond the grid falls in its border cells, so the map from x to its
// column, and from y to its row, is monotone over all of int32). The extent is that of a
// sample of the discs, and k is the least that keeps the cells within kCellsPerDisc a disc,
// raised a little if many sampled discs would count as large. A disc with 2r < s is small:
// its bounding box touches at most 2 x 2 cells, and it is listed in each of them. Three kinds
// of pairs, each covered:
//  * Two small discs that meet share a point p, which lies in both bounding boxes, so the
//    cell of p (by the monotone maps) lists both: testing every pair listed in one cell
//    finds them.
//  * A large disc D and a small one that meet share a point p in a cell that lists the small
//    one and that D reaches. Row by row, the cells D reaches lie within the columns of the
//    x range of D's widest chord in that row (rounded outward; a border row stands for all y
//    beyond it), and every disc listed there is tested against D.
//  * Two large discs: the sweep, on the large discs alone.
// The filter gives up when the cells are crowded (more pairs to test than kPairsPerDisc a
// disc) or the large discs reach too many rows and listed discs (kScanPerDisc a disc), so it
// costs O(M) whatever the input. Its loops avoid branches on the data where they can: the
// inputs it is for put discs in cells in no predictable pattern.
constexpr uint64_t kCellsPerDisc = 2;
constexpr uint64_t kPairsPerDisc = 4;
constexpr uint64_t kScanPerDisc = 8;
constexpr uint64_t kScanFloor = 1 << 16;  // and this many for any input
constexpr size_t kSampleSize = 4096;

struct Grid {
    int k = 0;
    int64_t x0 = 0, y0 = 0;  // the lower left corner of cell (0, 0)
    int64_t cols = 0, rows = 0;

    int64_t col(int64_t x) const { return std::clamp<int64_t>((x - x0) >> k, 0, cols - 1); }
    int64_t row(int64_t y) const { return std::clamp<int64_t>((y - y0) >> k, 0, rows - 1); }
};

// The grid for m discs whose sampled centres span [minX, maxX] x [minY, maxY], and whose
// sampled radii have `wide[b]` of bit width b (of `sampled`).
Grid gridFor(int64_t minX, int64_t maxX, int64_t minY, int64_t maxY, size_t m,
             const std::array<uint32_t, 33>& wide, size_t sampled) {
    const uint64_t budget = kCellsPerDisc * m + 16;
    assert(budget < 0x3FFF'FFFF && "gridFor: too many discs");
    const auto shape = [&](Grid& g) {
        const int64_t half = (int64_t{1} << g.k) >> 1;
        g.cols = ((maxX - minX + 2 * half) >> g.k) + 1;
        g.rows = ((maxY - minY + 2 * half) >> g.k) + 1;
        g.x0 = minX - half;
        g.y0 = minY - half;
        return uint64_t(g.cols) <= budget && uint64_t(g.rows) <= budget / uint64_t(g.cols);
    };
    Grid g;
    while (!shape(g))
        ++g.k;
    // Large discs at side 2^k: radius bit width >= k. Up to four times fewer cells while more
    // than one sampled disc in 32 would be large (discs much larger than their spacing, as
    // along a row).
    const auto large = [&](int k) {
        uint64_t n = 0;
        for (int b = std::max(k, 0); b <= 32; ++b)
            n += wide[size_t(b)];
        return n;
    };
    for (int step = 0; step < 2 && large(g.k) * 32 > sampled; ++step) {
        ++g.k;
        shape(g);
    }
    return g;
}

// floor(sqrt(v)) rounded up, with room beyond the error of the double root: v < 2^63 rounds
// to double within 2^-53 of itself, and its root is at most 2^31.5.
int64_t rootUp(uint64_t v) {
    return static_cast<int64_t>(std::sqrt(static_cast<double>(v))) + 2;
}

// Where each disc lies in grid g, one word a disc: for a small disc its first cell, and
// whether it reaches into the next column (bit 30) and the next row (bit 31), a small disc
// spanning at most two of each; kLargeDisc for a large one. A loop without branches, which
// the compiler turns into vector code for the instruction set it is built for.
constexpr uint32_t kCellBits = 0x3FFF'FFFF;  // more than kCellsPerDisc * m + 16 cells
constexpr uint32_t kLargeDisc = kCellBits;

inline void locateAll(const Disc* discs, size_t m, const Grid& g, uint64_t smallBelow,
                      bool anySmall, uint32_t* where) {
    for (size_t i = 0; i < m; ++i) {
        const Disc& d = discs[i];
        const int64_t c0 = g.col(int64_t{d.cx} - d.r), r0 = g.row(int64_t{d.cy} - d.r);
        const uint32_t right = g.col(int64_t{d.cx} + d.r) != c0;
        const uint32_t up = g.row(int64_t{d.cy} + d.r) != r0;
        const uint32_t packed =
            (uint32_t(r0) * uint32_t(g.cols) + uint32_t(c0)) | right << 30 | up << 31;
        const bool small = (uint64_t(uint32_t(d.r)) < smallBelow) & (anySmall | (d.r == 0));
        where[i] = small ? packed : kLargeDisc;
    }
}

void locatePortable(const Disc* discs, size_t m, const Grid& g, uint64_t smallBelow, bool anySmall,
                    uint32_t* where) {
    locateAll(discs, m, g, smallBelow, anySmall, where);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define DC_OVERLAP_WIDE 1
__attribute__((target("avx2"), flatten)) void locateAvx2(const Disc* discs, size_t m, const Grid& g,
                                                         uint64_t smallBelow, bool anySmall,
                                                         uint32_t* where) {
    locateAll(discs, m, g, smallBelow, anySmall, where);
}
__attribute__((target("avx512f,avx512vl,avx512bw"), flatten)) void locateAvx512(
    const Disc* discs, size_t m, const Grid& g, uint64_t smallBelow, bool anySmall,
    uint32_t* where) {
    locateAll(discs, m, g, smallBelow, anySmall, where);
}
#endif

}  // namespace

namespace detail {

bool vectorPathAvailable(VectorPath path) {
#if DC_OVERLAP_WIDE
    if (path == VectorPath::Avx512)
        return cpuHasAll(CpuFeature::Avx512F, CpuFeature::Avx512Vl, CpuFeature::Avx512Bw);
    if (path == VectorPath::Avx2) return cpuHas(CpuFeature::Avx2);
#endif
    return path == VectorPath::Best || path == VectorPath::Portable;
}

namespace {

// locateAll in the widest form this processor has, at most `path`.
void locateWith(VectorPath path, const Disc* discs, size_t m, const Grid& g, uint64_t smallBelow,
                bool anySmall, uint32_t* where) {
    switch (formToRun(path, vectorPathAvailable(VectorPath::Avx512),
                      vectorPathAvailable(VectorPath::Avx2))) {
#if DC_OVERLAP_WIDE
        case VectorPath::Avx512:
            return locateAvx512(discs, m, g, smallBelow, anySmall, where);
        case VectorPath::Avx2:
            return locateAvx2(discs, m, g, smallBelow, anySmall, where);
#endif
        default:
            return locatePortable(discs, m, g, smallBelow, anySmall, where);
    }
}

}  // namespace

GridVerdict gridCheck(std::span<const Disc> discs, DiscPair& met, VectorPath path) {
    const size_t m = discs.size();
    if (m < 2) return GridVerdict::Disjoint;
    const size_t stride = std::max<size_t>(m / kSampleSize, 1);
    int32_t minX = discs[0].cx, maxX = minX, minY = discs[0].cy, maxY = minY;
    std::array<uint32_t, 33> wide{};
    size_t sampled = 0;
    for (size_t i = 0; i < m; i += stride, ++sampled) {
        const Disc& d = discs[i];
        minX = std::min(minX, d.cx);
        maxX = std::max(maxX, d.cx);
        minY = std::min(minY, d.cy);
        maxY = std::max(maxY, d.cy);
        ++wide[size_t(std::bit_width(uint32_t(d.r)))];
    }
    const Grid g = gridFor(minX, maxX, minY, maxY, m, wide, sampled);
    const size_t cells = size_t(g.cols * g.rows);
    const uint64_t smallBelow = uint64_t{1} << std::max(g.k - 1, 0);  // small: r < this
    const bool anySmall = g.k > 0;                                    // at k = 0, r = 0 only

    // Where each disc lies, then each small disc counted in the cells its bounding box
    // touches; the large ones set aside.
    const auto cols = size_t(g.cols);
    std::vector<uint32_t> where(m);
    locateWith(path, discs.data(), m, g, smallBelow, anySmall, where.data());
    std::vector<uint32_t> start(cells + 1, 0);
    std::vector<IdDisc> large;
    for (size_t i = 0; i < m; ++i) {
        const uint32_t w = where[i];
        if (w == kLargeDisc) {
            large.push_back({discs[i].cx, discs[i].cy, discs[i].r, int32_t(i)});
            continue;
        }
        const size_t base = w & kCellBits;
        ++start[base];
        if ((w >> 30) == 0) continue;  // most discs lie in one cell
        const bool right = (w >> 30) & 1, up = w >> 31;
        if (right) ++start[base + 1];
        if (up) ++start[base + cols];
        if (right & up) ++start[base + cols + 1];
    }
    uint64_t pairs = 0;
    uint32_t listed = 0;
    for (size_t c = 0; c < cells; ++c) {
        const uint32_t here = start[c];
        pairs += uint64_t{here} * (here - (here > 0)) / 2;
        listed += here;
        start[c] = listed;  // the end of cell c's list for now
    }
    start[cells] = listed;
    if (pairs > kPairsPerDisc * m) return GridVerdict::GaveUp;

    // The lists, cell after cell; each cell's start is its first entry once all are placed.
    const auto entries = std::make_unique_for_overwrite<IdDisc[]>(listed);
    for (size_t i = 0; i < m; ++i) {
        const uint32_t w = where[i];
        if (w == kLargeDisc) continue;
        const Disc& d = discs[i];
        const IdDisc e{d.cx, d.cy, d.r, int32_t(i)};
        const size_t base = w & kCellBits;
        entries[--start[base]] = e;
        if ((w >> 30) == 0) continue;
        const bool right = (w >> 30) & 1, up = w >> 31;
        if (right) entries[--start[base + 1]] = e;
        if (up) entries[--start[base + cols]] = e;
        if (right & up) entries[--start[base + cols + 1]] = e;
    }

    for (size_t c = 0; c < cells; ++c) {
        const uint32_t first = start[c], end = start[c + 1];
        if (end - first < 2) continue;
        bool any = false;
        for (uint32_t i = first; i + 1 < end; ++i)
            for (uint32_t j = i + 1; j < end; ++j)
                any |= discsMeetFlat(entries[i], entries[j]);
        if (!any) continue;
        for (uint32_t i = first; i + 1 < end; ++i)
            for (uint32_t j = i + 1; j < end; ++j)
                if (discsMeetFlat(entries[i], entries[j])) {
                    met = pairOf(entries[i], entries[j]);
                    return GridVerdict::Met;
                }
    }

    // Each large disc against the small ones listed in the cells it reaches.
    uint64_t scanned = 0;
    const uint64_t scanBudget = kScanPerDisc * m + kScanFloor;
    const int64_t side = int64_t{1} << g.k;
    constexpr int64_t kFar = int64_t{1} << 40;  // beyond every coordinate
    for (const IdDisc& d : large) {
        const int64_t r = d.r;
        const uint64_t rr = uint64_t(r) * uint64_t(r);
        const int64_t rowHi = g.row(d.cy + r);
        for (int64_t row = g.row(d.cy - r); row <= rowHi; ++row) {
            // The y the row stands for, [yLo, yHi), and the nearest of them to cy.
            const int64_t yLo = row == 0 ? -kFar : g.y0 + row * side;
            const int64_t yHi = row == g.rows - 1 ? kFar : g.y0 + (row + 1) * side;
            const int64_t nearDy = std::max<int64_t>({0, yLo - d.cy, d.cy - yHi});
            ++scanned;
            if (nearDy > r) continue;
            const int64_t reach = rootUp(rr - uint64_t(nearDy * nearDy));
            const size_t base = size_t(row * g.cols);
            const uint32_t first = start[base + size_t(g.col(d.cx - reach))];
            const uint32_t end = start[base + size_t(g.col(d.cx + reach)) + 1];
            scanned += end - first;
            bool any = false;
            for (uint32_t e = first; e < end; ++e)
                any |= discsMeetFlat(d, entries[e]);
            if (any) {
                for (uint32_t e = first;; ++e)
                    if (discsMeetFlat(d, entries[e])) {
                        met = pairOf(d, entries[e]);
                        return GridVerdict::Met;
                    }
            }
            if (scanned > scanBudget) return GridVerdict::GaveUp;
        }
    }

    if (const auto found = sweepDiscs(large)) {
        met = *found;
        return GridVerdict::Met;
    }
    return GridVerdict::Disjoint;
}

std::optional<DiscPair> sweepCheck(std::span<const Disc> discs) {
    std::vector<IdDisc> all(discs.size());
    for (size_t i = 0; i < discs.size(); ++i)
        all[i] = {discs[i].cx, discs[i].cy, discs[i].r, int32_t(i)};
    return sweepDiscs(all);
}

}  // namespace detail

std::optional<DiscPair> findOverlap(std::span<const Disc> discs) {
    DiscPair met;
    switch (detail::gridCheck(discs, met)) {
        case detail::GridVerdict::Disjoint:
            return std::nullopt;
        case detail::GridVerdict::Met:
            return met;
        case detail::GridVerdict::GaveUp:
            break;
    }
    return detail::sweepCheck(discs);
}

namespace {

// ---- the strip walk, for a band's discs in their order by cy ------------------------------
//
// R is the largest radius but for the few largest discs (at most one in kFewLarge), which are
// set aside. A large disc that meets a small one has it within r + R of its cy: each large
// disc is tested against every disc of that stretch of the list (by bisection), and the large
// ones against each other. Two small discs that meet are at most 2R apart in x and in y
// (r1 + r2 <= 2R); they are found in one of two ways.
//  * A sparse band, where no small disc has more than kWindow discs within 2R below it by cy:
//    every disc that lies further back in the list than the kWindow before it lies more than
//    2R below it (the list is in order by cy), so testing each disc against the kWindow
//    before it tests every pair of small discs that may meet. The test has a fixed length
//    and runs over blocks of the list without branches, in vector code; the first block in
//    which a small disc has more within 2R below it sends the band to the strips.
//  * Strips of height 2R by cy, runs of the list: a strip starts at the first disc at or
//    above the top of the one before, so a strip below the one before lies more than 2R
//    below this one, and two small discs that meet lie in one strip or in two that follow
//    each other. Two strips that follow each other with few discs together are tested pair
//    by pair; otherwise each strip's small discs are sorted by cx, and a walk along each strip
//    and the one before, by cx, tests every pair within 2R in x.
// Past kWalkTestsPerDisc tests a disc (not counting the sparse band's, at most kWindow a
// disc) the walk gives up (radii spread over the whole range, or crowds of small discs near
// large ones), so that it stays linear.
//
// The tests run over ranges of records laid out in a row, without branches on the data, and
// only a range that holds a pair is searched again for it. A strip comes out of the band in
// runs already in order by cx where rows of one cy are (rows of a band are often in order), so
// it is sorted by merging its runs where they are few.
constexpr size_t kFewLarge = 32;
constexpr uint64_t kWalkTestsPerDisc = 16;
constexpr uint64_t kWalkTestsFloor = 1 << 12;
constexpr size_t kInsertionSortMax = 16;  // strips of at most this many: insertion sort
constexpr size_t kMergedRunsMax = 16;     // strips of at most this many runs: merged
constexpr size_t kFewInStrips = 16;       // two strips of at most this many: tested in full
constexpr size_t kWindowBlock = 1024;     // discs a window test

enum class Walk { Disjoint, Met, GaveUp };

// discsMeetFlat for two discs of a band, in gaps of 32 bits: |dx|, |dy| < 2^32 and d = r1 + r2
// < 2^32 fit, and their squares are products of two 32-bit numbers, which vector units have.
inline uint32_t gap32(int32_t u, int32_t v) {
    return u >= v ? uint32_t(u) - uint32_t(v) : uint32_t(v) - uint32_t(u);
}
inline bool meetNarrow(const ActiveDisc& a, const ActiveDisc& b) {
    const uint32_t dx = gap32(a.cx, b.cx), dy = gap32(a.cy, b.cy);
    const uint32_t d = uint32_t(a.r) + uint32_t(b.r);
    return (dx <= d) & (dy <= d) & (uint64_t{dx} * dx <= uint64_t{d} * d - uint64_t{dy} * dy);
}

// The window test of a sparse band: for each disc p of [from, to) (from > kWindow), whether
// it may meet one of the kWindow discs before it in the list (`met`, by the float test: the
// caller tests the block's pairs exactly where it is set), and whether a disc more than
// kWindow before a small one (r <= big) lies within 2R below it (`crowded`). One loop without
// branches in 32-bit lanes, which the compiler turns into vector code: the list is in order
// by cy, so a.cy - b.cy lies in [0, 2^32) and is exact as unsigned, and 2R < 2^32. Why the
// float test: the exact one, in 64-bit lanes, took twice the time.
constexpr size_t kWindow = 4;
struct WindowVerdict {
    bool met = false;
    bool crowded = false;
};

inline WindowVerdict windowAll(const ActiveDisc* discs, size_t from, size_t to, int32_t big,
                               int64_t reach) {
    uint32_t met = 0, crowded = 0;
    const auto reach32 = static_cast<uint32_t>(reach);
    for (size_t p = from; p < to; ++p) {
        const ActiveDisc a = discs[p];
        for (size_t k = 1; k <= kWindow; ++k)
            met |= discsMayMeet(a, discs[p - k]);
        const uint32_t rise =
            static_cast<uint32_t>(a.cy) - static_cast<uint32_t>(discs[p - kWindow - 1].cy);
        crowded |= (rise <= reach32) & (a.r <= big);
    }
    return {met != 0, crowded != 0};
}

// Whether d meets a disc of [from, to), exactly: a loop without branches over a range. Why
// not the float test: a range is long (a large disc's stretch of the band), and a pair that
// the float test lets through would send the caller over the whole range again.
inline bool rangeAll(const ActiveDisc& d, const ActiveDisc* from, const ActiveDisc* to) {
    uint32_t met = 0;
    for (const ActiveDisc* e = from; e < to; ++e)
        met |= meetNarrow(d, *e);
    return met != 0;
}

// The least and greatest radius of n >= 1 discs, and how many have the least (n where all
// have one radius): a pass, and a second only where the radii differ.
struct RadiusSpread {
    int32_t least = 0;
    int32_t most = 0;
    size_t atLeast = 0;
};

inline RadiusSpread radiiAll(const ActiveDisc* discs, size_t n) {
    int32_t least = discs[0].r, most = least;
    for (size_t i = 0; i < n; ++i) {
        least = std::min(least, discs[i].r);
        most = std::max(most, discs[i].r);
    }
    size_t atLeast = n;
    if (least != most) {
        uint32_t count = 0;  // n < 2^31
        for (size_t i = 0; i < n; ++i)
            count += discs[i].r == least;
        atLeast = count;
    }
    return {least, most, atLeast};
}

// Whether one of the kLargeScan discs from `from` has a radius above `big`.
constexpr size_t kLargeScan = 64;
inline bool anyLargeIn(const ActiveDisc* from, int32_t big) {
    uint32_t any = 0;
    for (size_t i = 0; i < kLargeScan; ++i)
        any |= from[i].r > big;
    return any != 0;
}

// The first of discs [p, n) whose radius is above `big`, or n: blocks with none passed over
// by a loop without branches, then the block that has one searched disc by disc.
inline size_t nextLargeAll(const ActiveDisc* discs, size_t p, size_t n, int32_t big) {
    while (p + kLargeScan <= n && !anyLargeIn(discs + p, big))
        p += kLargeScan;
    while (p < n && discs[p].r <= big)
        ++p;
    return p;
}

RadiusSpread radiiPortable(const ActiveDisc* discs, size_t n) {
    return radiiAll(discs, n);
}

size_t nextLargePortable(const ActiveDisc* discs, size_t p, size_t n, int32_t big) {
    return nextLargeAll(discs, p, n, big);
}

bool rangePortable(const ActiveDisc& d, const ActiveDisc* from, const ActiveDisc* to) {
    return rangeAll(d, from, to);
}

WindowVerdict windowPortable(const ActiveDisc* discs, size_t from, size_t to, int32_t big,
                             int64_t reach) {
    return windowAll(discs, from, to, big, reach);
}

#if DC_OVERLAP_WIDE
__attribute__((target("avx2"), flatten)) WindowVerdict windowAvx2(const ActiveDisc* discs,
                                                                  size_t from, size_t to,
                                                                  int32_t big, int64_t reach) {
    return windowAll(discs, from, to, big, reach);
}
__attribute__((target("avx512f,avx512vl,avx512bw"), flatten)) WindowVerdict windowAvx512(
    const ActiveDisc* discs, size_t from, size_t to, int32_t big, int64_t reach) {
    return windowAll(discs, from, to, big, reach);
}
__attribute__((target("avx2"), flatten)) RadiusSpread radiiAvx2(const ActiveDisc* discs, size_t n) {
    return radiiAll(discs, n);
}
__attribute__((target("avx512f,avx512vl,avx512bw"), flatten)) RadiusSpread radiiAvx512(
    const ActiveDisc* discs, size_t n) {
    return radiiAll(discs, n);
}
__attribute__((target("avx2"), flatten)) size_t nextLargeAvx2(const ActiveDisc* discs, size_t p,
                                                              size_t n, int32_t big) {
    return nextLargeAll(discs, p, n, big);
}
__attribute__((target("avx512f,avx512vl,avx512bw"), flatten)) size_t nextLargeAvx512(
    const ActiveDisc* discs, size_t p, size_t n, int32_t big) {
    return nextLargeAll(discs, p, n, big);
}
__attribute__((target("avx2"), flatten)) bool rangeAvx2(const ActiveDisc& d, const ActiveDisc* from,
                                                        const ActiveDisc* to) {
    return rangeAll(d, from, to);
}
__attribute__((target("avx512f,avx512vl,avx512bw"), flatten)) bool rangeAvx512(
    const ActiveDisc& d, const ActiveDisc* from, const ActiveDisc* to) {
    return rangeAll(d, from, to);
}
#endif

// The widest vector form this processor has, at most `path`.
VectorForm bandForm(VectorForm path) {
    return formToRun(path, detail::vectorPathAvailable(VectorForm::Avx512),
                     detail::vectorPathAvailable(VectorForm::Avx2));
}

// The instance of one of the loops above that `form` (bandForm's) runs.
#if DC_OVERLAP_WIDE
#define DC_BAND_FORMS(loop) loop##Portable, loop##Avx2, loop##Avx512
#else
#define DC_BAND_FORMS(loop) loop##Portable, loop##Portable, loop##Portable
#endif
template <typename Loop>
Loop inForm(VectorForm form, Loop portable, Loop avx2, Loop avx512) {
    switch (form) {
        case VectorForm::Avx512:
            return avx512;
        case VectorForm::Avx2:
            return avx2;
        default:
            return portable;
    }
}

// The first disc of [from, to) that meets d, or `to`: every pair tested (by `form`'s vector
// code where the range is long), then the range searched again only where one meets.
constexpr ptrdiff_t kLongRange = 64;
inline const ActiveDisc* firstMeeting(VectorForm form, const ActiveDisc& d, const ActiveDisc* from,
                                      const ActiveDisc* to) {
    if (to - from >= kLongRange) {
        if (!inForm(form, DC_BAND_FORMS(range))(d, from, to)) return to;
    } else {
        bool any = false;
        for (const ActiveDisc* e = from; e < to; ++e)
            any |= discsMeetFlat(d, *e);
        if (!any) return to;
    }
    while (!discsMeetFlat(d, *from))
        ++from;
    return from;
}

bool byCx(const ActiveDisc& a, const ActiveDisc& b) {
    return a.cx < b.cx;
}

// Sorts one strip's discs by cx; `runs` holds the starts of its runs in order by cx (the
// first is 0), or of its first kMergedRunsMax + 1 where it has more. `keys` and `spare` are
// scratch.
void sortStrip(std::vector<ActiveDisc>& strip, std::vector<size_t>& runs,
               std::vector<uint64_t>& keys, std::vector<ActiveDisc>& spare) {
    const size_t m = strip.size();
    if (runs.size() <= 1) return;
    if (m <= kInsertionSortMax) {
        for (size_t i = runs[1]; i < m; ++i) {
            const ActiveDisc d = strip[i];
            size_t j = i;
            for (; j > 0 && strip[j - 1].cx > d.cx; --j)
                strip[j] = strip[j - 1];
            strip[j] = d;
        }
        return;
    }
    spare.resize(m);
    if (runs.size() <= kMergedRunsMax) {
        // Neighbouring runs merged, pass after pass, from one buffer to the other.
        runs.push_back(m);
        while (runs.size() > 2) {
            size_t kept = 0;
            for (size_t k = 0; k + 1 < runs.size(); k += 2) {
                const size_t a = runs[k], b = runs[k + 1];
                const size_t c = k + 2 < runs.size() ? runs[k + 2] : b;
                std::merge(strip.begin() + ptrdiff_t(a), strip.begin() + ptrdiff_t(b),
                           strip.begin() + ptrdiff_t(b), strip.begin() + ptrdiff_t(c),
                           spare.begin() + ptrdiff_t(a), byCx);
                runs[kept++] = a;
            }
            runs[kept++] = m;
            runs.resize(kept);
            std::swap(strip, spare);
        }
        return;
    }
    // By 64-bit keys: cx offset by 2^31 above the place in the strip.
    keys.resize(m);
    for (size_t i = 0; i < m; ++i)
        keys[i] = uint64_t{static_cast<uint32_t>(strip[i].cx) ^ 0x8000'0000u} << 32 | i;
    std::sort(keys.begin(), keys.end());
    for (size_t k = 0; k < m; ++k)
        spare[k] = strip[keys[k] & 0xFFFF'FFFFu];
    std::swap(strip, spare);
}

Walk stripWalk(std::span<const ActiveDisc> discs, VectorForm path, DiscPair& met) {
    const size_t n = discs.size();
    if (n < 2) return Walk::Disjoint;
    const VectorForm form = bandForm(path);
    // R: at most n / kFewLarge discs are larger (where all but so many have the least radius,
    // that radius).
    const auto [least, most, atLeast] = inForm(form, DC_BAND_FORMS(radii))(discs.data(), n);
    int64_t big = least;
    if (n - atLeast > n / kFewLarge) {
        const auto radii = std::make_unique_for_overwrite<int32_t[]>(n);
        for (size_t i = 0; i < n; ++i)
            radii[i] = discs[i].r;
        int32_t* const nth = radii.get() + (n - 1 - n / kFewLarge);
        std::nth_element(radii.get(), nth, radii.get() + n);
        big = *nth;
    }
    const bool anyLarge = most > big;
    const int64_t height = std::max<int64_t>(2 * big, 1);
    uint64_t tests = 0;
    const uint64_t budget = kWalkTestsPerDisc * n + kWalkTestsFloor;
    // Whether d meets a disc of [from, to); if so `met` names the pair.
    const auto meetsAny = [&](const ActiveDisc& d, const ActiveDisc* from, const ActiveDisc* to) {
        tests += uint64_t(to - from);
        const ActiveDisc* e = firstMeeting(form, d, from, to);
        if (e == to) return false;
        met = orderedPair(d.id, e->id);
        return true;
    };

    // The large discs, each against every disc of its stretch and the large discs before it.
    const ActiveDisc* const all = discs.data();
    const auto below = [](const ActiveDisc& e, int64_t y) { return e.cy < y; };
    std::vector<ActiveDisc> large;
    for (size_t p = 0; anyLarge; ++p) {
        p = inForm(form, DC_BAND_FORMS(nextLarge))(all, p, n, static_cast<int32_t>(big));
        if (p >= n) break;
        const ActiveDisc& d = discs[p];
        const int64_t reach = int64_t{d.r} + big;
        const ActiveDisc* lo = std::lower_bound(all, all + p, int64_t{d.cy} - reach, below);
        const ActiveDisc* hi =
            std::lower_bound(all + p + 1, all + n, int64_t{d.cy} + reach + 1, below);
        if (meetsAny(d, lo, all + p) || meetsAny(d, all + p + 1, hi)) return Walk::Met;
        for (const ActiveDisc& e : large)
            if (meetsAny(d, &e, &e + 1)) return Walk::Met;
        if (tests > budget) return Walk::GaveUp;
        large.push_back(d);
    }
    std::vector<ActiveDisc>().swap(large);

    // A sparse band: each disc against the kWindow discs before it in the list (large ones
    // among them, which is harmless), block after block, while no small disc has more within
    // 2R below it; the first block where one does sends the band to the strips (which test
    // its pairs again, from the start).
    const int64_t reach = 2 * big;
    const auto small = static_cast<int32_t>(big);
    bool sparse = true;
    for (size_t p = 1; p <= kWindow && p < n; ++p)
        if (meetsAny(discs[p], all, all + p)) return Walk::Met;
    for (size_t from = kWindow + 1; from < n && sparse;) {
        const size_t to = std::min(n, from + kWindowBlock);
        const WindowVerdict v = inForm(form, DC_BAND_FORMS(window))(all, from, to, small, reach);
        if (v.met) {
            for (size_t p = from; p < to; ++p)
                if (meetsAny(discs[p], all + p - kWindow, all + p)) return Walk::Met;
        }
        sparse = !v.crowded;
        from = to;
    }
    if (sparse) return Walk::Disjoint;

    // The strips. Where this strip and the one before hold few discs together, each disc is
    // tested against those before it in the list in both (large ones among them); otherwise
    // the small discs of both are walked in order by cx, each strip's copied out and sorted.
    std::vector<ActiveDisc> here, before, spare;
    std::vector<uint64_t> keys;
    std::vector<size_t> runs;
    // A strip's small discs copied out in order by cx.
    const auto sortedCopy = [&](size_t from, size_t to, std::vector<ActiveDisc>& out) {
        if (anyLarge) {
            out.clear();
            for (size_t p = from; p < to; ++p)
                if (discs[p].r <= big) out.push_back(discs[p]);
        } else {
            out.assign(all + from, all + to);
        }
        // The runs' starts, up to one more than may be merged (more are sorted by keys).
        runs.assign(1, 0);
        for (size_t i = 1; i < out.size() && runs.size() <= kMergedRunsMax; ++i)
            if (out[i].cx < out[i - 1].cx) runs.push_back(i);
        sortStrip(out, runs, keys, spare);
    };
    size_t lastFrom = 0, lastTo = 0;  // the strip before, in the list
    bool beforeCopied = false;        // whether `before` holds its sorted copy
    for (size_t from = 0; from < n;) {
        // The discs are in order by cy, so the strip ends at the first that reaches the next
        // strip's bottom: found by steps that double, then by bisection.
        const int64_t next = int64_t{discs[from].cy} + height;
        size_t to = from + 1, step = 1;
        while (to < n && discs[to].cy < next) {
            to = std::min(n, from + 2 * step);
            step *= 2;
        }
        to = size_t(std::lower_bound(all + from + step / 2, all + to, next, below) - all);
        if (to - lastFrom <= kFewInStrips) {
            for (size_t p = from; p < to; ++p)
                if (meetsAny(discs[p], all + lastFrom, all + p)) return Walk::Met;
            beforeCopied = false;
        } else {
            sortedCopy(from, to, here);
            if (!beforeCopied) sortedCopy(lastFrom, lastTo, before);
            const ActiveDisc* const first = here.data();
            const ActiveDisc* const last = first + here.size();
            const ActiveDisc* const beforeEnd = before.data() + before.size();
            // The windows within 2R in x: [i + 1, ahead) here, [low, high) in the strip below.
            const ActiveDisc* ahead = first;
            const ActiveDisc* low = before.data();
            const ActiveDisc* high = low;
            for (const ActiveDisc* i = first; i < last; ++i) {
                const int64_t x = i->cx;
                ahead = std::max(ahead, i + 1);
                while (ahead < last && ahead->cx - x <= reach)
                    ++ahead;
                if (meetsAny(*i, i + 1, ahead)) return Walk::Met;
                while (low < beforeEnd && x - low->cx > reach)
                    ++low;
                high = std::max(high, low);
                while (high < beforeEnd && high->cx - x <= reach)
                    ++high;
                if (meetsAny(*i, low, high)) return Walk::Met;
                if (tests > budget) return Walk::GaveUp;
            }
            std::swap(here, before);
            beforeCopied = true;
        }
        if (tests > budget) return Walk::GaveUp;
        lastFrom = from;
        lastTo = to;
        from = to;
    }
    return Walk::Disjoint;
}

}  // namespace

std::optional<DiscPair> detail::bandCheck(std::span<const ActiveDisc> discs, VectorPath path) {
    DiscPair met;
    switch (stripWalk(discs, path, met)) {
        case Walk::Disjoint:
            return std::nullopt;
        case Walk::Met:
            return met;
        case Walk::GaveUp:
            break;
    }
    std::vector<Disc> plain(discs.size());
    for (size_t i = 0; i < discs.size(); ++i)
        plain[i] = {discs[i].cx, discs[i].cy, discs[i].r};
    const std::optional<DiscPair> found = findOverlap(plain);
    if (!found) return std::nullopt;
    return orderedPair(discs[size_t(found->first)].id, discs[size_t(found->second)].id);
}

std::optional<DiscPair> findOverlapInBand(std::span<const ActiveDisc> discs) {
    return detail::bandCheck(discs, detail::VectorPath::Best);
}

}  // namespace dc
