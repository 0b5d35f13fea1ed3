#include "active_set.hpp"

#include <algorithm>
#include <cassert>

#include "radix_sort.hpp"

namespace dc {

LevelBitmap makeLevelBitmap(size_t size) {
    LevelBitmap b;
    size_t words = std::max<size_t>((size + 63) / 64, 1);
    size_t total = 0;
    for (;;) {
        assert(b.levels < LevelBitmap::kMaxLevels && "makeLevelBitmap: too many indices");
        b.offset[b.levels] = total;
        b.size[b.levels] = words;
        ++b.levels;
        total += words;
        if (words == 1) break;
        words = (words + 63) / 64;
    }
    b.words.assign(total, 0);
    return b;
}

namespace {

uint32_t biased(int32_t v) {
    return static_cast<uint32_t>(v) ^ 0x8000'0000u;
}

// Buckets of equal width over the biased values v(lo) .. v(hi - 1), ascending, about half as
// many as values: starts[b] is the first index whose value falls into bucket b or later, and
// one last entry is hi. Returns the shift that maps (value - low) to its bucket.
template <typename Value>
int fillBuckets(size_t lo, size_t hi, Value value, std::vector<int32_t>& starts) {
    const size_t n = hi - lo;
    const uint32_t low = value(lo);
    const uint32_t span = value(hi - 1) - low;
    const int bucketBits = std::max(1, static_cast<int>(std::bit_width(n)) - 1);
    const int shift = std::max(0, static_cast<int>(std::bit_width(span)) - bucketBits);
    const size_t buckets = (size_t{span} >> shift) + 1;
    size_t pos = lo;
    for (size_t b = 0; b < buckets; ++b) {
        while (pos < hi && ((value(pos) - low) >> shift) < b)
            ++pos;
        starts.push_back(static_cast<int32_t>(pos));
    }
    starts.push_back(static_cast<int32_t>(hi));
    return shift;
}

// Rows shorter than this are searched by bisection.
constexpr size_t kBigRow = 32;

void buildRowIndexes(ActiveDiscSet& set) {
    const size_t n = set.discs.size();
    for (size_t start = 0, end = 0; start < n; start = end) {
        end = start + 1;
        while (end < n && set.discs[end].cy == set.discs[start].cy)
            ++end;
        if (end - start < kBigRow) continue;
        ActiveDiscSet::BigRow row;
        row.y = biased(set.discs[start].cy);
        row.first = static_cast<int32_t>(start);
        row.count = static_cast<int32_t>(end - start);
        row.xLow = biased(set.discs[start].cx);
        row.base = static_cast<int32_t>(set.rowBucketStart.size());
        row.xShift = fillBuckets(
            start, end, [&](size_t i) { return biased(set.discs[i].cx); }, set.rowBucketStart);
        row.buckets = static_cast<int32_t>(set.rowBucketStart.size()) - row.base - 1;
        set.bigRows.push_back(row);
    }
}

void buildCentreIndex(ActiveDiscSet& set) {
    const size_t n = set.discs.size();
    if (n == 0) return;
    set.yLow = biased(set.discs.front().cy);
    const uint32_t span = biased(set.discs.back().cy) - set.yLow;
    const int bucketBits = std::max(1, static_cast<int>(std::bit_width(n)) - 1);
    set.yShift = std::max(0, static_cast<int>(std::bit_width(span)) - bucketBits);
    const size_t buckets = (size_t{span} >> set.yShift) + 1;
    set.bucketStart.resize(buckets + 1);
    size_t pos = 0;
    for (size_t b = 0; b < buckets; ++b) {
        while (pos < n && ((biased(set.discs[pos].cy) - set.yLow) >> set.yShift) < b)
            ++pos;
        set.bucketStart[b] = static_cast<int32_t>(pos);
    }
    set.bucketStart[buckets] = static_cast<int32_t>(n);
    buildRowIndexes(set);
}

std::vector<ActiveDisc> withIds(std::span<const Disc> discs) {
    std::vector<ActiveDisc> out;
    out.reserve(discs.size());
    for (size_t j = 0; j < discs.size(); ++j)
        out.push_back({discs[j].cx, discs[j].cy, discs[j].r, static_cast<int32_t>(j)});
    return out;
}

ActiveDiscSet makeFrom(std::vector<ActiveDisc> discs, SortScratch& scratch);

}  // namespace

ActiveDiscSet makeActiveDiscSet(std::span<const Disc> discs, SortScratch* scratch) {
    SortScratch own;
    return makeFrom(withIds(discs), scratch ? *scratch : own);
}

ActiveDiscSet makeActiveDiscSet(std::vector<Disc>&& discs, SortScratch& scratch) {
    std::vector<ActiveDisc> copy = withIds(discs);
    std::vector<Disc>().swap(discs);
    return makeFrom(std::move(copy), scratch);
}

namespace {

ActiveDiscSet makeFrom(std::vector<ActiveDisc> discs, SortScratch& scratch) {
    ActiveDiscSet set;
    set.discs = std::move(discs);
    // Made in id order and sorted stably, so equal centres stay in id order. Sorting by cy
    // alone takes half the passes of the full key; only runs of equal cy then need ordering
    // by cx, and those are short unless many centres share one row.
    const std::span<ActiveDisc> all(set.discs);
    const std::span<ActiveDisc> buffer = scratch.as<ActiveDisc>(all.size());
    radixSort(
        all, buffer, [](const ActiveDisc& d) { return uint64_t{biased(d.cy)}; }, 32);
    const size_t n = set.discs.size();
    for (size_t start = 0, end = 0; start < n; start = end) {
        end = start + 1;
        while (end < n && set.discs[end].cy == set.discs[start].cy)
            ++end;
        const std::span<ActiveDisc> run = all.subspan(start, end - start);
        if (run.size() < 2) continue;
        if (run.size() <= 32) {  // insertion sort by cx, stable
            for (size_t i = 1; i < run.size(); ++i)
                for (size_t j = i; j > 0 && run[j - 1].cx > run[j].cx; --j)
                    std::swap(run[j - 1], run[j]);
        } else {
            radixSort(
                run, buffer.first(run.size()),
                [](const ActiveDisc& d) { return uint64_t{biased(d.cx)}; }, 32);
        }
    }
    buildCentreIndex(set);

    for (size_t i = 1; i < n; ++i) {
        if (centreKeyOf(set.discs[i]) != centreKeyOf(set.discs[i - 1])) continue;
        // Some centre repeats: map every position to the first position of its centre.
        set.slotOf.resize(n);
        set.holder.assign(n, -1);
        for (size_t k = 0; k < n; ++k)
            set.slotOf[k] = k > 0 && centreKeyOf(set.discs[k]) == centreKeyOf(set.discs[k - 1])
                                ? set.slotOf[k - 1]
                                : static_cast<int32_t>(k);
        break;
    }
    set.held = makeLevelBitmap(n);
    return set;
}

}  // namespace

SetPos firstCentreNotBefore(const ActiveDiscSet& set, Point p) {
    return finishCentreSearch(set, p, centreBucket(set, p));
}

namespace {

constexpr size_t kScan = 8;

// The first position of a big row whose cx is not below p.x, through the row's own buckets.
SetPos searchBigRow(const ActiveDiscSet& set, const ActiveDiscSet::BigRow& row, Point p) {
    const uint32_t x = biased(p.x);
    if (x < row.xLow) return row.first;
    const uint32_t b = (x - row.xLow) >> row.xShift;
    if (b >= static_cast<uint32_t>(row.buckets)) return row.first + row.count;
    const int32_t* const starts = set.rowBucketStart.data() + row.base;
    const ActiveDisc* const first = set.discs.data();
    auto at = static_cast<size_t>(starts[b]);
    const auto stop = static_cast<size_t>(starts[b + 1]);
    const auto before = [&](const ActiveDisc& d) { return d.cx < p.x; };
    if (stop - at > kScan) {
        at = static_cast<size_t>(std::partition_point(first + at, first + stop, before) - first);
    } else {
        while (at < stop && before(first[at]))
            ++at;
    }
    return static_cast<SetPos>(at);
}

}  // namespace

SetPos finishCentreSearch(const ActiveDiscSet& set, Point p, CentreProbe probe) {
    if (probe.bucket == kNoBucket) return probe.known;
    const uint32_t y = biased(p.y);
    // Every centre before the bucket has a lower cy, every one after it a higher cy.
    auto lo = static_cast<size_t>(set.bucketStart[probe.bucket]);
    auto hi = static_cast<size_t>(set.bucketStart[probe.bucket + 1]);
    const ActiveDisc* const first = set.discs.data();
    if (hi - lo > kScan && !set.bigRows.empty()) {
        // A crowded bucket may hold big rows (a bucket of at most kScan holds none): the
        // point's own row is searched by its index, and the big rows below and above the
        // point's cy narrow the bisection to what lies between them.
        const auto row =
            std::lower_bound(set.bigRows.begin(), set.bigRows.end(), y,
                             [](const ActiveDiscSet::BigRow& r, uint32_t v) { return r.y < v; });
        if (row != set.bigRows.end() && row->y == y) return searchBigRow(set, *row, p);
        if (row != set.bigRows.begin())
            lo = std::max(lo,
                          static_cast<size_t>(row[-1].first) + static_cast<size_t>(row[-1].count));
        if (row != set.bigRows.end()) hi = std::min(hi, static_cast<size_t>(row->first));
    }
    const auto below = [y](const ActiveDisc& d) { return biased(d.cy) < y; };
    if (hi - lo > kScan) {
        lo = static_cast<size_t>(std::partition_point(first + lo, first + hi, below) - first);
    } else {
        while (lo < hi && below(first[lo]))
            ++lo;
    }
    // Centres with the same cy are ordered by cx; this row is not a big one.
    if (lo < hi && biased(first[lo].cy) == y) {
        const auto sameRow = [y](const ActiveDisc& d) { return biased(d.cy) == y; };
        const ActiveDisc* const last = std::partition_point(first + lo, first + hi, sameRow);
        lo = static_cast<size_t>(
            std::partition_point(first + lo, last,
                                 [&](const ActiveDisc& d) { return d.cx < p.x; }) -
            first);
    }
    return static_cast<SetPos>(lo);
}

SetPos positionOfId(const ActiveDiscSet& set, int32_t id) {
    for (size_t i = 0; i < set.discs.size(); ++i)
        if (set.discs[i].id == id) return static_cast<SetPos>(i);
    return kSetNone;
}

}  // namespace dc
