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

// Buckets of equal width over keys[first, end) (ascending), between half as many as keys and
// as many: the shift that maps (key - keys[first]) to its bucket, and the count of buckets.
struct BucketShape {
    int shift;
    size_t buckets;
};
BucketShape bucketShape(const std::vector<uint64_t>& keys, size_t first, size_t end) {
    const uint64_t span = keys[end - 1] - keys[first];
    const int bucketBits = std::max(1, static_cast<int>(std::bit_width(end - first)) - 1);
    const int shift = std::max(0, static_cast<int>(std::bit_width(span)) - bucketBits);
    return {shift, static_cast<size_t>(span >> shift) + 1};
}

// Appends to `starts` the first position of each bucket of keys[first, end), then `end`.
// Returns the shift.
int fillBuckets(const std::vector<uint64_t>& keys, size_t first, size_t end,
                std::vector<int32_t>& starts) {
    const BucketShape shape = bucketShape(keys, first, end);
    const uint64_t low = keys[first];
    size_t pos = first;
    for (size_t b = 0; b < shape.buckets; ++b) {
        while (pos < end && ((keys[pos] - low) >> shape.shift) < b)
            ++pos;
        starts.push_back(static_cast<int32_t>(pos));
    }
    starts.push_back(static_cast<int32_t>(end));
    return shape.shift;
}

// Whether bucket [first, end) gets an index of its own. Repeated centres would make a crowd
// of one key: the bisection serves them.
bool crowded(const std::vector<uint64_t>& keys, size_t first, size_t end) {
    return end - first > kCrowded && keys[first] != keys[end - 1];
}

void buildCentreIndex(ActiveDiscSet& set) {
    const size_t n = set.discs.size();
    set.keys.resize(n + kKeyPad, ~uint64_t{0});
    for (size_t i = 0; i < n; ++i)
        set.keys[i] = centreKeyOf(set.discs[i]);
    if (n == 0) return;
    set.keyLow = set.keys.front();
    // Both lists are sized before they are filled: grown by doubling, they would leave
    // freed copies behind in the heap.
    set.bucketStart.reserve(bucketShape(set.keys, 0, n).buckets + 1);
    set.keyShift = fillBuckets(set.keys, 0, n, set.bucketStart);
    const size_t buckets = set.bucketStart.size() - 1;
    const auto bucketFirst = [&](size_t b) { return static_cast<size_t>(set.bucketStart[b]); };
    size_t crowdEntries = 0;
    for (size_t b = 0; b < buckets; ++b)
        if (crowded(set.keys, bucketFirst(b), bucketFirst(b + 1)))
            crowdEntries += bucketShape(set.keys, bucketFirst(b), bucketFirst(b + 1)).buckets + 1;
    set.crowdStart.reserve(crowdEntries);
    for (size_t b = 0; b < buckets; ++b) {
        const size_t first = bucketFirst(b);
        const size_t end = bucketFirst(b + 1);
        if (!crowded(set.keys, first, end)) continue;
        ActiveDiscSet::Crowd c;
        c.keyLow = set.keys[first];
        c.first = static_cast<int32_t>(first);
        c.end = static_cast<int32_t>(end);
        c.base = static_cast<int32_t>(set.crowdStart.size());
        c.shift = fillBuckets(set.keys, first, end, set.crowdStart);
        c.buckets = static_cast<uint32_t>(set.crowdStart.size() - static_cast<size_t>(c.base) - 1);
        set.crowds.push_back(c);
    }
    // Marked only now: the loop above reads each bucket's end from the next entry.
    for (size_t i = 0; i < set.crowds.size(); ++i) {
        const ActiveDiscSet::Crowd& c = set.crowds[i];
        const size_t b = static_cast<size_t>((c.keyLow - set.keyLow) >> set.keyShift);
        set.bucketStart[b] = static_cast<int32_t>(~static_cast<uint32_t>(i));
    }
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

SetPos positionOfId(const ActiveDiscSet& set, int32_t id) {
    for (size_t i = 0; i < set.discs.size(); ++i)
        if (set.discs[i].id == id) return static_cast<SetPos>(i);
    return kSetNone;
}

}  // namespace dc
