#include "bands.hpp"

#include <algorithm>
#include <cassert>
#include <limits>
#include <memory>

#include "cpu.hpp"
#include "inlining.hpp"
#include "interleaved_groups.hpp"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define DC_WIDE_BANDS 1
#include <immintrin.h>
#else
#define DC_WIDE_BANDS 0
#endif

namespace dc {

namespace {

int64_t bottomOf(const ActiveDisc& d) {
    return int64_t{d.cy} - d.r;
}
int64_t topOf(const ActiveDisc& d) {
    return int64_t{d.cy} + d.r;
}

// The table starts at this many entries a band and doubles while a stretch holds more than
// kFewSteps cuts, up to kMostEntries entries.
constexpr size_t kEntriesPerBand = 8;
constexpr int kFewSteps = 2;
constexpr size_t kMostEntries = size_t{1} << 16;
// The most bands the points' partition places with grouped compares (see placeWide).
constexpr size_t kGroupedBands = 256;

// The table for 2^shift values an entry, and its steps.
void fillTable(Bands& bands) {
    const auto span = static_cast<uint64_t>(bands.top.back() - bands.low);  // y values - 1
    const size_t entries = static_cast<size_t>(span >> bands.shift) + 1;
    bands.bandAt.resize(entries);
    bands.steps = 0;
    size_t first = 0;  // the band of an entry's first y
    size_t last = 0;   // and of its last
    for (size_t j = 0; j < entries; ++j) {
        const int64_t from = bands.low + static_cast<int64_t>(j << bands.shift);
        const int64_t to = std::min(from + ((int64_t{1} << bands.shift) - 1), bands.top.back());
        while (from > bands.top[first])
            ++first;
        last = std::max(last, first);
        while (to > bands.top[last])
            ++last;
        bands.bandAt[j] = static_cast<uint32_t>(first);
        bands.steps = std::max(bands.steps, static_cast<int>(last - first));
    }
}

void buildTable(Bands& bands) {
    const auto span = static_cast<uint64_t>(bands.top.back() - bands.low);
    const size_t wanted = std::min(kEntriesPerBand * bandCount(bands), kMostEntries);
    while ((span >> bands.shift) >= wanted)
        ++bands.shift;
    fillTable(bands);
    while (bands.steps > kFewSteps && bands.shift > 0 && 2 * bands.bandAt.size() <= kMostEntries) {
        --bands.shift;
        fillTable(bands);
    }
}

}  // namespace

Bands makeBands(std::span<const ActiveDisc> discs, size_t discsPerBand) {
    assert(!discs.empty() && discsPerBand >= 1 && "makeBands: no discs or empty bands");
    const size_t m = discs.size();
    // lowest[k]: the lowest bottom of the discs from k on. Every entry is written before it
    // is read, so the array is left uninitialised rather than cleared first.
    const std::unique_ptr<int64_t[]> lowest(new int64_t[m]);
    int64_t low = std::numeric_limits<int64_t>::max();
    for (size_t k = m; k-- > 0;) {
        low = std::min(low, bottomOf(discs[k]));
        lowest[k] = low;
    }
    Bands bands;
    bands.low = low;
    bands.firstDisc.push_back(0);
    int64_t highest = std::numeric_limits<int64_t>::min();  // of the discs up to k
    size_t due = discsPerBand;  // the first position that may start the next band
    for (size_t k = 0; k < m; ++k) {
        highest = std::max(highest, topOf(discs[k]));
        if (k + 1 < m && k + 1 >= due && highest < lowest[k + 1]) {
            bands.top.push_back(highest);
            bands.firstDisc.push_back(k + 1);
            due = k + 1 + discsPerBand;
        }
    }
    // A last band of fewer discs joins the one before: cut off, a handful of discs would cost
    // the whole partition of the points (a pass, a copy of them all) and save nothing.
    if (!bands.top.empty() && m - bands.firstDisc.back() < discsPerBand) {
        bands.top.pop_back();
        bands.firstDisc.pop_back();
    }
    bands.top.push_back(highest);
    bands.firstDisc.push_back(m);
    buildTable(bands);
    return bands;
}

Bands makeBridgedBands(std::span<const ActiveDisc> discs, size_t discsPerBand, size_t mostCopies) {
    assert(!discs.empty() && discsPerBand >= 1 && "makeBridgedBands: no discs or empty bands");
    const size_t m = discs.size();
    // No more bands than the points' partition places in its grouped compares: at ten and
    // thirty times the largest input, more bands of a few thousand discs cost more in the
    // partition and in copies than they save in the cache.
    const size_t perBand = std::max(discsPerBand, (m + kGroupedBands - 1) / kGroupedBands);
    Bands bands;
    int64_t low = std::numeric_limits<int64_t>::max();
    int64_t high = std::numeric_limits<int64_t>::min();
    for (const ActiveDisc& d : discs) {
        low = std::min(low, bottomOf(d));
        high = std::max(high, topOf(d));
    }
    bands.low = low;
    // Cuts at strictly rising cy, each band of at least perBand positions but the last,
    // which joins the one before where it would be shorter.
    bands.firstDisc.push_back(0);
    for (size_t k = perBand - 1; k + 1 < m;) {
        while (k + 1 < m && discs[k + 1].cy == discs[k].cy)
            ++k;
        if (k + 1 >= m || m - (k + 1) < perBand) break;
        bands.top.push_back(discs[k].cy);
        bands.firstDisc.push_back(k + 1);
        k += perBand;
    }
    if (bands.top.empty()) return {};
    bands.top.push_back(high);
    bands.firstDisc.push_back(m);
    buildTable(bands);

    // A disc's bands run from that of its lowest y to that of its highest. Its centre's band
    // is its own (by position), and most discs reach no further, so the walk outward from
    // it takes a compare or two.
    const size_t count = bandCount(bands);
    const int64_t* const top = bands.top.data();
    const auto reach = [&](const ActiveDisc& d, size_t own) {
        size_t from = own, to = own;
        while (from > 0 && bottomOf(d) <= top[from - 1])
            --from;
        while (to + 1 < count && topOf(d) > top[to])
            ++to;
        return std::pair(from, to);
    };
    bands.memberStart.assign(count + 1, 0);
    size_t copies = 0;
    for (size_t b = 0; b < count; ++b) {
        for (size_t i = bands.firstDisc[b]; i < bands.firstDisc[b + 1]; ++i) {
            const auto [from, to] = reach(discs[i], b);
            if (from == to) continue;
            copies += to - from;
            if (copies > mostCopies) return {};
            for (size_t c = from; c <= to; ++c)
                ++bands.memberStart[c + 1];
            --bands.memberStart[b + 1];
        }
        bands.memberStart[b + 1] += bands.firstDisc[b + 1] - bands.firstDisc[b];
    }
    for (size_t b = 0; b < count; ++b)
        bands.memberStart[b + 1] += bands.memberStart[b];
    bands.members.resize(m + copies);
    std::vector<size_t> next(bands.memberStart.begin(), bands.memberStart.end() - 1);
    for (size_t b = 0; b < count; ++b) {
        for (size_t i = bands.firstDisc[b]; i < bands.firstDisc[b + 1]; ++i) {
            const auto [from, to] = reach(discs[i], b);
            for (size_t c = from; c <= to; ++c)
                bands.members[next[c]++] = static_cast<uint32_t>(i);
        }
    }
    return bands;
}

namespace {

// Counts the points of each band, then places them band by band (InterleavedGroups, which
// keeps every band in input order); bandOfPoint(y) is a point's band, or the band count for a
// point in none (counted and dropped). Each point's band is kept from the count for the
// placing, as a BandNumber (two bytes where the bands allow): the lookup, a dozen instructions
// with many bands, runs once. With a few dozen bands one point after another goes to the band
// the point before went to (every run of points on one x, where they come sorted): on the
// sorted hex lattice (22 bands) four interleaved parts took the partition from 0.41 to 0.36 ms
// against two (medians of 101 in-process, three runs); eight took 0.45 to 0.57 ms.
template <typename BandNumber, typename BandOfPoint>
DC_ALWAYS_INLINE inline BandedPoints placeByBand(std::span<const Point> points, size_t count,
                                                 BandOfPoint bandOfPoint) {
    assert(count <= std::numeric_limits<BandNumber>::max() && "placeByBand: too many bands");
    BandedPoints out;
    // With the source and the output in locals the compiler keeps its cursors in registers;
    // through the span it kept them on the stack, a store and a load a point on the loop's
    // critical path.
    const Point* const source = points.data();
    const std::unique_ptr<BandNumber[]> pointBand(
        new BandNumber[points.size()]);  // each written before read
    out.start.assign(count + 1, 0);
    InterleavedGroups<size_t> groups;
    const size_t placed = groups.count(
        points.size(), count,
        [&](size_t i) DC_ALWAYS_INLINE {
            const size_t b = bandOfPoint(source[i].y);
            pointBand[i] = static_cast<BandNumber>(b);
            return b;
        },
        out.start.data());
    out.points = out.storage.as<Point>(placed);
    Point* const to = out.points.data();
    groups.place([&](size_t i) DC_ALWAYS_INLINE { return size_t{pointBand[i]}; },
                 [&](size_t i, size_t at) DC_ALWAYS_INLINE { to[at] = source[i]; });
    return out;
}

#if DC_WIDE_BANDS
// Up to 32 bands, a point's band is the count of band tops below it, found by comparing it
// with all the tops at once: a few instructions and no table or dependent loads, where
// bandOf's table, range checks and steps take about 25. Up to 256, the same in two steps: the
// count of the groups of eight bands below it, by the tops of the groups, then of the bands
// below it in its own group. The band count grows with the input, so without the second
// step larger inputs would lose the fast path.
constexpr size_t kFlatBands = 32;

// Group: bands to a group (1: the tops themselves; 8). groupTop[k] is the top of the last
// band of group k, and top[8k, 8k + 8) the tops of its bands, as 32-bit values (every y is
// at most INT32_MAX, so a top above it is one that no y passes), padded with INT32_MAX:
// y > top holds for exactly the tops below y.
template <size_t Group>
struct WideTops {
    alignas(32) int32_t groupTop[kFlatBands];
    alignas(32) int32_t top[Group == 1 ? 8 : kGroupedBands];
};

template <size_t Group>
WideTops<Group> wideTops(const Bands& bands) {
    constexpr int32_t kAbove = std::numeric_limits<int32_t>::max();
    WideTops<Group> t;
    std::fill(std::begin(t.groupTop), std::end(t.groupTop), kAbove);
    std::fill(std::begin(t.top), std::end(t.top), kAbove);
    const size_t count = bandCount(bands);
    const auto top32 = [&](size_t b) {
        return static_cast<int32_t>(std::min<int64_t>(bands.top[b], kAbove));
    };
    for (size_t b = 0; b < count; ++b) {
        if constexpr (Group > 1) t.top[b] = top32(b);
        if (b % Group == Group - 1 || b + 1 == count) t.groupTop[b / Group] = top32(b);
    }
    return t;
}

// Vectors: how many registers of group tops to compare (1 or 4); Group as for WideTops.
// Flattened: the placing loops are inlined here with the compares inlined into them, which
// needs this function's instruction set.
template <int Vectors, size_t Group>
__attribute__((target("avx2,popcnt"), flatten)) BandedPoints partitionWide(
    std::span<const Point> points, const Bands& bands) {
    const size_t count = bandCount(bands);
    const WideTops<Group> t = wideTops<Group>(bands);
    __m256i tops[Vectors];
    for (int v = 0; v < Vectors; ++v)
        tops[v] = _mm256_load_si256(reinterpret_cast<const __m256i*>(t.groupTop + 8 * v));
    const int64_t low = bands.low;
    // Above the last top every compare holds: the band count, as for a point below `low`.
    const auto bandOfPoint = [&](int32_t y) __attribute__((target("avx2,popcnt"))) {
        const __m256i vy = _mm256_set1_epi32(y);
        unsigned above = 0;
        if constexpr (Vectors == 1) {
            above = static_cast<unsigned>(
                _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(vy, tops[0]))));
        } else {
            // The compares packed to bytes: the order of the lanes changes, their count not.
            const __m256i low16 = _mm256_packs_epi32(_mm256_cmpgt_epi32(vy, tops[0]),
                                                     _mm256_cmpgt_epi32(vy, tops[1]));
            const __m256i high16 = _mm256_packs_epi32(_mm256_cmpgt_epi32(vy, tops[2]),
                                                      _mm256_cmpgt_epi32(vy, tops[3]));
            above = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_packs_epi16(low16, high16)));
        }
        auto b = static_cast<size_t>(std::popcount(above));
        if constexpr (Group > 1) {
            // Within its group: past the last group (above every top) the band count anyway.
            const size_t group = std::min(b, kFlatBands - 1);
            const __m256i own =
                _mm256_load_si256(reinterpret_cast<const __m256i*>(t.top + Group * group));
            b = Group * b +
                static_cast<size_t>(std::popcount(static_cast<unsigned>(
                    _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(vy, own))))));
            b = std::min(b, count);
        }
        return int64_t{y} < low ? count : b;
    };
    return placeByBand<uint16_t>(points, count, bandOfPoint);
}
#endif

}  // namespace

BandedPoints partitionPoints(std::span<const Point> points, const Bands& bands) {
    const size_t count = bandCount(bands);
#if DC_WIDE_BANDS
    if (count <= kGroupedBands && cpuHasAll(CpuFeature::Avx2, CpuFeature::Popcnt)) {
        if (count <= 8) return partitionWide<1, 1>(points, bands);
        if (count <= kFlatBands) return partitionWide<4, 1>(points, bands);
        return partitionWide<4, 8>(points, bands);
    }
#endif
    const BandLookup find = lookupOf(bands);
    const auto byTable = [&find](int32_t y) { return bandOf(find, y); };
    if (count < std::numeric_limits<uint16_t>::max())
        return placeByBand<uint16_t>(points, count, byTable);
    return placeByBand<uint32_t>(points, count, byTable);
}

void gatherMembers(std::span<const ActiveDisc> band, std::span<const uint32_t> members,
                   std::span<const DiscRow> rows, std::vector<ActiveDisc>& discs,
                   std::vector<DiscRow>& out) {
    discs.resize(members.size());
    for (size_t i = 0; i < members.size(); ++i)
        discs[i] = band[members[i]];
    // The rows found row by row by two binary searches of the members, not member by member:
    // a band split by size may hold one row of nearly all its discs.
    out.clear();
    size_t i = 0;
    for (size_t row = 0; row < rows.size() && i < members.size(); ++row) {
        const auto at = [&](size_t from, size_t position) {
            return static_cast<size_t>(
                std::lower_bound(members.begin() + static_cast<ptrdiff_t>(from), members.end(),
                                 position) -
                members.begin());
        };
        i = at(i, rows[row].first);
        const size_t end = at(i, rows[row].end);
        if (end > i) out.push_back({i, end});
        i = end;
    }
}

bool coversEveryLine(std::span<const Disc> discs) {
    const size_t m = discs.size();
    if (m == 0) return false;
    assert(m < (size_t{1} << 32) && "coversEveryLine: too many discs");
    // The discs that reach lowest and highest, then the sample.
    int64_t lo = int64_t{discs[0].cy} - discs[0].r, hi = int64_t{discs[0].cy} + discs[0].r;
    int64_t loTop = hi, hiBottom = lo;  // the other end of each
    for (const Disc& d : discs) {
        const int64_t low = int64_t{d.cy} - d.r, high = int64_t{d.cy} + d.r;
        if (low < lo) lo = low, loTop = high;
        if (high > hi) hi = high, hiBottom = low;
    }
    // The sample's discs at random places (a fixed sequence, so that every run takes the same
    // ones): a constant stride, or any step tied to the list's length, through a file written
    // in some order (by x, say) picks the discs of a few rows of a lattice and misses others.
    const size_t count = std::min(m, kCoverSample);
    std::vector<std::pair<int64_t, int64_t>> spans;  // [cy - r, cy + r]
    spans.reserve(count + 2);
    spans.emplace_back(lo, loTop);
    spans.emplace_back(hiBottom, hi);
    uint64_t state = 0x9E37'79B9'7F4A'7C15u;
    for (size_t k = 0; k < count; ++k) {
        // splitmix64, its high half scaled to a place in [0, m)
        uint64_t z = (state += 0x9E37'79B9'7F4A'7C15u);
        z = (z ^ (z >> 30)) * 0xBF58'476D'1CE4'E5B9u;
        z = (z ^ (z >> 27)) * 0x94D0'49BB'1331'11EBu;
        z ^= z >> 31;
        const auto i = static_cast<size_t>(((z >> 32) * m) >> 32);
        spans.emplace_back(int64_t{discs[i].cy} - discs[i].r, int64_t{discs[i].cy} + discs[i].r);
    }
    // In order of their lows: by bucket of the low (as many buckets as spans), then by an
    // insertion sort, which only moves spans within a bucket, a few at most.
    int shift = 0;
    while (static_cast<uint64_t>(hi - lo) >> shift >= spans.size())
        ++shift;
    const auto bucketOf = [&](int64_t low) {
        return static_cast<size_t>(static_cast<uint64_t>(low - lo) >> shift);
    };
    std::vector<uint32_t> start(spans.size() + 1, 0);
    for (const auto& s : spans)
        ++start[bucketOf(s.first) + 1];
    for (size_t b = 1; b < start.size(); ++b)
        start[b] += start[b - 1];
    std::vector<std::pair<int64_t, int64_t>> byLow(spans.size());
    for (const auto& s : spans)
        byLow[start[bucketOf(s.first)]++] = s;
    for (size_t k = 1; k < byLow.size(); ++k)
        for (size_t j = k; j > 0 && byLow[j - 1].first > byLow[j].first; --j)
            std::swap(byLow[j - 1], byLow[j]);
    // A line between two integer ys is free where one span ends below the next one's start:
    // closed spans that share a y, or overlap, leave none between them.
    int64_t reach = byLow.front().second;
    for (const auto& [low, high] : byLow) {
        if (low > reach) return false;
        reach = std::max(reach, high);
    }
    return true;
}

}  // namespace dc
