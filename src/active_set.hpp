// ActiveDiscSet: the discs that the sweep line crosses, in centre order (cy, then cx), at most
// one per centre.
//
// Every disc that will ever enter is known before the sweep starts, so the set sorts them all
// once by centre and afterwards only marks which are held, in a 64-ary bitmap of 1 bit per
// disc that stays in cache. Positions in that sorted list ("positions") stand for discs; a
// centre that several discs share is one slot, its first position. Insert and erase are
// O(log64 M) bit updates. A lower bound is a next-set-bit query from the first position whose
// centre does not come before the point, found through a bucket index over the centres' keys
// (firstCentreNotBefore): O(1) for centres spread over the plane or along rows, and within a
// dense cluster a bucket of an index of the cluster's own (and so on, a level for each 16
// times less width at the least), then a few comparisons; that index may be built when
// first needed (buildRankIndex). Insert, erase and the queries allocate nothing. The set does
// not check that the discs are disjoint.
//
// HeldList, below, holds the same discs another way for a sweep that holds only a few.
#pragma once

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

#include "containment.hpp"
#include "cpu.hpp"
#include "records.hpp"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// A LevelBitmap seen with its depth fixed at compile time, for loops that query it for every
// point: the level bases sit in registers and the walks over the levels unroll, about half
// the instructions of a walk that reads the depth and the offsets from the bitmap. The
// queries on a LevelBitmap below are these, for its own depth.
template <int Levels, typename Word = uint64_t>
struct BitmapView {
    Word* level[Levels];
    size_t words[Levels];  // words in each level
};

// A view of b (const or not) at depth Levels, which must be b's own.
template <int Levels, typename Bitmap>
auto viewOf(Bitmap& b) {
    assert(b.levels == Levels && "viewOf: wrong depth");
    BitmapView<Levels, std::remove_reference_t<decltype(b.words[0])>> v;
    for (int l = 0; l < Levels; ++l) {
        v.level[l] = b.words.data() + b.offset[l];
        v.words[l] = b.size[l];
    }
    return v;
}

// Calls f(view) with the view of b's own depth.
template <typename Bitmap, typename F>
decltype(auto) withView(Bitmap& b, F&& f) {
    switch (b.levels) {
        case 1:
            return f(viewOf<1>(b));
        case 2:
            return f(viewOf<2>(b));
        case 3:
            return f(viewOf<3>(b));
        case 4:
            return f(viewOf<4>(b));
        case 5:
            return f(viewOf<5>(b));
        default:
            return f(viewOf<6>(b));
    }
}

inline bool testBit(const LevelBitmap& b, size_t i) {
    return (b.words[i >> 6] >> (i & 63)) & 1;
}

// Marks i on every level, whatever was set before: no branches, so the unpredictable order
// of the sweep's inserts costs no mispredictions.
template <int Levels>
inline void setBit(const BitmapView<Levels>& v, size_t i) {
    for (int l = 0; l < Levels; ++l) {
        v.level[l][i >> 6] |= uint64_t{1} << (i & 63);
        i >>= 6;
    }
}

// Clears i, and on each level above the bit of a word that became empty; without branches.
template <int Levels>
inline void clearBit(const BitmapView<Levels>& v, size_t i) {
    uint64_t clear = 1;
    for (int l = 0; l < Levels; ++l) {
        uint64_t& word = v.level[l][i >> 6];
        word &= ~(clear << (i & 63));
        clear &= static_cast<uint64_t>(word == 0);
        i >>= 6;
    }
}

// The first set index >= i, or -1. Constraint: i <= size. Climbs only as far as the first
// level with a set bit in reach, then descends by lowest bits.
template <int Levels, typename Word>
inline int64_t nextSet(const BitmapView<Levels, Word>& v, size_t i) {
    int level = 0;
    size_t at = i;
    for (;;) {
        const size_t w = at >> 6;
        if (w < v.words[level]) {
            if (const uint64_t m = v.level[level][w] & (~uint64_t{0} << (at & 63))) {
                at = (w << 6) + static_cast<size_t>(std::countr_zero(m));
                break;
            }
        }
        if (++level == Levels) return -1;
        at = w + 1;  // the words after w, one level up
    }
    while (level > 0) {
        --level;
        at = (at << 6) + static_cast<size_t>(std::countr_zero(v.level[level][at]));
    }
    return static_cast<int64_t>(at);
}

// The last set index < i, or -1. Constraint: i <= size.
template <int Levels, typename Word>
inline int64_t prevSet(const BitmapView<Levels, Word>& v, size_t i) {
    int level = 0;
    size_t at = i;  // looking below `at`
    for (;;) {
        if (at == 0) return -1;
        const size_t last = at - 1;
        const size_t w = last >> 6;
        if (const uint64_t m = v.level[level][w] & (~uint64_t{0} >> (63 - (last & 63)))) {
            at = (w << 6) + 63 - static_cast<size_t>(std::countl_zero(m));
            break;
        }
        if (++level == Levels) return -1;
        at = w;  // the words before w, one level up
    }
    while (level > 0) {
        --level;
        at = (at << 6) + 63 - static_cast<size_t>(std::countl_zero(v.level[level][at]));
    }
    return static_cast<int64_t>(at);
}

inline void setBit(LevelBitmap& b, size_t i) {
    withView(b, [i](const auto& v) { setBit(v, i); });
}
inline void clearBit(LevelBitmap& b, size_t i) {
    withView(b, [i](const auto& v) { clearBit(v, i); });
}
inline int64_t nextSet(const LevelBitmap& b, size_t i) {
    return withView(b, [i](const auto& v) { return nextSet(v, i); });
}
inline int64_t prevSet(const LevelBitmap& b, size_t i) {
    return withView(b, [i](const auto& v) { return prevSet(v, i); });
}

// A position in the set: the position of a held slot, kSetNone before the first, or
// endPos(set) past the last.
using SetPos = int32_t;
inline constexpr SetPos kSetNone = -1;

struct ActiveDiscSet {
    std::vector<ActiveDisc> discs;  // every disc, ascending by (cy, cx), ties by id
    // The discs' centre keys (centreKey) in the same order, followed by kKeyPad copies of the
    // largest key value: a compact copy for the rank search, which then reads 8 bytes a disc
    // instead of a 16-byte record, and may read a few entries past any bucket.
    std::vector<uint64_t> keys;
    // An index for firstCentreNotBefore: the range of keys from keyLow cut into about M/2
    // buckets of equal width, and for each bucket the first position whose key falls in it
    // or later, then one last entry M. Keys spread over the plane fall into buckets by cy;
    // when every centre shares one cy, by cx. A bucket of more than kCrowded keys (a row of
    // centres with one cy among others, or a cluster) has an index of its own, built the
    // same way over its keys, and its entry is ~i for crowds[i]; so has a crowded bucket of
    // a crowd, and so on: without them a point there costs a bisection over the crowd, one
    // cache miss a step.
    std::vector<int32_t> bucketStart;
    uint64_t keyLow = 0;  // the lowest key
    int keyShift = 0;     // bucket = (key - keyLow) >> keyShift
    struct Crowd {
        uint64_t keyLow = 0;  // its lowest key
        int32_t first = 0;    // its first position
        int32_t end = 0;      // one past its last
        int32_t base = 0;     // its buckets' first entry in crowdStart
        uint32_t buckets = 0;
        int shift = 0;  // its bucket = (key - keyLow) >> shift
    };
    std::vector<Crowd> crowds;
    // Per bucket of a crowd: its first position (or ~i for crowds[i]), then the crowd's end.
    std::vector<int32_t> crowdStart;
    std::vector<int32_t> slotOf;  // position -> its centre's slot; empty if no centre repeats
    std::vector<int32_t> holder;  // slot -> position held there; used only with slotOf
    LevelBitmap held;             // bit s: slot s is held
    int64_t size = 0;             // discs held
    bool indexed = false;         // keys, bucketStart and the crowds are built
};

// An empty set that can hold any of `discs` (input order: a disc's id is its index).
// O(M) with a radix sort; the set keeps its own copy of the discs. `scratch`, if given, is
// a buffer the sort may use and grow.
inline uint64_t centreKeyOf(const ActiveDisc& d) {
    return centreKey(d.cx, d.cy);
}
struct SortScratch;
ActiveDiscSet makeActiveDiscSet(std::span<const Disc> discs, SortScratch* scratch = nullptr);
// The set's order in two steps. sortByCentre: the discs in centre order, ties by id, each
// with its input index as id; `discs` is released once the sort has read them, before later
// lists need memory. O(M) by radix. Then a set over such a list, or over any stretch of it
// (makeActiveDiscSet, which keeps the list); with RankIndex::Later the rank index (keys,
// bucketStart, crowds), which only firstCentreNotBefore and the functions built on it use,
// is left for buildRankIndex: a sweep that never holds many discs at once never needs it.
std::vector<ActiveDisc> sortByCentre(std::vector<Disc>&& discs, SortScratch& scratch);

// Positions [first, end) of a list sorted by cy: a row of discs with one cy.
struct DiscRow {
    size_t first = 0;
    size_t end = 0;
};
// Rows longer than this are left to orderRows by sortByRow.
inline constexpr size_t kShortRow = 32;
// sortByCentre in two steps, for a sweep that may not need the second. sortByRow: the discs
// by cy, ties by id, except that rows of up to kShortRow discs are in centre order; the
// longer rows are listed, in position order, in `longRows`. Disjoint discs of one cy cross
// no vertical line together, so a sweep that checks as much needs no order among them.
// orderRows: puts the listed rows of such a list (or of a stretch of it, with positions
// relative to the stretch) in centre order, ties by id, which makes it sortByCentre's.
std::vector<ActiveDisc> sortByRow(std::vector<Disc>&& discs, SortScratch& scratch,
                                  std::vector<DiscRow>& longRows);
void orderRows(std::span<ActiveDisc> discs, std::span<const DiscRow> rows, SortScratch& scratch);
enum class RankIndex { Now, Later };
ActiveDiscSet makeActiveDiscSet(std::vector<ActiveDisc>&& sorted, RankIndex when);
// Builds the set's rank index, unless it is built. O(M).
void buildRankIndex(ActiveDiscSet& set);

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

// The first position whose centre does not come before the point (py, then px), held or not:
// one bucket lookup and a few comparisons for inputs whose centres spread over the plane, a
// bisection within a bucket that holds many centres. Defined below.
inline SetPos firstCentreNotBefore(const ActiveDiscSet& set, Point p);

inline constexpr size_t kKeyPad = 4;
inline constexpr size_t kCrowded = 16;

// firstCentreNotBefore in two steps, for callers that overlap the memory accesses of many
// points: centreBucket (no memory touched but the set's header) and, once the bucket's
// entry has been fetched, finishCentreSearch. A bucket of kNoBucket means the answer is
// already known: `known`.
inline constexpr uint32_t kNoBucket = ~uint32_t{0};
struct CentreProbe {
    uint64_t key = 0;  // the point's key
    uint32_t bucket = kNoBucket;
    SetPos known = 0;
};
inline CentreProbe centreBucket(const ActiveDiscSet& set, Point p) {
    assert(set.indexed && "centreBucket: no rank index");
    const uint64_t key = centreKey(p.x, p.y);
    const auto n = static_cast<SetPos>(set.discs.size());
    if (n == 0 || key < set.keyLow) return {key, kNoBucket, 0};
    const uint64_t b = (key - set.keyLow) >> set.keyShift;
    if (b + 1 >= set.bucketStart.size()) return {key, kNoBucket, n};
    return {key, static_cast<uint32_t>(b), 0};
}

// The positions [first, end) of the bucket or crowd bucket that holds `key`, or first == end
// at the answer when the key lies outside a crowd's keys. `entry` is bucketStart[bucket]. A
// bucket's end is the next bucket's start, or the first position of the crowd there.
struct KeyRange {
    size_t first;
    size_t end;
};
inline size_t bucketEnd(const ActiveDiscSet& set, int32_t next) {
    return static_cast<size_t>(next >= 0 ? next : set.crowds[~static_cast<uint32_t>(next)].first);
}
inline KeyRange bucketRange(const ActiveDiscSet& set, uint32_t bucket, int32_t entry,
                            uint64_t key) {
    if (entry >= 0)
        return {static_cast<size_t>(entry), bucketEnd(set, set.bucketStart[bucket + 1])};
    for (;;) {  // a crowd, and within it perhaps a crowd again
        const ActiveDiscSet::Crowd& c = set.crowds[~static_cast<uint32_t>(entry)];
        if (key < c.keyLow) return {static_cast<size_t>(c.first), static_cast<size_t>(c.first)};
        const uint64_t b = (key - c.keyLow) >> c.shift;
        if (b >= c.buckets) return {static_cast<size_t>(c.end), static_cast<size_t>(c.end)};
        const int32_t* const starts = set.crowdStart.data() + c.base + b;
        entry = starts[0];
        if (entry >= 0) return {static_cast<size_t>(entry), bucketEnd(set, starts[1])};
    }
}

// The keys of a bucket are searched without branches: a point's place among them is as
// unpredictable as the point. Most buckets hold at most kKeyPad keys, and the keys after a
// bucket are all above its points' keys, so counting the keys below among the first kKeyPad
// suffices; a bucket of more takes a branch-free bisection first. firstKeyNotBelow is that
// search over keys[lo, lo + len), ascending, where the kKeyPad keys after them are not below
// `key`: the index of the first key not below it, or lo + len.
inline size_t firstKeyNotBelow(const uint64_t* keys, size_t lo, size_t len, uint64_t key) {
    while (len > kKeyPad) {  // keys[lo] < key <= keys[lo + len], as far as known
        const size_t half = len / 2;
        lo = keys[lo + half - 1] < key ? lo + half : lo;
        len -= half;
    }
    size_t below = 0;
    for (size_t k = 0; k < kKeyPad; ++k)
        below += keys[lo + k] < key;
    return lo + below;
}

// firstKeyNotBelow(keys, 0, len, queries[k]) into out[k] for each of `count` queries. The
// searches take their steps side by side: every search over one length takes the same steps,
// so a step of all of them is a loop of independent loads whose cache latencies overlap,
// where a search on its own waits for each of its loads in turn.
inline void firstKeysNotBelow(const uint64_t* keys, size_t len, const uint64_t* queries,
                              size_t count, uint32_t* out) {
    for (size_t k = 0; k < count; ++k)
        out[k] = 0;
    while (len > kKeyPad) {
        const size_t half = len / 2;
        for (size_t k = 0; k < count; ++k)
            out[k] += static_cast<uint32_t>(half) &
                      (0u - static_cast<uint32_t>(keys[out[k] + half - 1] < queries[k]));
        len -= half;
    }
    for (size_t k = 0; k < count; ++k) {
        uint32_t below = 0;
        for (size_t j = 0; j < kKeyPad; ++j)
            below += keys[out[k] + j] < queries[k];
        out[k] += below;
    }
}

// searchKeys is the search alone, for a caller that has the bucket's range already.
inline SetPos searchKeys(const ActiveDiscSet& set, KeyRange range, uint64_t key) {
    return static_cast<SetPos>(
        firstKeyNotBelow(set.keys.data(), range.first, range.end - range.first, key));
}

inline SetPos finishCentreSearch(const ActiveDiscSet& set, CentreProbe probe) {
    if (probe.bucket == kNoBucket) return probe.known;
    return searchKeys(set, bucketRange(set, probe.bucket, set.bucketStart[probe.bucket], probe.key),
                      probe.key);
}

inline SetPos firstCentreNotBefore(const ActiveDiscSet& set, Point p) {
    return finishCentreSearch(set, centreBucket(set, p));
}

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

// HeldList: the held discs as a short unordered array, for stretches of the sweep where few
// discs are held at once, which is most inputs: the line crosses a few discs among a hundred
// thousand. A point's candidates are then one pass over the held centres, the nearest
// positions on either side of the point, without branches and without the point's rank
// among all discs or a bitmap walk. An insert appends and an erase moves the last entry into
// the hole. Positions' order is the centres' order, so the candidates are the least position
// whose centre is not below the point and the greatest whose centre is. The arrays run on to
// a multiple of kHeldWideGroup, and one group more, with spare entries that are never below a
// point and whose position is kNoHeld, so the passes take whole groups of either width.
inline constexpr size_t kHeldGroup = 4;
inline constexpr size_t kHeldWideGroup = 8;  // the AVX2 passes' group
inline constexpr int32_t kNoHeld = INT32_MAX;
struct HeldList {
    std::vector<int32_t> cy;
    std::vector<int32_t> cx;
    std::vector<int32_t> pos;
    // For each held position, its entry: an erase goes straight there. Read only for held
    // positions, so left uninitialised (four megabytes to clear at ten times the largest
    // input).
    std::unique_ptr<int32_t[]> entryOf;
    size_t size = 0;
    size_t capacity = 0;
};

// A list for at most `capacity` discs of positions below `positions`.
inline HeldList makeHeldList(size_t capacity, size_t positions) {
    HeldList list;
    list.entryOf.reset(new int32_t[positions]);
    const size_t slots =
        (capacity + kHeldWideGroup - 1) / kHeldWideGroup * kHeldWideGroup + kHeldWideGroup;
    list.cy.assign(slots, INT32_MAX);
    list.cx.assign(slots, INT32_MAX);
    list.pos.assign(slots, kNoHeld);
    list.capacity = capacity;
    return list;
}

template <size_t Group = kHeldGroup>
inline size_t heldGroups(const HeldList& list) {
    return (list.size + Group - 1) / Group;
}

inline void listInsert(HeldList& list, int32_t pos, const ActiveDisc& d) {
    assert(list.size < list.capacity && "listInsert: list full");
    list.entryOf[static_cast<size_t>(pos)] = static_cast<int32_t>(list.size);
    list.cy[list.size] = d.cy;
    list.cx[list.size] = d.cx;
    list.pos[list.size] = pos;
    ++list.size;
}

// Removes the disc at `pos`, which the list must hold, moving the last entry into its place.
inline void listErase(HeldList& list, int32_t pos) {
    const auto at = static_cast<size_t>(list.entryOf[static_cast<size_t>(pos)]);
    assert(at < list.size && list.pos[at] == pos && "listErase: not held");
    const size_t tail = --list.size;
    list.cy[at] = list.cy[tail];
    list.cx[at] = list.cx[tail];
    list.pos[at] = list.pos[tail];
    list.entryOf[static_cast<size_t>(list.pos[at])] = static_cast<int32_t>(at);
    list.cy[tail] = INT32_MAX;
    list.cx[tail] = INT32_MAX;
    list.pos[tail] = kNoHeld;
}

// Empties the list, its entries back to spares.
inline void listClear(HeldList& list) {
    std::fill_n(list.cy.begin(), list.size, INT32_MAX);
    std::fill_n(list.cx.begin(), list.size, INT32_MAX);
    std::fill_n(list.pos.begin(), list.size, kNoHeld);
    list.size = 0;
}

// The held neighbours of the point (px, py): `next`, the least position whose centre does
// not come before the point (kNoHeld if none), and `before`, the greatest whose centre does
// (-1 if none).
struct HeldNeighbours {
    int32_t next;
    int32_t before;
};

// holds() without branches, for a disc that the sweep holds at p.x: then |dx| <= r < 2^31,
// so dx*dx < 2^62, and clamping |dy| at 2^31 keeps dy*dy <= 2^62 while a clamped point is
// out of reach anyway (squaredReach < 2^62): the sum stays below 2^63 and no box test is
// needed. A point's outcome is as unpredictable as the point, so a branch would cost a
// misprediction every other point. For a disc not held the result is meaningless but
// defined (unsigned products wrap); callers mask it.
inline bool holdsHeld(int32_t cx, int32_t cy, uint64_t reach, Point p) {
    const auto dx = static_cast<uint64_t>(int64_t{cx} - p.x);
    const int64_t dy = int64_t{cy} - p.y;
    const uint64_t ady = std::min(static_cast<uint64_t>(dy < 0 ? -dy : dy), uint64_t{1} << 31);
    return dx * dx + ady * ady <= reach;
}

inline bool holdsHeld(const ActiveDisc& d, Point p) {
    return holdsHeld(d.cx, d.cy, squaredReach(d.r), p);
}

// The position of a candidate, or 0 (a valid position to read) when there is none: by a mask,
// as the compiler makes the plain choice a branch, mispredicted as often as a held list's
// size changes between none and some.
inline uint32_t whereHeld(int32_t pos, bool found) {
    return static_cast<uint32_t>(pos) & (0u - static_cast<uint32_t>(found));
}

// Credits p to the first of its neighbours that holds it, if either does; both must be held
// at p.x. Tests both, without branches.
inline void creditNeighbours(HeldNeighbours nb, const ActiveDisc* first, Point p,
                             int32_t* countAt) {
    const bool has1 = nb.next != kNoHeld;
    const bool has0 = nb.before >= 0;
    const uint32_t c1 = whereHeld(nb.next, has1);
    const uint32_t c0 = whereHeld(nb.before, has0);
    const bool h1 = has1 & holdsHeld(first[c1], p);
    const bool h0 = has0 & holdsHeld(first[c0], p);
    countAt[h1 ? c1 : c0] += static_cast<int32_t>(h1 | h0);
}

inline HeldNeighbours listNeighbours(const HeldList& list, int32_t px, int32_t py) {
    const size_t groups = heldGroups(list);
    const int32_t* const cy = list.cy.data();
    const int32_t* const cx = list.cx.data();
    const int32_t* const pos = list.pos.data();
#if defined(__SSE2__)
    // Four entries at a time: an entry's position, or kNoHeld if it is below the point, for
    // the least; its position, or -1 if it is not below, for the greatest. SSE2 has no 32-bit
    // min or max, hence the compares and blends.
    const auto load = [](const int32_t* at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    };
    const auto least = [](__m128i a, __m128i b) {
        const __m128i m = _mm_cmpgt_epi32(a, b);
        return _mm_or_si128(_mm_and_si128(m, b), _mm_andnot_si128(m, a));
    };
    const auto greatest = [](__m128i a, __m128i b) {
        const __m128i m = _mm_cmpgt_epi32(a, b);
        return _mm_or_si128(_mm_and_si128(m, a), _mm_andnot_si128(m, b));
    };
    const __m128i vy = _mm_set1_epi32(py);
    const __m128i vx = _mm_set1_epi32(px);
    const __m128i none = _mm_set1_epi32(kNoHeld);
    const __m128i ones = _mm_set1_epi32(-1);
    __m128i next = none;
    __m128i before = ones;
    for (size_t g = 0; g < groups; ++g) {
        const size_t k = g * kHeldGroup;
        const __m128i y = load(cy + k);
        const __m128i p = load(pos + k);
        const __m128i below =
            _mm_or_si128(_mm_cmpgt_epi32(vy, y),
                         _mm_and_si128(_mm_cmpeq_epi32(y, vy), _mm_cmpgt_epi32(vx, load(cx + k))));
        next = least(next, _mm_or_si128(p, _mm_and_si128(below, none)));
        before = greatest(before, _mm_or_si128(p, _mm_andnot_si128(below, ones)));
    }
    next = least(next, _mm_shuffle_epi32(next, _MM_SHUFFLE(1, 0, 3, 2)));
    before = greatest(before, _mm_shuffle_epi32(before, _MM_SHUFFLE(1, 0, 3, 2)));
    next = least(next, _mm_shuffle_epi32(next, _MM_SHUFFLE(2, 3, 0, 1)));
    before = greatest(before, _mm_shuffle_epi32(before, _MM_SHUFFLE(2, 3, 0, 1)));
    return {_mm_cvtsi128_si32(next), _mm_cvtsi128_si32(before)};
#else
    HeldNeighbours nb{kNoHeld, -1};
    for (size_t k = 0; k < groups * kHeldGroup; ++k) {
        const bool below = (cy[k] < py) | ((cy[k] == py) & (cx[k] < px));
        const int32_t mask = -static_cast<int32_t>(below);
        nb.next = std::min(nb.next, pos[k] | (mask & kNoHeld));
        nb.before = std::max(nb.before, pos[k] | ~mask);
    }
    return nb;
#endif
}

// The same passes eight entries at a time with AVX2, for CPUs that have it
// (wideListsAvailable): half the groups, and a min or max is one instruction.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define DC_WIDE_LISTS 1
#define DC_WIDE_TARGET __attribute__((target("avx2")))

inline bool wideListsAvailable() {
    return cpuHas(CpuFeature::Avx2);
}

DC_WIDE_TARGET inline __m256i loadHeldWide(const int32_t* at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

// The least of `next`'s lanes and the greatest of `before`'s: the neighbours an AVX2 pass
// has gathered lane by lane.
DC_WIDE_TARGET inline HeldNeighbours reduceNeighboursWide(__m256i next, __m256i before) {
    __m128i n = _mm_min_epi32(_mm256_castsi256_si128(next), _mm256_extracti128_si256(next, 1));
    __m128i b = _mm_max_epi32(_mm256_castsi256_si128(before), _mm256_extracti128_si256(before, 1));
    n = _mm_min_epi32(n, _mm_shuffle_epi32(n, _MM_SHUFFLE(1, 0, 3, 2)));
    b = _mm_max_epi32(b, _mm_shuffle_epi32(b, _MM_SHUFFLE(1, 0, 3, 2)));
    n = _mm_min_epi32(n, _mm_shuffle_epi32(n, _MM_SHUFFLE(2, 3, 0, 1)));
    b = _mm_max_epi32(b, _mm_shuffle_epi32(b, _MM_SHUFFLE(2, 3, 0, 1)));
    return {_mm_cvtsi128_si32(n), _mm_cvtsi128_si32(b)};
}

// For the eight entries from k of centre arrays cy and cx: all ones where the centre comes
// before the point (vy, vx) in centre order, else zero.
DC_WIDE_TARGET inline __m256i centresBeforeWide(const int32_t* cy, const int32_t* cx, size_t k,
                                                __m256i vy, __m256i vx) {
    const __m256i y = loadHeldWide(cy + k);
    return _mm256_or_si256(
        _mm256_cmpgt_epi32(vy, y),
        _mm256_and_si256(_mm256_cmpeq_epi32(y, vy), _mm256_cmpgt_epi32(vx, loadHeldWide(cx + k))));
}

DC_WIDE_TARGET inline HeldNeighbours listNeighboursWide(const HeldList& list, int32_t px,
                                                        int32_t py) {
    const __m256i vy = _mm256_set1_epi32(py);
    const __m256i vx = _mm256_set1_epi32(px);
    const __m256i none = _mm256_set1_epi32(kNoHeld);
    const __m256i ones = _mm256_set1_epi32(-1);
    __m256i next = none;
    __m256i before = ones;
    for (size_t g = 0; g < heldGroups<kHeldWideGroup>(list); ++g) {
        const size_t k = g * kHeldWideGroup;
        const __m256i p = loadHeldWide(list.pos.data() + k);
        const __m256i below = centresBeforeWide(list.cy.data(), list.cx.data(), k, vy, vx);
        next = _mm256_min_epi32(next, _mm256_or_si256(p, _mm256_and_si256(below, none)));
        before = _mm256_max_epi32(before, _mm256_or_si256(p, _mm256_andnot_si256(below, ones)));
    }
    return reduceNeighboursWide(next, before);
}
#else
#define DC_WIDE_LISTS 0
inline bool wideListsAvailable() {
    return false;
}
#endif

// The position of disc `id` (its index in the input), found by a linear scan; for tests.
SetPos positionOfId(const ActiveDiscSet& set, int32_t id);

}  // namespace dc
