#include "active_set.hpp"

#include <algorithm>
#include <cassert>
#include <limits>
#include <memory>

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

// Buckets of equal width over `count` ascending keys from `low` to `high`, between half as
// many as keys and as many: the shift that maps (key - low) to its bucket, and the count of
// buckets.
struct BucketShape {
    int shift;
    size_t buckets;
};
BucketShape bucketShape(uint64_t low, uint64_t high, size_t count) {
    const uint64_t span = high - low;
    const int bucketBits = std::max(1, static_cast<int>(std::bit_width(count)) - 1);
    const int shift = std::max(0, static_cast<int>(std::bit_width(span)) - bucketBits);
    return {shift, static_cast<size_t>(span >> shift) + 1};
}
BucketShape bucketShape(const uint64_t* keys, size_t first, size_t end) {
    return bucketShape(keys[first], keys[end - 1], end - first);
}

// Writes to `starts` (zero on entry) the first position of each bucket of keys[first, end),
// then `end`. Counted, then summed, as the top index is (see takeKeys).
void fillBuckets(const uint64_t* keys, size_t first, size_t end, BucketShape shape,
                 int32_t* starts) {
    const uint64_t low = keys[first];
    for (size_t k = first; k < end; ++k)
        ++starts[((keys[k] - low) >> shape.shift) + 1];
    size_t sum = first;
    starts[0] = static_cast<int32_t>(first);
    for (size_t b = 0; b < shape.buckets; ++b) {
        sum += static_cast<size_t>(starts[b + 1]);
        starts[b + 1] = static_cast<int32_t>(sum);
    }
    assert(sum == end);
}

// Sorts the discs stably by cy into `out` (n records), through `scratch` (n records), giving
// each its input index as id as the first pass reads it: no copy with ids beforehand.
template <int Bits, int Passes>
void sortByCy(std::span<const Disc> discs, ActiveDisc* out, ActiveDisc* scratch) {
    const size_t n = discs.size();
    RadixHistogram<Bits, Passes> h;
    for (const Disc& d : discs)
        h.add(biased(d.cy));
    const auto withId = [discs](size_t i) {
        const Disc& d = discs[i];
        return ActiveDisc{d.cx, d.cy, d.r, static_cast<int32_t>(i)};
    };
    radixSortInto(
        n, withId, [](const ActiveDisc& d) { return uint64_t{biased(d.cy)}; }, h, out, scratch);
}

// Orders a run of at most kShortRow discs by cx, stably: each disc goes straight to its
// rank, the count of discs before it in (cx, place) order, into `buffer`, and the run is
// copied back. Why: the counts are compares without branches that run several lanes at a
// time over the run's cx, padded to whole groups of eight; an insertion sort moved each disc
// past a quarter of the run on average and mispredicted where each one stopped (rows of 32
// equal-cy discs in file order: 33 ns a disc, a fifth of the run; by rank 5 ns).
void orderByRank(std::span<ActiveDisc> run, std::span<ActiveDisc> buffer) {
    const size_t n = run.size();
    assert(n <= kShortRow && "orderByRank: run too long");
    constexpr size_t kLanes = 8;
    // Padding above every cx: it comes before no disc, and ties with one only past it.
    int32_t cx[kShortRow + kLanes];
    const size_t padded = (n + kLanes - 1) / kLanes * kLanes;
    for (size_t i = 0; i < n; ++i)
        cx[i] = run[i].cx;
    for (size_t i = n; i < padded; ++i)
        cx[i] = std::numeric_limits<int32_t>::max();
    for (size_t i = 0; i < n; ++i) {
        const int32_t c = cx[i];
        const auto at = static_cast<int32_t>(i);
        int32_t rank = 0;
        for (size_t j = 0; j < padded; ++j)
            rank +=
                static_cast<int32_t>((cx[j] < c) | ((cx[j] == c) & (static_cast<int32_t>(j) < at)));
        buffer[static_cast<size_t>(rank)] = run[i];
    }
    // Element by element: a copy call costs more than a short run's copy.
    for (size_t i = 0; i < n; ++i)
        run[i] = buffer[i];
}

// Runs up to this long take an insertion sort: the ranks' fixed cost is more than its moves.
constexpr size_t kFewInRun = 3;

// Orders a run of equal cy by cx, stably.
void orderRun(std::span<ActiveDisc> run, std::span<ActiveDisc> buffer) {
    const size_t n = run.size();
    if (n < 2) return;
    if (n <= kFewInRun) {
        for (size_t i = 1; i < n; ++i)
            for (size_t j = i; j > 0 && run[j - 1].cx > run[j].cx; --j)
                std::swap(run[j - 1], run[j]);
        return;
    }
    // A row that comes in order, as rows of a file written in sweep order do, costs one
    // pass: ranks or four radix passes over it would move every disc for nothing. So does
    // one in the reverse of it with no centre repeated, and a reversal; any other stops
    // each check at its first step the wrong way, mostly at once.
    if (std::is_sorted(run.begin(), run.end(),
                       [](const ActiveDisc& a, const ActiveDisc& b) { return a.cx < b.cx; }))
        return;
    if (std::adjacent_find(run.begin(), run.end(), [](const ActiveDisc& a, const ActiveDisc& b) {
            return a.cx <= b.cx;
        }) == run.end()) {
        std::reverse(run.begin(), run.end());
        return;
    }
    if (n <= kShortRow) {  // a short row, which sortByRow orders at once
        orderByRank(run, buffer);
        return;
    }
    // 8-bit digits: with 11, clearing, summing and placing 2,048 buckets' heads three times
    // would cost more than the records of a run of a few hundred, and rows of many such runs
    // are common. Four passes also leave a long run in place, with no copy back, and take
    // as long as three and the copy.
    radixSort(
        run, buffer.first(n), [](const ActiveDisc& d) { return uint64_t{biased(d.cx)}; }, 32, 8);
}

// The end of the run of equal cy that starts at `start`.
size_t runEnd(std::span<const ActiveDisc> discs, size_t start) {
    size_t end = start + 1;
    while (end < discs.size() && discs[end].cy == discs[start].cy)
        ++end;
    return end;
}

// Gives each crowded bucket of the top index (listed in `crowdBuckets`, ascending) its own
// index over its keys, and each crowded bucket of such an index one of its own in turn, a
// level at a time, until no bucket holds more than kCrowded distinct keys: a few keys far
// from a dense run (a column's centre on a long row's cy) would otherwise leave the whole
// run in one bucket below the top, a bisection of one cache miss a step. Each level cuts a
// crowd's span by at least 2^4, so there are at most 16, and a key lies in at most one crowd
// a level.
void buildCrowds(ActiveDiscSet& set, std::span<const uint32_t> crowdBuckets) {
    const uint64_t* const keys = set.keys.data();
    // A crowd to build: its keys, and the entry that will name it (~b for bucketStart[b],
    // else crowdStart[entry]).
    struct Planned {
        size_t first;
        size_t end;
        int64_t entry;
    };
    std::vector<Planned> level;
    level.reserve(crowdBuckets.size());
    for (const uint32_t b : crowdBuckets)
        level.push_back({static_cast<size_t>(set.bucketStart[b]),
                         static_cast<size_t>(set.bucketStart[b + 1]), ~int64_t{b}});
    std::vector<Planned> next;
    while (!level.empty()) {
        // Sized before they are filled, a level at a time: grown by doubling, they would
        // leave more freed copies behind in the heap.
        size_t base = set.crowdStart.size();  // this level's entries start here
        size_t entries = base;
        for (const Planned& p : level)
            entries += bucketShape(keys, p.first, p.end).buckets + 1;
        set.crowdStart.resize(entries);
        set.crowds.reserve(set.crowds.size() + level.size());
        next.clear();
        for (const Planned& p : level) {
            const BucketShape shape = bucketShape(keys, p.first, p.end);
            int32_t* const starts = set.crowdStart.data() + base;
            fillBuckets(keys, p.first, p.end, shape, starts);
            for (size_t b = 0; b < shape.buckets; ++b) {
                const auto first = static_cast<size_t>(starts[b]);
                const auto end = static_cast<size_t>(starts[b + 1]);
                if (end - first > kCrowded && keys[first] != keys[end - 1])
                    next.push_back({first, end, static_cast<int64_t>(base + b)});
            }
            ActiveDiscSet::Crowd c;
            c.keyLow = keys[p.first];
            c.first = static_cast<int32_t>(p.first);
            c.end = static_cast<int32_t>(p.end);
            c.base = static_cast<int32_t>(base);
            c.buckets = static_cast<uint32_t>(shape.buckets);
            c.shift = shape.shift;
            set.crowds.push_back(c);
            base += shape.buckets + 1;
        }
        // Marked only now: the loops above read each bucket's end from the next entry.
        size_t index = set.crowds.size() - level.size();
        for (const Planned& p : level) {
            const auto mark = static_cast<int32_t>(~static_cast<uint32_t>(index++));
            if (p.entry < 0)
                set.bucketStart[static_cast<size_t>(~p.entry)] = mark;
            else
                set.crowdStart[static_cast<size_t>(p.entry)] = mark;
        }
        level.swap(next);
    }
}

// The pass that takes the keys of the ordered discs, writes the top bucket index (`starts`,
// one entry per bucket, then the end; zero on entry) and lists the crowded buckets in
// `crowds`, which has room for one per kCrowded + 1 discs; returns how many it listed. It
// calls nothing, so that its values stay in registers: around a call most would have to
// live on the stack.
size_t takeKeys(std::span<const ActiveDisc> all, BucketShape shape, uint64_t* keys, int32_t* starts,
                uint32_t* crowds) {
    const size_t n = all.size();
    const uint64_t low = centreKeyOf(all[0]);
    // Buckets are counted, then summed: about half the keys start a bucket, at random, and a
    // branch on it (as a walk that fills each bucket when its first key comes takes)
    // mispredicts every other key.
    for (size_t k = 0; k < n; ++k) {
        const uint64_t key = centreKeyOf(all[k]);
        keys[k] = key;
        ++starts[((key - low) >> shape.shift) + 1];
    }
    uint32_t* const crowdsBegin = crowds;
    size_t sum = 0;
    for (size_t b = 0; b < shape.buckets; ++b) {
        const auto count = static_cast<size_t>(starts[b + 1]);
        // Repeated centres would make a crowd of one key: the bisection serves them.
        if (count > kCrowded && keys[sum] != keys[sum + count - 1])
            *crowds++ = static_cast<uint32_t>(b);
        sum += count;
        starts[b + 1] = static_cast<int32_t>(sum);
    }
    return static_cast<size_t>(crowds - crowdsBegin);
}

bool sameCentre(const ActiveDisc& a, const ActiveDisc& b) {
    return a.cx == b.cx && a.cy == b.cy;
}

// `input` in cy order, runs of equal cy of up to kShortRow discs ordered by cx and the longer
// ones listed in `longRows` (when given) and left in id order, else ordered too; `release`,
// if given, holds the input and is freed once it is sorted.
std::vector<ActiveDisc> sortFrom(std::span<const Disc> input, SortScratch& scratch,
                                 std::vector<Disc>* release, std::vector<DiscRow>* longRows) {
    const size_t n = input.size();
    std::vector<ActiveDisc> all(n);
    if (n == 0) return all;
    // Sorting by cy alone takes half the passes of the full key; only runs of equal cy then
    // need ordering by cx, and those are short unless many centres share one row. Made in
    // id order and sorted stably, so equal centres stay in id order.
    const std::span<ActiveDisc> buffer = scratch.as<ActiveDisc>(n);
    if (radixDigitBits(n * sizeof(ActiveDisc)) == 11)
        sortByCy<11, 3>(input, all.data(), buffer.data());
    else
        sortByCy<8, 4>(input, all.data(), buffer.data());
    if (release) std::vector<Disc>().swap(*release);  // before the lists below need memory

    // Only runs of equal cy need ordering by cx: most discs have a cy of their own and cost a
    // compare here.
    for (size_t k = 0; k + 1 < n;) {
        if (all[k + 1].cy != all[k].cy) {
            ++k;
            continue;
        }
        const size_t end = runEnd(all, k);
        if (longRows && end - k > kShortRow)
            longRows->push_back({k, end});
        else
            orderRun(std::span(all).subspan(k, end - k), buffer);
        k = end;
    }
    return all;
}

}  // namespace

void buildRankIndex(ActiveDiscSet& set) {
    if (set.indexed) return;
    set.indexed = true;
    const size_t n = set.discs.size();
    if (n == 0) {
        set.keys.assign(kKeyPad, ~uint64_t{0});
        return;
    }
    const std::span<const ActiveDisc> all(set.discs);
    const BucketShape shape = bucketShape(centreKeyOf(all[0]), centreKeyOf(all[n - 1]), n);
    set.keyLow = centreKeyOf(all[0]);
    set.keyShift = shape.shift;
    set.keys.assign(n + kKeyPad, ~uint64_t{0});
    set.bucketStart.resize(shape.buckets + 1);
    // A crowded bucket holds more than kCrowded discs. Left uninitialised: only the entries
    // written are touched.
    const std::unique_ptr<uint32_t[]> crowdBuckets(new uint32_t[n / (kCrowded + 1) + 1]);
    const size_t crowds =
        takeKeys(all, shape, set.keys.data(), set.bucketStart.data(), crowdBuckets.get());
    buildCrowds(set, {crowdBuckets.get(), crowds});
}

std::vector<ActiveDisc> sortByCentre(std::vector<Disc>&& discs, SortScratch& scratch) {
    return sortFrom(discs, scratch, &discs, nullptr);
}

std::vector<ActiveDisc> sortByRow(std::vector<Disc>&& discs, SortScratch& scratch,
                                  std::vector<DiscRow>& longRows) {
    longRows.clear();
    return sortFrom(discs, scratch, &discs, &longRows);
}

void orderRows(std::span<ActiveDisc> discs, std::span<const DiscRow> rows, SortScratch& scratch) {
    size_t longest = 0;
    for (const DiscRow& row : rows)
        longest = std::max(longest, row.end - row.first);
    const std::span<ActiveDisc> buffer = scratch.as<ActiveDisc>(longest);
    for (const DiscRow& row : rows)
        orderRun(discs.subspan(row.first, row.end - row.first), buffer);
}

ActiveDiscSet makeActiveDiscSet(std::vector<ActiveDisc>&& sorted, RankIndex when) {
    ActiveDiscSet set;
    set.discs = std::move(sorted);
    const std::span<const ActiveDisc> all(set.discs);
    const size_t n = all.size();
    assert(std::is_sorted(all.begin(), all.end(),
                          [](const ActiveDisc& a, const ActiveDisc& b) {
                              return centreKeyOf(a) < centreKeyOf(b);
                          }) &&
           "makeActiveDiscSet: discs not in centre order");
    bool repeats = false;
    for (size_t k = 1; k < n; ++k)
        repeats |= sameCentre(all[k], all[k - 1]);
    if (repeats) {  // map every position to the first position of its centre
        set.slotOf.resize(n);
        set.holder.assign(n, -1);
        for (size_t k = 0; k < n; ++k)
            set.slotOf[k] = k > 0 && sameCentre(all[k], all[k - 1]) ? set.slotOf[k - 1]
                                                                    : static_cast<int32_t>(k);
    }
    if (when == RankIndex::Now || n == 0) buildRankIndex(set);
    set.held = makeLevelBitmap(n);
    return set;
}

ActiveDiscSet makeActiveDiscSet(std::span<const Disc> discs, SortScratch* scratch) {
    SortScratch own;
    return makeActiveDiscSet(sortFrom(discs, scratch ? *scratch : own, nullptr, nullptr),
                             RankIndex::Now);
}

SetPos positionOfId(const ActiveDiscSet& set, int32_t id) {
    for (size_t i = 0; i < set.discs.size(); ++i)
        if (set.discs[i].id == id) return static_cast<SetPos>(i);
    return kSetNone;
}

}  // namespace dc
