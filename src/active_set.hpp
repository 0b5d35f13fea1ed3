// ActiveDiscSet: the discs that the sweep line crosses, in centre order (cy, then cx), at most
// one per centre.
//
// Every disc that will ever enter is known before the sweep starts, so the set sorts them all
// once by centre and afterwards only marks which are held, in a 64-ary bitmap of 1 bit per
// disc that stays in cache. Positions in that sorted list ("positions") stand for discs; a
// centre that several discs share is one slot, its first position. Insert and erase are
// O(log64 M) bit updates. A lower bound is a next-set-bit query from the first position whose
// centre does not come before the point: a binary search here, but the sweep finds those
// positions for all its points at once by a merge (see sweep.hpp). Nothing allocates after
// the set is made. The set does not check that the discs are disjoint.
#pragma once

#include <bit>
#include <cassert>
#include <cstdint>
#include <span>
#include <vector>

#include "records.hpp"

namespace dc {

// The centre ordering key: cy in the high half, cx in the low half, each offset so that
// unsigned order is signed order.
constexpr uint64_t centreKey(int32_t x, int32_t y) {
    return (uint64_t{static_cast<uint32_t>(y) ^ 0x8000'0000u} << 32) |
           (static_cast<uint32_t>(x) ^ 0x8000'0000u);
}

// A bitmap over [0, size) with next-set and previous-set queries: level 0 holds one bit per
// index, each higher level one bit per non-zero word of the level below, up to a single word.
// All levels live in one array, so a query touches no vector headers on its way up and down.
struct LevelBitmap {
    static constexpr int kMaxLevels = 6;  // 64^6 > 2^31 indices
    std::vector<uint64_t> words;          // level 0 first, then each level above
    size_t offset[kMaxLevels] = {};       // first word of each level in `words`
    size_t size[kMaxLevels] = {};         // words in each level
    int levels = 0;
};

LevelBitmap makeLevelBitmap(size_t size);

inline bool testBit(const LevelBitmap& b, size_t i) {
    return (b.words[i >> 6] >> (i & 63)) & 1;
}

// Marks i on every level, whatever was set before: no branches, so the unpredictable order
// of the sweep's inserts costs no mispredictions.
inline void setBit(LevelBitmap& b, size_t i) {
    uint64_t* const w = b.words.data();
    for (int l = 0; l < b.levels; ++l) {
        w[b.offset[l] + (i >> 6)] |= uint64_t{1} << (i & 63);
        i >>= 6;
    }
}

// Clears i, and on each level above the bit of a word that became empty; without branches.
inline void clearBit(LevelBitmap& b, size_t i) {
    uint64_t* const w = b.words.data();
    uint64_t clear = 1;
    for (int l = 0; l < b.levels; ++l) {
        uint64_t& word = w[b.offset[l] + (i >> 6)];
        word &= ~(clear << (i & 63));
        clear &= static_cast<uint64_t>(word == 0);
        i >>= 6;
    }
}

// The first set index >= i, or -1. Constraint: i <= size. Climbs only as far as the first
// level with a set bit in reach, then descends by lowest bits.
inline int64_t nextSet(const LevelBitmap& b, size_t i) {
    const uint64_t* const words = b.words.data();
    int level = 0;
    size_t at = i;
    for (;;) {
        const size_t w = at >> 6;
        if (w < b.size[level]) {
            if (const uint64_t m = words[b.offset[level] + w] & (~uint64_t{0} << (at & 63))) {
                at = (w << 6) + static_cast<size_t>(std::countr_zero(m));
                break;
            }
        }
        if (++level == b.levels) return -1;
        at = w + 1;  // the words after w, one level up
    }
    while (level > 0) {
        --level;
        at = (at << 6) + static_cast<size_t>(std::countr_zero(words[b.offset[level] + at]));
    }
    return static_cast<int64_t>(at);
}

// The last set index < i, or -1. Constraint: i <= size.
inline int64_t prevSet(const LevelBitmap& b, size_t i) {
    const uint64_t* const words = b.words.data();
    int level = 0;
    size_t at = i;  // looking below `at`
    for (;;) {
        if (at == 0) return -1;
        const size_t last = at - 1;
        const size_t w = last >> 6;
        if (const uint64_t m = words[b.offset[level] + w] & (~uint64_t{0} >> (63 - (last & 63)))) {
            at = (w << 6) + 63 - static_cast<size_t>(std::countl_zero(m));
            break;
        }
        if (++level == b.levels) return -1;
        at = w;  // the words before w, one level up
    }
    while (level > 0) {
        --level;
        at = (at << 6) + 63 - static_cast<size_t>(std::countl_zero(words[b.offset[level] + at]));
    }
    return static_cast<int64_t>(at);
}

// A position in the set: the position of a held slot, kSetNone before the first, or
// endPos(set) past the last.
using SetPos = int32_t;
inline constexpr SetPos kSetNone = -1;

struct ActiveDiscSet {
    std::vector<ActiveDisc> discs;  // every disc, ascending by (cy, cx), ties by id
    // An index for firstCentreNotBefore: the range of cy values cut into about M/2 buckets of
    // equal width, and for each bucket the first position whose cy falls in it or later.
    std::vector<int32_t> bucketStart;
    // Rows of many centres with one cy (a whole row falls into one bucket above) have an
    // index of their own on cx, built the same way: without it a point near such a row costs
    // two binary searches over it, one cache miss a step.
    struct BigRow {
        uint32_t y = 0;       // biased cy, ascending over bigRows
        int32_t first = 0;    // the row's first position
        int32_t count = 0;    // its positions
        uint32_t xLow = 0;    // the lowest biased cx in it
        int xShift = 0;       // bucket = (biased x - xLow) >> xShift
        int32_t base = 0;     // its buckets' first entry in rowBucketStart
        int32_t buckets = 0;  // entries base .. base + buckets are the starts and the end
    };
    std::vector<BigRow> bigRows;
    std::vector<int32_t> rowBucketStart;
    uint32_t yLow = 0;            // the lowest biased cy
    int yShift = 0;               // bucket = (biased y - yLow) >> yShift
    std::vector<int32_t> slotOf;  // position -> its centre's slot; empty if no centre repeats
    std::vector<int32_t> holder;  // slot -> position held there; used only with slotOf
    LevelBitmap held;             // bit s: slot s is held
    int64_t size = 0;             // discs held
};

// An empty set that can hold any of `discs` (input order: a disc's id is its index).
// O(M) with a radix sort; the set keeps its own copy of the discs. `scratch`, if given, is
// a buffer the sort may use and grow.
inline uint64_t centreKeyOf(const ActiveDisc& d) {
    return centreKey(d.cx, d.cy);
}
struct SortScratch;
ActiveDiscSet makeActiveDiscSet(std::span<const Disc> discs, SortScratch* scratch = nullptr);
// The same, releasing `discs` as soon as they are copied, before the sort needs its scratch.
ActiveDiscSet makeActiveDiscSet(std::vector<Disc>&& discs, SortScratch& scratch);

inline SetPos endPos(const ActiveDiscSet& set) {
    return static_cast<SetPos>(set.discs.size());
}

inline size_t slotOfPos(const ActiveDiscSet& set, SetPos pos) {
    return set.slotOf.empty() ? static_cast<size_t>(pos)
                              : static_cast<size_t>(set.slotOf[static_cast<size_t>(pos)]);
}

// Adds the disc at position `pos` unless a disc with the same centre is held; then nothing
// changes and the result is false.
inline bool insertAt(ActiveDiscSet& set, SetPos pos) {
    assert(pos >= 0 && pos < endPos(set) && "insertAt: position out of range");
    const size_t slot = slotOfPos(set, pos);
    if (testBit(set.held, slot)) return false;
    setBit(set.held, slot);
    if (!set.slotOf.empty()) set.holder[slot] = pos;
    ++set.size;
    return true;
}

// Removes whatever disc holds the centre of the disc at `pos` (at most one); false if none.
inline bool eraseCentreAt(ActiveDiscSet& set, SetPos pos) {
    assert(pos >= 0 && pos < endPos(set) && "eraseCentreAt: position out of range");
    const size_t slot = slotOfPos(set, pos);
    if (!testBit(set.held, slot)) return false;
    clearBit(set.held, slot);
    --set.size;
    return true;
}

// The first position whose centre does not come before the point (py, then px), held or not.
// One bucket lookup and a short scan for inputs whose centres spread over the plane; a binary
// search within a bucket that holds many centres.
SetPos firstCentreNotBefore(const ActiveDiscSet& set, Point p);

// firstCentreNotBefore in three steps, for callers that overlap the memory accesses of many
// points: centreBucket (no memory touched but the set's header) and, after the bucket's
// entry has been fetched, finishCentreSearch. A bucket of kNoBucket means the answer is
// already known: `known`.
inline constexpr uint32_t kNoBucket = ~uint32_t{0};
struct CentreProbe {
    uint32_t bucket = kNoBucket;
    SetPos known = 0;
};
inline CentreProbe centreBucket(const ActiveDiscSet& set, Point p) {
    const uint32_t y = static_cast<uint32_t>(p.y) ^ 0x8000'0000u;
    const auto n = static_cast<SetPos>(set.discs.size());
    if (n == 0 || y < set.yLow) return {kNoBucket, 0};
    const uint32_t b = (y - set.yLow) >> set.yShift;
    if (size_t{b} + 1 >= set.bucketStart.size()) return {kNoBucket, n};
    return {b, 0};
}
SetPos finishCentreSearch(const ActiveDiscSet& set, Point p, CentreProbe probe);

// The first held slot at or after position `first`, or endPos(set).
inline SetPos heldFrom(const ActiveDiscSet& set, SetPos first) {
    const int64_t s = nextSet(set.held, static_cast<size_t>(first));
    return s < 0 ? endPos(set) : static_cast<SetPos>(s);
}

// The held slot of the first disc whose centre does not come before the point, or
// endPos(set) if there is none.
inline SetPos lowerBound(const ActiveDiscSet& set, Point p) {
    return heldFrom(set, firstCentreNotBefore(set, p));
}

// The held slot just before `pos` (endPos(set) steps back to the last held disc), or
// kSetNone when pos is the first.
inline SetPos stepBack(const ActiveDiscSet& set, SetPos pos) {
    assert(pos >= 0 && pos <= endPos(set) && "stepBack: position out of range");
    return static_cast<SetPos>(prevSet(set.held, static_cast<size_t>(pos)));
}

// The disc held at a slot returned by lowerBound or stepBack (not endPos or kSetNone).
inline const ActiveDisc& discAt(const ActiveDiscSet& set, SetPos slot) {
    assert(slot >= 0 && slot < endPos(set) && "discAt: not a slot");
    const auto s = static_cast<size_t>(slot);
    return set.discs[set.slotOf.empty() ? s : static_cast<size_t>(set.holder[s])];
}

// The position of disc `id` (its index in the input), found by a linear scan; for tests.
SetPos positionOfId(const ActiveDiscSet& set, int32_t id);

}  // namespace dc
