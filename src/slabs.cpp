#include "slabs.hpp"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <limits>

#include "cpu.hpp"
#include "inlining.hpp"

namespace dc {

#if DC_WIDE_LISTS

namespace {

// Points a slab is made for, on average, with the discs' opens counted as points: few enough
// that the discs which open in a slab lengthen the list little, many enough that a slab's
// own work (its opens' loop, the list's compaction) is spread over several points.
constexpr size_t kItemsPerSlab = 32;
// How many times the slabs may be halved in width where their lists would outgrow capacity.
constexpr size_t kFinerSlabs = 2;

constexpr size_t kGroup = kHeldWideGroup;

// An entry's key in the list pass is its disc's position shifted up past its own place in
// the list: the least and greatest keys are still the neighbours in centre order, and they
// also tell where the candidates' centres and radii lie in the list. Why: the credit then
// reads a handful of short arrays that the pass has just read, instead of two disc records
// scattered over the whole set, and takes each disc's rounding slack as it was worked out
// once, when the disc opened, instead of once for every point tested.
constexpr int kSlotBits = 10;
constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;
// Positions from this on would make a key that is kNoHeld or overflows.
constexpr size_t kKeyedPositions = (size_t{1} << (31 - kSlotBits)) - 1;

// The held discs as arrays: centre, key, the x range over which each is held (lo <= x <=
// hi), radius and rounding slack (the squared reach is r * r + slack). Entries past `size`,
// up to a whole group, are spares that no point finds held, as are those whose range a
// point lies outside. There are always at least 16 slots (see creditEight).
struct WindowList {
    std::vector<int32_t> cy;
    std::vector<int32_t> cx;
    std::vector<int32_t> key;
    std::vector<int32_t> lo;
    std::vector<int32_t> hi;
    std::vector<int32_t> r;
    std::vector<int32_t> slack;
    size_t size = 0;
    size_t capacity = 0;
};

uint64_t reachAt(const WindowList& list, size_t slot) {
    const auto r = static_cast<uint64_t>(list.r[slot]);
    return r * r + static_cast<uint32_t>(list.slack[slot]);
}

// A spare entry: no point finds it held (lo > hi), nor below or above it in centre order.
constexpr int32_t kSpareCentre = std::numeric_limits<int32_t>::max();
constexpr int32_t kSpareLo = std::numeric_limits<int32_t>::max();
constexpr int32_t kSpareHi = std::numeric_limits<int32_t>::min();

WindowList makeWindowList(size_t capacity) {
    WindowList list;
    const size_t slots = std::max<size_t>((capacity + kGroup - 1) / kGroup * kGroup + kGroup, 16);
    list.cy.assign(slots, kSpareCentre);
    list.cx.assign(slots, kSpareCentre);
    list.key.assign(slots, kNoHeld);
    list.lo.assign(slots, kSpareLo);
    list.hi.assign(slots, kSpareHi);
    list.r.assign(slots, 0);
    list.slack.assign(slots, 0);
    list.capacity = capacity;
    return list;
}

int32_t clampToInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// For each 8-bit mask of lanes, the lanes it sets in ascending order, then zeros: the
// permutation that packs a group's kept entries to its front.
struct PackTable {
    alignas(32) int32_t lanes[256][kGroup] = {};
    constexpr PackTable() {
        for (int mask = 0; mask < 256; ++mask) {
            int to = 0;
            for (int lane = 0; lane < static_cast<int>(kGroup); ++lane)
                if (mask >> lane & 1) lanes[mask][to++] = lane;
        }
    }
};
inline constexpr PackTable kPack;

// Drops the entries held only left of x, keeping the others' order; spares take their
// places, and each kept entry's key is given its new place. Why it is fast: a group of eight
// entries at a time, its kept ones packed by one lane permutation per array and stored
// whole at the next free place, where entry by entry it cost 20 instructions each, at every
// slab. A group's store reaches at most to its own end, so no group is overwritten before
// it is read; the lanes past the kept ones are made spares at the end.
DC_ALWAYS_INLINE DC_WIDE_TARGET inline void dropLeftOf(WindowList& list, int32_t x) {
    int32_t* const plain[] = {list.cy.data(), list.cx.data(), list.lo.data(),
                              list.hi.data(), list.r.data(),  list.slack.data()};
    const __m256i vx = _mm256_set1_epi32(x);
    const __m256i places = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i posBits = _mm256_set1_epi32(static_cast<int32_t>(~kSlotMask));
    const size_t size = list.size;
    size_t kept = 0;
    for (size_t k = 0; k < size; k += kGroup) {
        const __m256i left = _mm256_cmpgt_epi32(vx, loadHeldWide(list.hi.data() + k));
        const unsigned inList = size - k >= kGroup ? 0xFFu : (1u << (size - k)) - 1;
        const unsigned keep =
            ~static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(left))) & inList;
        const __m256i order =
            _mm256_load_si256(reinterpret_cast<const __m256i*>(kPack.lanes[keep]));
        for (int32_t* field : plain)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(field + kept),
                                _mm256_permutevar8x32_epi32(loadHeldWide(field + k), order));
        const __m256i key = _mm256_permutevar8x32_epi32(loadHeldWide(list.key.data() + k), order);
        const __m256i place =
            _mm256_add_epi32(places, _mm256_set1_epi32(static_cast<int32_t>(kept)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(list.key.data() + kept),
                            _mm256_or_si256(_mm256_and_si256(key, posBits), place));
        kept += static_cast<size_t>(std::popcount(keep));
    }
    // Spares from the last kept entry to the end of the last group, a group at a time (the
    // lists have a group to spare past their capacity).
    const size_t end = (size + kGroup - 1) / kGroup * kGroup;
    const __m256i spareCentre = _mm256_set1_epi32(kSpareCentre);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i spares[] = {
        spareCentre, spareCentre, _mm256_set1_epi32(kSpareLo), _mm256_set1_epi32(kSpareHi),
        zero,        zero};
    const __m256i noKey = _mm256_set1_epi32(kNoHeld);
    for (size_t k = kept; k < end; k += kGroup) {
        for (size_t f = 0; f < std::size(plain); ++f)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(plain[f] + k), spares[f]);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(list.key.data() + k), noKey);
    }
    list.size = kept;
}

// Lane by lane, b where the sign bit of `which` is set, else a.
DC_WIDE_TARGET inline __m256i blendBySign(__m256i a, __m256i b, __m256i which) {
    return _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b),
                                                _mm256_castsi256_ps(which)));
}

// The x and the y of eight points, a point to a lane, in order.
struct EightPoints {
    __m256i x;
    __m256i y;
};

DC_WIDE_TARGET inline EightPoints loadEight(const Point* eight) {
    const __m256i xsFirst = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    const __m256i low = _mm256_permutevar8x32_epi32(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(eight)), xsFirst);
    const __m256i high = _mm256_permutevar8x32_epi32(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(eight + 4)), xsFirst);
    return {_mm256_permute2x128_si256(low, high, 0x20), _mm256_permute2x128_si256(low, high, 0x31)};
}

// The keys of the held neighbours of eight points (from `eight`, all readable) among the
// entries held at their x, as listNeighboursWide finds positions among all the entries of a
// HeldList: into next[0..8) (kNoHeld for none) and before[0..8) (-1 for none). The points
// are in the lanes and the entries are taken one by one. Why: an entry's compares then
// serve eight points, and no point's answer has to be gathered from the lanes afterwards;
// point by point, with the entries in the lanes, each group of eight entries cost as much
// as an entry here for all eight points, and the lanes' reduction nearly as much again.
DC_WIDE_TARGET inline void eightNeighbours(const WindowList& list, const Point* eight,
                                           int32_t* next, int32_t* before) {
    const EightPoints points = loadEight(eight);
    const __m256i vx = points.x;
    const __m256i vy = points.y;
    const __m256i none = _mm256_set1_epi32(kNoHeld);
    const __m256i ones = _mm256_set1_epi32(-1);
    __m256i nextKeys = none;
    __m256i beforeKeys = ones;
    for (size_t k = 0; k < list.size; ++k) {
        const __m256i cy = _mm256_set1_epi32(list.cy[k]);
        const __m256i below = _mm256_or_si256(
            _mm256_cmpgt_epi32(vy, cy),
            _mm256_and_si256(_mm256_cmpeq_epi32(cy, vy),
                             _mm256_cmpgt_epi32(vx, _mm256_set1_epi32(list.cx[k]))));
        const __m256i away = _mm256_or_si256(_mm256_cmpgt_epi32(_mm256_set1_epi32(list.lo[k]), vx),
                                             _mm256_cmpgt_epi32(vx, _mm256_set1_epi32(list.hi[k])));
        const __m256i at = _mm256_set1_epi32(list.key[k]);
        nextKeys = _mm256_min_epi32(nextKeys, blendBySign(at, none, _mm256_or_si256(below, away)));
        beforeKeys =
            _mm256_max_epi32(beforeKeys, blendBySign(ones, at, _mm256_andnot_si256(away, below)));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(next), nextKeys);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(before), beforeKeys);
}

// Adds one to the counter of the disc whose key is `chosen` when `found`: by a mask, with no
// branch on a point's outcome.
inline void creditKey(int32_t* countAt, int32_t chosen, bool found) {
    countAt[whereHeld(static_cast<int32_t>(static_cast<uint32_t>(chosen) >> kSlotBits), found)] +=
        static_cast<int32_t>(found);
}

// Credits p to the first of its neighbours (by key, as eightNeighbours finds them) that
// holds it, if either does. Without branches; a missing neighbour's key is taken to the
// last slot, a spare, whose result is masked.
inline void creditByKey(HeldNeighbours nb, const WindowList& list, Point p, int32_t* countAt) {
    const bool has1 = nb.next != kNoHeld;
    const bool has0 = nb.before >= 0;
    const auto last = static_cast<uint32_t>(list.cx.size() - 1);
    const uint32_t s1 = std::min(static_cast<uint32_t>(nb.next) & kSlotMask, last);
    const uint32_t s0 = std::min(static_cast<uint32_t>(nb.before) & kSlotMask, last);
    const bool h1 = has1 & holdsHeld(list.cx[s1], list.cy[s1], reachAt(list, s1), p);
    const bool h0 = has0 & holdsHeld(list.cx[s0], list.cy[s0], reachAt(list, s0), p);
    creditKey(countAt, h1 ? nb.next : nb.before, h1 | h0);
}

// Credits each of the first `count` of eight points (from `eight`, all readable) to the first
// of its neighbours (keys next[j], before[j], as eightNeighbours finds them) that holds it,
// for a list of at most 8 * Registers entries (2, 4 or 8), as creditByKey does point by point.
// Why: the candidates' centres and radii come out of the list's first registers by lane
// permutations, keyed by the low bits of their keys, and the tests run on four points at a
// time in 64-bit lanes, where point by point the two tests and their choice took about 45
// instructions. A missing neighbour picks some slot of the first 8 * Registers, whose
// result is masked: the list must have that many slots, as it has 32 whenever it can hold
// more than 16.
template <int Registers>
DC_ALWAYS_INLINE DC_WIDE_TARGET inline void creditEight(const int32_t* next, const int32_t* before,
                                                        const WindowList& list, const Point* eight,
                                                        size_t count, int32_t* countAt) {
    static_assert(Registers == 2 || Registers == 4 || Registers == 8);
    const EightPoints points = loadEight(eight);
    const __m256i vx = points.x;
    const __m256i vy = points.y;
    const __m256i vyHalves[2] = {_mm256_cvtepi32_epi64(_mm256_castsi256_si128(vy)),
                                 _mm256_cvtepi32_epi64(_mm256_extracti128_si256(vy, 1))};
    const __m256i zero = _mm256_setzero_si256();
    const __m256i cap = _mm256_set1_epi64x(int64_t{1} << 31);
    // Lane j of the result: 1 where point j lies within the reach of the entry whose slot
    // is the low bits of keys[j]. |dx| <= r < 2^31 for a held entry, so dx is exact in 32
    // bits; dy is widened and clamped as in holdsHeld.
    const auto holds = [&](__m256i keys) DC_ALWAYS_INLINE DC_WIDE_TARGET {
        // Slot bits 3, 4 and 5 moved to the sign bit, which a blend reads.
        const __m256i bit3 = _mm256_slli_epi32(keys, 28);
        const __m256i bit4 = _mm256_slli_epi32(keys, 27);
        const __m256i bit5 = _mm256_slli_epi32(keys, 26);
        // The entries are read where they lie (the permutes take them from memory), which
        // leaves the registers to the tests.
        const auto pick = [&](const std::vector<int32_t>& entries) DC_ALWAYS_INLINE DC_WIDE_TARGET {
            const int32_t* const field = entries.data();
            const auto from = [&](int k) DC_ALWAYS_INLINE DC_WIDE_TARGET {
                return _mm256_permutevar8x32_epi32(loadHeldWide(field + 8 * k), keys);
            };
            const auto four = [&](int k) DC_ALWAYS_INLINE DC_WIDE_TARGET {
                return blendBySign(blendBySign(from(k), from(k + 1), bit3),
                                   blendBySign(from(k + 2), from(k + 3), bit3), bit4);
            };
            if constexpr (Registers == 2) {
                return blendBySign(from(0), from(1), bit3);
            } else if constexpr (Registers == 4) {
                return four(0);
            } else {
                return blendBySign(four(0), four(4), bit5);
            }
        };
        const __m256i dx = _mm256_sub_epi32(pick(list.cx), vx);
        const __m256i cy = pick(list.cy);
        const __m256i r = pick(list.r);
        const __m256i slack = pick(list.slack);
        unsigned outside = 0;
        for (int h = 0; h < 2; ++h) {
            const auto half = [h](__m256i v) DC_ALWAYS_INLINE DC_WIDE_TARGET {
                return h == 0 ? _mm256_castsi256_si128(v) : _mm256_extracti128_si256(v, 1);
            };
            const __m256i dx64 = _mm256_cvtepi32_epi64(half(dx));
            const __m256i dy = _mm256_sub_epi64(_mm256_cvtepi32_epi64(half(cy)), vyHalves[h]);
            const __m256i negative = _mm256_cmpgt_epi64(zero, dy);
            __m256i ady = _mm256_sub_epi64(_mm256_xor_si256(dy, negative), negative);
            ady = _mm256_castpd_si256(
                _mm256_blendv_pd(_mm256_castsi256_pd(ady), _mm256_castsi256_pd(cap),
                                 _mm256_castsi256_pd(_mm256_cmpgt_epi64(ady, cap))));
            const __m256i s2 =
                _mm256_add_epi64(_mm256_mul_epi32(dx64, dx64), _mm256_mul_epu32(ady, ady));
            const __m256i r64 = _mm256_cvtepu32_epi64(half(r));
            const __m256i reach =
                _mm256_add_epi64(_mm256_mul_epu32(r64, r64), _mm256_cvtepu32_epi64(half(slack)));
            outside |= static_cast<unsigned>(
                           _mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpgt_epi64(s2, reach))))
                       << (4 * h);
        }
        return ~outside & 0xFFu;
    };
    const __m256i nextKeys = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(next));
    const __m256i beforeKeys = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(before));
    const auto lanes = [](__m256i m) DC_ALWAYS_INLINE DC_WIDE_TARGET {
        return static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(m)));
    };
    const unsigned has1 = ~lanes(_mm256_cmpeq_epi32(nextKeys, _mm256_set1_epi32(kNoHeld))) & 0xFFu;
    const unsigned has0 = ~lanes(beforeKeys) & 0xFFu;  // -1 for none: the sign bit
    const unsigned h1 = holds(nextKeys) & has1;
    const unsigned h0 = holds(beforeKeys) & has0;
    // Each point's counter and increment chosen in the lanes: point by point, the choice
    // between its two keys compiled to a branch, which went the wrong way at about every
    // other point where the points fall on either side of the held centres.
    const __m256i bits = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    const auto laneMask = [&](unsigned mask) DC_ALWAYS_INLINE DC_WIDE_TARGET {
        return _mm256_cmpeq_epi32(
            _mm256_and_si256(_mm256_set1_epi32(static_cast<int32_t>(mask)), bits), bits);
    };
    const __m256i found = laneMask(h1 | h0);
    alignas(32) int32_t at[kGroup];
    alignas(32) int32_t add[kGroup];
    _mm256_store_si256(
        reinterpret_cast<__m256i*>(at),
        _mm256_and_si256(
            _mm256_srli_epi32(blendBySign(beforeKeys, nextKeys, laneMask(h1)), kSlotBits), found));
    _mm256_store_si256(reinterpret_cast<__m256i*>(add), _mm256_srli_epi32(found, 31));
    for (size_t j = 0; j < count; ++j)
        countAt[at[j]] += add[j];
}

// cx - r and cx + r lane by lane, clamped to 32 bits: r >= 0, so the difference can only
// fall below the range and the sum only rise above it, and a result past cx on the wrong
// side has wrapped.
struct Reach {
    __m256i lo;
    __m256i hi;
};

DC_WIDE_TARGET inline Reach reachOfLanes(__m256i cx, __m256i r) {
    const __m256i lo = _mm256_sub_epi32(cx, r);
    const __m256i hi = _mm256_add_epi32(cx, r);
    return {blendBySign(lo, _mm256_set1_epi32(std::numeric_limits<int32_t>::min()),
                        _mm256_cmpgt_epi32(lo, cx)),
            blendBySign(hi, _mm256_set1_epi32(std::numeric_limits<int32_t>::max()),
                        _mm256_cmpgt_epi32(cx, hi))};
}

// Appends the entries of discs first[at[0..count)], count <= 8, at the list's end: each held
// from cx - r to cx + r clamped to 32 bits, keyed by its position and slot, with the lanes
// past count written as spares. `at` must be readable for eight entries, each a valid
// position. Why: eight records are read and turned into entries at once, by one transpose
// and a few lane operations, and stored a field at a time, where entry by entry the clamps,
// the slack and seven stores cost about 30 instructions each.
DC_WIDE_TARGET inline void appendEight(WindowList& list, const ActiveDisc* first, const int32_t* at,
                                       size_t count) {
    static_assert(sizeof(ActiveDisc) == 16 && offsetof(ActiveDisc, cx) == 0 &&
                  offsetof(ActiveDisc, cy) == 4 && offsetof(ActiveDisc, r) == 8);
    const auto record = [&](int j) DC_ALWAYS_INLINE DC_WIDE_TARGET {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + at[j]));
    };
    const auto pair = [&](int j) DC_ALWAYS_INLINE DC_WIDE_TARGET {
        return _mm256_inserti128_si256(_mm256_castsi128_si256(record(j)), record(j + 4), 1);
    };
    // Records j and j + 4 in register j: the 4 x 4 transpose within each half then leaves
    // the discs in lane order.
    const __m256i r0 = pair(0), r1 = pair(1), r2 = pair(2), r3 = pair(3);
    const __m256i cxcy01 = _mm256_unpacklo_epi32(r0, r1);
    const __m256i cxcy23 = _mm256_unpacklo_epi32(r2, r3);
    const __m256i rid01 = _mm256_unpackhi_epi32(r0, r1);
    const __m256i rid23 = _mm256_unpackhi_epi32(r2, r3);
    const __m256i cx = _mm256_unpacklo_epi64(cxcy01, cxcy23);
    const __m256i cy = _mm256_unpackhi_epi64(cxcy01, cxcy23);
    const __m256i r = _mm256_unpacklo_epi64(rid01, rid23);
    const Reach reach = reachOfLanes(cx, r);
    // The slack is 0 below 2^26 (see roundingSlack); the rare larger radius is worked out
    // lane by lane.
    __m256i slack = _mm256_setzero_si256();
    constexpr int32_t kNoSlackBelow = int32_t{1} << 26;
    if (!_mm256_testz_si256(r, _mm256_set1_epi32(-kNoSlackBelow))) [[unlikely]] {
        alignas(32) int32_t radii[kGroup];
        _mm256_store_si256(reinterpret_cast<__m256i*>(radii), r);
        for (int32_t& v : radii)
            v = static_cast<int32_t>(roundingSlack(v));
        slack = _mm256_load_si256(reinterpret_cast<const __m256i*>(radii));
    }
    const size_t e = list.size;
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i key = _mm256_or_si256(
        _mm256_slli_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), kSlotBits),
        _mm256_add_epi32(lanes, _mm256_set1_epi32(static_cast<int32_t>(e))));
    // All ones in the lanes past count.
    const __m256i spare =
        _mm256_cmpgt_epi32(lanes, _mm256_set1_epi32(static_cast<int32_t>(count) - 1));
    const auto put = [&](std::vector<int32_t>& field, __m256i v,
                         int32_t spareValue) DC_ALWAYS_INLINE DC_WIDE_TARGET {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(field.data() + e),
                            blendBySign(v, _mm256_set1_epi32(spareValue), spare));
    };
    put(list.cy, cy, kSpareCentre);
    put(list.cx, cx, kSpareCentre);
    put(list.key, key, kNoHeld);
    put(list.lo, reach.lo, kSpareLo);
    put(list.hi, reach.hi, kSpareHi);
    put(list.r, r, 0);
    put(list.slack, slack, 0);
    list.size = e + count;
}

// Points whose neighbours a slab finds before it credits any of them. Why: a credit waits on
// its points' pass; found for a run of points at a time, the passes follow one another and
// the credits then find their keys ready, where pass and credit in turn left the
// processor's window little more than one chain at a time.
constexpr size_t kCreditLag = 32;

// How far ahead of the open it applies the slab sweep asks for a disc and its counter.
constexpr size_t kOpenLead = 16;

// True when an entry of the list other than the one in `slot` has centre row cy and an x
// range that meets [lo, hi]. Spares never meet a range that a disc can have.
DC_WIDE_TARGET inline bool meetsInRow(const WindowList& list, size_t slot, int32_t cy, int32_t lo,
                                      int32_t hi) {
    const __m256i vy = _mm256_set1_epi32(cy);
    const __m256i vlo = _mm256_set1_epi32(lo);
    const __m256i vhi = _mm256_set1_epi32(hi);
    const __m256i self = _mm256_set1_epi32(static_cast<int32_t>(slot));
    __m256i places = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i meets = _mm256_setzero_si256();
    for (size_t k = 0; k < list.size; k += kGroup) {
        const __m256i apart = _mm256_or_si256(
            _mm256_or_si256(_mm256_cmpgt_epi32(loadHeldWide(list.lo.data() + k), vhi),
                            _mm256_cmpgt_epi32(vlo, loadHeldWide(list.hi.data() + k))),
            _mm256_cmpeq_epi32(places, self));
        meets = _mm256_or_si256(
            meets,
            _mm256_andnot_si256(apart, _mm256_cmpeq_epi32(loadHeldWide(list.cy.data() + k), vy)));
        places = _mm256_add_epi32(places, _mm256_set1_epi32(static_cast<int32_t>(kGroup)));
    }
    return !_mm256_testz_si256(meets, meets);
}

// The lesser of a and b by a conditional move. Why: in a counting loop the compiler turns
// std::min into a branch, which mispredicts where the lesser one changes often.
inline size_t leastByMove(size_t a, size_t b) {
    __asm__("cmp %1, %0\n\tcmova %1, %0" : "+r"(a) : "r"(b) : "cc");
    return a;
}

// The least and greatest of some 32-bit values.
struct XRange {
    int32_t low = std::numeric_limits<int32_t>::max();
    int32_t high = std::numeric_limits<int32_t>::min();
    void take(int32_t least, int32_t greatest) {
        low = std::min(low, least);
        high = std::max(high, greatest);
    }
};

// The least and greatest of the values in records [0, taken) of `count`, PerStep records
// (eight 32-bit lanes) a step: lanes(v) gives a step's least and greatest values in the
// lanes that `pick` marks (a bit a lane). `taken` is the whole steps' records; the caller
// takes the rest.
template <size_t PerStep, typename Lanes>
DC_ALWAYS_INLINE DC_WIDE_TARGET inline XRange rangeByLanes(const void* records, size_t count,
                                                           unsigned pick, size_t& taken,
                                                           Lanes lanes) {
    const auto* const words = static_cast<const int32_t*>(records);
    __m256i lo = _mm256_set1_epi32(std::numeric_limits<int32_t>::max());
    __m256i hi = _mm256_set1_epi32(std::numeric_limits<int32_t>::min());
    size_t i = 0;
    for (; i + PerStep <= count; i += PerStep) {
        const Reach step = lanes(loadHeldWide(words + kGroup / PerStep * i));
        lo = _mm256_min_epi32(lo, step.lo);
        hi = _mm256_max_epi32(hi, step.hi);
    }
    taken = i;
    alignas(32) int32_t los[kGroup];
    alignas(32) int32_t his[kGroup];
    _mm256_store_si256(reinterpret_cast<__m256i*>(los), lo);
    _mm256_store_si256(reinterpret_cast<__m256i*>(his), hi);
    XRange range;
    for (size_t k = 0; k < kGroup; ++k)
        if (pick >> k & 1u) range.take(los[k], his[k]);
    return range;
}

// The least and greatest x of the points, four points a step, the y lanes left out.
DC_WIDE_TARGET inline XRange xRangeOf(std::span<const Point> points) {
    size_t i = 0;
    XRange range = rangeByLanes<4>(points.data(), points.size(), 0x55u, i,
                                   [](__m256i v) DC_ALWAYS_INLINE DC_WIDE_TARGET {
                                       return Reach{v, v};
                                   });
    for (; i < points.size(); ++i)
        range.take(points[i].x, points[i].x);
    return range;
}

// The least cx - r and the greatest cx + r of the discs, clamped to 32 bits, two discs a
// step (the cx lanes 0 and 4).
DC_WIDE_TARGET inline XRange reachOf(std::span<const ActiveDisc> discs) {
    size_t i = 0;
    XRange range = rangeByLanes<2>(discs.data(), discs.size(), 0x11u, i,
                                   [](__m256i v) DC_ALWAYS_INLINE DC_WIDE_TARGET {
                                       return reachOfLanes(v, _mm256_srli_si256(v, 8));
                                   });
    for (; i < discs.size(); ++i) {
        const ActiveDisc& d = discs[i];
        range.take(clampToInt32(int64_t{d.cx} - d.r), clampToInt32(int64_t{d.cx} + d.r));
    }
    return range;
}

// The slabs of eight discs in a row (discs[0..8)), for discs held over [lo, hi] with the
// slabs from xmin on, 2^shift wide, up to xmax: where each opens (the first slab for those
// that open left of it), kHeldOutside for those held only left or right of [xmin, xmax];
// and one more than the slab where each ends, or `slabs` (a count no one reads) for those
// that end at or past xmax. Why: eight discs' clamps and shifts at once, where disc by disc
// in 64 bits they cost about 15 instructions each, in both passes over the discs.
constexpr uint32_t kHeldOutside = std::numeric_limits<uint32_t>::max();

struct EightSlabs {
    alignas(32) uint32_t open[kGroup];
    alignas(32) uint32_t end[kGroup];
    unsigned beyond;  // a bit for each disc that reaches left of xmin or right of xmax
};

DC_WIDE_TARGET inline EightSlabs slabsOfEight(const ActiveDisc* discs, int32_t xmin, int32_t xmax,
                                              int shift, size_t slabs) {
    const auto load = [&](int k) DC_ALWAYS_INLINE DC_WIDE_TARGET {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(discs + 2 * k));
    };
    // Discs 2k and 2k + 1 in register k; the transpose leaves them in the order 0, 2, 4, 6,
    // 1, 3, 5, 7, which the permutation at the end undoes.
    const __m256i d01 = load(0), d23 = load(1), d45 = load(2), d67 = load(3);
    const __m256i cx =
        _mm256_unpacklo_epi64(_mm256_unpacklo_epi32(d01, d23), _mm256_unpacklo_epi32(d45, d67));
    const __m256i r =
        _mm256_unpacklo_epi64(_mm256_unpackhi_epi32(d01, d23), _mm256_unpackhi_epi32(d45, d67));
    const Reach reach = reachOfLanes(cx, r);
    const __m256i vmin = _mm256_set1_epi32(xmin);
    const __m256i vmax = _mm256_set1_epi32(xmax);
    const __m128i count = _mm_cvtsi32_si128(shift);
    const __m256i outside =
        _mm256_or_si256(_mm256_cmpgt_epi32(vmin, reach.hi), _mm256_cmpgt_epi32(reach.lo, vmax));
    const __m256i open =
        _mm256_srl_epi32(_mm256_sub_epi32(_mm256_max_epi32(reach.lo, vmin), vmin), count);
    const __m256i end = _mm256_add_epi32(_mm256_srl_epi32(_mm256_sub_epi32(reach.hi, vmin), count),
                                         _mm256_set1_epi32(1));
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    EightSlabs out;
    _mm256_store_si256(
        reinterpret_cast<__m256i*>(out.open),
        _mm256_permutevar8x32_epi32(
            blendBySign(open, _mm256_set1_epi32(static_cast<int32_t>(kHeldOutside)), outside),
            order));
    _mm256_store_si256(
        reinterpret_cast<__m256i*>(out.end),
        _mm256_permutevar8x32_epi32(blendBySign(_mm256_set1_epi32(static_cast<int32_t>(slabs)), end,
                                                _mm256_cmpgt_epi32(vmax, reach.hi)),
                                    order));
    const __m256i beyond =
        _mm256_or_si256(_mm256_cmpgt_epi32(vmin, reach.lo), _mm256_cmpgt_epi32(reach.hi, vmax));
    out.beyond = static_cast<unsigned>(
        _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_permutevar8x32_epi32(beyond, order))));
    return out;
}

// findOverlapInBand, by all pairs where the discs are few (most bands' discs beyond the
// slabs' range number a handful).
std::optional<DiscPair> findOverlapAmongFew(std::span<const ActiveDisc> discs) {
    constexpr size_t kFew = 32;
    if (discs.size() > kFew) return findOverlapInBand(discs);
    for (size_t i = 0; i < discs.size(); ++i)
        for (size_t j = i + 1; j < discs.size(); ++j)
            if (discsMeetFlat(discs[i], discs[j])) return orderedPair(discs[i].id, discs[j].id);
    return std::nullopt;
}

// The lanes of the list's group from k whose bounding squares meet that of the disc whose
// centre, offset by 2^31, is (ex, ey) and whose radius is er: |dx| and |dy| both at most the
// sum of the radii, exactly, as the distance of the offset coordinates as unsigned values (the
// greater less the lesser) against the radii's sum, which fits 32 bits unsigned.
DC_WIDE_TARGET DC_ALWAYS_INLINE inline __m256i squaresMeet(const WindowList& list, size_t k,
                                                           __m256i ex, __m256i ey, __m256i er) {
    const __m256i bias = _mm256_set1_epi32(std::numeric_limits<int32_t>::min());
    const __m256i x = _mm256_xor_si256(loadHeldWide(list.cx.data() + k), bias);
    const __m256i y = _mm256_xor_si256(loadHeldWide(list.cy.data() + k), bias);
    const __m256i r = _mm256_add_epi32(loadHeldWide(list.r.data() + k), er);
    const __m256i dx = _mm256_sub_epi32(_mm256_max_epu32(x, ex), _mm256_min_epu32(x, ex));
    const __m256i dy = _mm256_sub_epi32(_mm256_max_epu32(y, ey), _mm256_min_epu32(y, ey));
    return _mm256_and_si256(_mm256_cmpeq_epi32(_mm256_max_epu32(dx, r), r),
                            _mm256_cmpeq_epi32(_mm256_max_epu32(dy, r), r));
}

// The disc's centre offset by 2^31 and its radius, in every lane, for squaresMeet.
struct OffsetDisc {
    __m256i ex, ey, er;
};
DC_WIDE_TARGET DC_ALWAYS_INLINE inline OffsetDisc offsetDisc(const Disc& d) {
    const __m256i bias = _mm256_set1_epi32(std::numeric_limits<int32_t>::min());
    return {_mm256_xor_si256(_mm256_set1_epi32(d.cx), bias),
            _mm256_xor_si256(_mm256_set1_epi32(d.cy), bias), _mm256_set1_epi32(d.r)};
}

// The float test of the slab sweep's overlap check (discsMayMeet, overlap.hpp) in eight
// lanes: all ones where the discs may meet, their centres dx and dy apart (wrapped to 32 bits)
// and their radii r and r2 (r2 as a float).
DC_WIDE_TARGET inline __m256i mayMeetWide(__m256i dx, __m256i dy, __m256i r, __m256 r2) {
    const __m256 fx = _mm256_cvtepi32_ps(dx);
    const __m256 fy = _mm256_cvtepi32_ps(dy);
    const __m256 fd = _mm256_add_ps(_mm256_cvtepi32_ps(r), r2);
    const __m256 apart = _mm256_add_ps(_mm256_mul_ps(fx, fx), _mm256_mul_ps(fy, fy));
    const __m256 reach = _mm256_mul_ps(_mm256_mul_ps(fd, fd), _mm256_set1_ps(kFloatMargin));
    return _mm256_castps_si256(_mm256_cmp_ps(apart, reach, _CMP_LE_OQ));
}

// Whether any of the list's entries [0, to) may meet d (mayMeetWide), without branches on
// the lanes, so that a slab's opens are all filtered in passes whose loops the processor
// predicts.
DC_WIDE_TARGET DC_ALWAYS_INLINE inline bool anyMayMeet(const WindowList& list, size_t to,
                                                       const Disc& d) {
    const __m256i ex = _mm256_set1_epi32(d.cx);
    const __m256i ey = _mm256_set1_epi32(d.cy);
    const __m256 er = _mm256_set1_ps(static_cast<float>(d.r));
    const __m256i places = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i near = _mm256_setzero_si256();
    for (size_t k = 0; k < to; k += kGroup) {
        // Lanes past `to` are entries after d, or spares: left out.
        const __m256i in =
            _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int32_t>(to - k)), places);
        const __m256i dx = _mm256_sub_epi32(loadHeldWide(list.cx.data() + k), ex);
        const __m256i dy = _mm256_sub_epi32(loadHeldWide(list.cy.data() + k), ey);
        near = _mm256_or_si256(
            near, _mm256_and_si256(in, mayMeetWide(dx, dy, loadHeldWide(list.r.data() + k), er)));
    }
    return !_mm256_testz_si256(near, near);
}

// The sixteen-lane form of the float test, in fewer floating-point steps than
// discsMayMeet's: the radii come scaled by kRadiusScale = 1 + 2^-20 (each the float of r
// times it, rounded: the open's once, the held entries' once a slab), and a lane may meet
// where
//   c = fx * fx - (fd * fd - fy * fy) <= 0,
// fx, fy the floats of the wrapped differences, fd the sum of the two scaled radii, each
// difference of products a fused multiply-add (rounded once), and c read as a 32-bit integer,
// which is <= 0 exactly where the float is (none is NaN). Why it never leaves out a pair that
// meets, with X = dx^2, Y = dy^2 of the wrapped differences (X + Y <= (r + r2)^2 where the
// exact ones are, see discsMayMeet) and u = 2^-24: the computed fy * fy is at most (1 + u)^3
// Y; fd is at least (1 - u)^3 kRadiusScale (r + r2), so fd * fd >= K (X + Y) with K = (1 -
// u)^6 kRadiusScale^2 > (1 + u)^3, and fd * fd - fy * fy >= K X + (K - (1 + u)^3) Y >= K X,
// which rounds to at least (1 - u) K X; and fx * fx is at most (1 + u)^2 X, below (1 - u) K X
// where X > 0 (then X >= 1, so nothing is subnormal), so c < 0; where X = 0, c is minus a
// float >= 0. A compiler that fuses a product and a sum elsewhere only takes out a rounding,
// which keeps every bound. Every value is below 2^66, so nothing overflows.
constexpr float kRadiusScale = 1.0f + 0x1p-20f;

// In sixteen lanes, those of `in`: whether the held entries (centres dx, dy from the open's,
// scaled radii `rho`) may meet the open (its scaled radius `openRho` in every lane).
__attribute__((target("avx512f"))) inline __mmask16 mayMeetAvx512(__mmask16 in, __m512i dx,
                                                                  __m512i dy, __m512 rho,
                                                                  __m512 openRho) {
    const __m512 fx = _mm512_maskz_cvtepi32_ps(0xFFFF, dx);
    const __m512 fy = _mm512_maskz_cvtepi32_ps(0xFFFF, dy);
    const __m512 fd = _mm512_add_ps(rho, openRho);
    const __m512 room = _mm512_fmsub_ps(fd, fd, _mm512_mul_ps(fy, fy));
    const __m512 c = _mm512_fmsub_ps(fx, fx, room);
    return _mm512_mask_cmple_epi32_mask(in, _mm512_castps_si512(c), _mm512_setzero_si512());
}

// The scaled radii of sixteen entries from `at` (kRadiusScale).
__attribute__((target("avx512f"))) inline __m512 radiiAvx512(__mmask16 in, const int32_t* at) {
    return _mm512_mul_ps(_mm512_maskz_cvtepi32_ps(0xFFFF, _mm512_maskz_loadu_epi32(in, at)),
                         _mm512_set1_ps(kRadiusScale));
}

// An entry's radius scaled as radiiAvx512 scales them.
inline float scaledRadius(int32_t r) {
    return static_cast<float>(r) * kRadiusScale;
}

// The bits of opensNearAvx512 (below) for the entries e of [first, last), each tested
// against the entries before it in the first Used blocks of sixteen (e <= 16 * Used), which
// the caller has read.
template <int Used>
__attribute__((target("avx512f"))) DC_ALWAYS_INLINE inline uint64_t opensAgainst(
    const __m512i* blockX, const __m512i* blockY, const __m512* blockR, const int32_t* cx,
    const int32_t* cy, const int32_t* r, size_t first, size_t last, size_t from) {
    uint64_t near = 0;
    for (size_t e = first; e < last; ++e) {
        const __m512i ex = _mm512_set1_epi32(cx[e]);
        const __m512i ey = _mm512_set1_epi32(cy[e]);
        const __m512 er = _mm512_set1_ps(scaledRadius(r[e]));
        const uint64_t before = (uint64_t{1} << e) - 1;
        unsigned any = 0;
        for (int j = 0; j < Used; ++j)
            any |= mayMeetAvx512(static_cast<__mmask16>(before >> (16 * j)),
                                 _mm512_sub_epi32(blockX[j], ex), _mm512_sub_epi32(blockY[j], ey),
                                 blockR[j], er);
        near |= uint64_t{any != 0} << (e - from);
    }
    return near;
}

// opensNearAvx512 for lists of at most 16 * Blocks entries (to <= 16 * Blocks), the list
// read once into registers, each open tested against the blocks that hold entries before it.
template <int Blocks>
__attribute__((target("avx512f"))) DC_ALWAYS_INLINE inline uint64_t opensNearIn(
    const int32_t* cx, const int32_t* cy, const int32_t* r, size_t from, size_t to) {
    __m512i blockX[Blocks];
    __m512i blockY[Blocks];
    __m512 blockR[Blocks];
    const uint64_t listed = to == 64 ? ~uint64_t{0} : (uint64_t{1} << to) - 1;
    for (int j = 0; j < Blocks; ++j) {
        const auto in = static_cast<__mmask16>(listed >> (16 * j));
        blockX[j] = _mm512_maskz_loadu_epi32(in, cx + 16 * j);
        blockY[j] = _mm512_maskz_loadu_epi32(in, cy + 16 * j);
        blockR[j] = radiiAvx512(in, r + 16 * j);
    }
    const auto part = [&](int used) {
        return std::min(to, size_t{16} * static_cast<size_t>(used));
    };
    const auto start = [&](int used) {
        return std::max(from, size_t{16} * static_cast<size_t>(used - 1));
    };
    uint64_t near = opensAgainst<1>(blockX, blockY, blockR, cx, cy, r, from, part(1), from);
    if constexpr (Blocks >= 2)
        near |= opensAgainst<2>(blockX, blockY, blockR, cx, cy, r, start(2), part(2), from);
    if constexpr (Blocks >= 3)
        near |= opensAgainst<3>(blockX, blockY, blockR, cx, cy, r, start(3), part(3), from);
    if constexpr (Blocks >= 4)
        near |= opensAgainst<4>(blockX, blockY, blockR, cx, cy, r, start(4), part(4), from);
    return near;
}

// A bit for each entry e of [from, to) (to - from <= 64) that may meet an entry before it
// (mayMeetAvx512), sixteen lanes a step, with no branch on what the lanes find: the caller
// makes the exact test on the few it names (none where no two discs nearly touch). Why: the
// test of the bounding squares that this replaced let through every pair whose squares
// meet, about one step in three on large or staggered discs, and the branch to the exact
// test that followed went the wrong way at about every other open there. Lists of up to 64
// entries are read once for all their opens, into registers (opensNearIn), and each open's
// steps run without a loop: about a tenth less time in this filter, on every shape, than
// the groups read open by open.
__attribute__((target("avx512f"))) uint64_t opensNearAvx512(const int32_t* cx, const int32_t* cy,
                                                            const int32_t* r, size_t from,
                                                            size_t to) {
    if (to <= 16) return opensNearIn<1>(cx, cy, r, from, to);
    if (to <= 32) return opensNearIn<2>(cx, cy, r, from, to);
    if (to <= 48) return opensNearIn<3>(cx, cy, r, from, to);
    if (to <= 64) return opensNearIn<4>(cx, cy, r, from, to);
    uint64_t near = 0;
    for (size_t e = from; e < to; ++e) {
        const __m512i ex = _mm512_set1_epi32(cx[e]);
        const __m512i ey = _mm512_set1_epi32(cy[e]);
        const __m512 er = _mm512_set1_ps(scaledRadius(r[e]));
        __mmask16 any = 0;
        for (size_t k = 0; k < e; k += 16) {
            const auto in = static_cast<__mmask16>((1u << std::min<size_t>(e - k, 16)) - 1);
            const __m512i dx = _mm512_sub_epi32(_mm512_maskz_loadu_epi32(in, cx + k), ex);
            const __m512i dy = _mm512_sub_epi32(_mm512_maskz_loadu_epi32(in, cy + k), ey);
            any |= mayMeetAvx512(in, dx, dy, radiiAvx512(in, r + k), er);
        }
        near |= uint64_t{any != 0} << (e - from);
    }
    return near;
}

// opensNearAvx512 in the form `form` asks for (cpu.hpp), eight lanes a step for Avx2.
DC_WIDE_TARGET inline uint64_t opensNear(const WindowList& list, size_t from, size_t to,
                                         VectorForm form) {
    static const bool hasAvx512 = cpuHas(CpuFeature::Avx512F);
    if (formToRun(form, hasAvx512, true) == VectorForm::Avx512)
        return opensNearAvx512(list.cx.data(), list.cy.data(), list.r.data(), from, to);
    uint64_t near = 0;
    for (size_t e = from; e < to; ++e)
        near |= uint64_t{anyMayMeet(list, e, {list.cx[e], list.cy[e], list.r[e]})} << (e - from);
    return near;
}

// The first of the list's entries [from, to) that meets `self`, or to: squaresMeet, then
// discsMeet on the few lanes it passes.
DC_WIDE_TARGET inline size_t firstMeetingEntry(const WindowList& list, size_t from, size_t to,
                                               const Disc& self) {
    const OffsetDisc o = offsetDisc(self);
    for (size_t k = from; k < to; k += kGroup) {
        const __m256i near = squaresMeet(list, k, o.ex, o.ey, o.er);
        auto lanes = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(near)));
        if (to - k < kGroup) lanes &= (1u << (to - k)) - 1;
        for (; lanes != 0; lanes &= lanes - 1) {
            const size_t j = k + static_cast<size_t>(std::countr_zero(lanes));
            if (discsMeet({list.cx[j], list.cy[j], list.r[j]}, self)) return j;
        }
    }
    return to;
}

// Sweeps the slabs left to right: at each, the entries held only left of it go, the discs
// that open in it come, and each of its points takes the first of its two candidates among
// the entries held at its x that holds it. The list never overflows: the caller has counted.
// With CheckRows (discs of one cy in any order), RowsMeet where a disc that opens meets a
// held entry of its own cy in x; else Counted. The slabs' points are pointStart[s] to
// pointStart[s + 1] of `points`.
template <bool CheckRows>
DC_NOINLINE DC_WIDE_TARGET SlabCount sweepSlabs(
    std::span<const Point> points, std::span<const size_t> pointStart,
    std::span<const int32_t> opens, std::span<const size_t> openStart, int64_t xmin, int shift,
    std::span<const ActiveDisc> discs, size_t capacity, int32_t* countAt, SlabOverlap* overlap) {
    const ActiveDisc* const first = discs.data();
    const size_t lastOpen = openStart.back() - 1;
    WindowList list = makeWindowList(capacity);
    const size_t slabs = pointStart.size() - 1;
    // The pair that entry e makes with the first entry before it that it meets, if any.
    const auto meetingOf = [&](size_t e) -> std::optional<DiscPair> {
        const size_t j = firstMeetingEntry(list, 0, e, {list.cx[e], list.cy[e], list.r[e]});
        if (j == e) return std::nullopt;
        const auto id = [&](size_t entry) {
            return first[static_cast<uint32_t>(list.key[entry]) >> kSlotBits].id;
        };
        return orderedPair(id(j), id(e));
    };
    // Points are read eight at a time from any point of a slab: the last few of the list are
    // read from a copy with room past them, so that the list need not be readable past its
    // end (the grouping's copy would otherwise need room of its own, and the points as they
    // came, swept in place, have none).
    const size_t n = points.size();
    const size_t tailFrom = n > kGroup ? n - kGroup : 0;
    alignas(32) Point tail[2 * kGroup] = {};
    std::copy(points.begin() + static_cast<ptrdiff_t>(tailFrom), points.end(), tail);
    const auto eightAt = [&](size_t j) {
        return j + kGroup <= n ? points.data() + j : tail + (j - tailFrom);
    };
    for (size_t s = 0; s < slabs; ++s) {
        const size_t pointsBegin = pointStart[s];
        const size_t pointsEnd = pointStart[s + 1];
        // Entries held only left of this slab are of no use to it or any later one.
        dropLeftOf(list, clampToInt32(xmin + (static_cast<int64_t>(s) << shift)));
        const size_t opensEnd = openStart[s + 1];
        assert(list.size + (opensEnd - openStart[s]) <= list.capacity && "sweepSlabs: list full");
        for (size_t k = openStart[s]; k < opensEnd; ++k) {
            const size_t ahead = static_cast<size_t>(opens[std::min(k + kOpenLead, lastOpen)]);
            __builtin_prefetch(first + ahead);
            __builtin_prefetch(countAt + ahead, 1);
        }
        for (size_t k = openStart[s]; k < opensEnd; k += kGroup)
            appendEight(list, first, opens.data() + k, std::min(kGroup, opensEnd - k));
        // The overlap check: each disc that opened here against the entries before it, which
        // are every disc held here (the list has just dropped those held only further left)
        // and the slab's opens before it. The filter first, for all of them at once; the
        // exact tests only where it finds two discs that may meet; nothing where none opened
        // (about half the slabs of rows-32, a fifth of extreme's and giants'). `clear`: none
        // of this slab's opens meets another entry.
        bool clear = false;
        if (overlap && !overlap->met && opensEnd > openStart[s]) {
            const size_t from = list.size - (opensEnd - openStart[s]);
            const size_t filtered = std::min(list.size, from + 64);
            for (uint64_t near = opensNear(list, from, filtered, overlap->form);
                 near != 0 && !overlap->met; near &= near - 1)
                overlap->met = meetingOf(from + static_cast<size_t>(std::countr_zero(near)));
            for (size_t e = filtered; e < list.size && !overlap->met; ++e)  // past 64 opens
                overlap->met = meetingOf(e);
            clear = !overlap->met;
        }
        // Each disc that opened here against every other entry, the slab's other opens among
        // them, so that two discs of one row are caught whichever opened first. Not where the
        // check has found the slab clear: two discs of one cy whose x ranges meet are two
        // discs that meet (at a point of their common row), and an open that meets a later
        // one has been tested as the later one's entry before it. Why after the appends: a
        // check between two appends reads whole groups that the last append has just written
        // entry by entry, and waited for those stores every time; here only the first check
        // waits.
        if constexpr (CheckRows) {
            if (!clear) {
                for (size_t e = list.size - (opensEnd - openStart[s]); e < list.size; ++e)
                    if (meetsInRow(list, e, list.cy[e], list.lo[e], list.hi[e])) [[unlikely]]
                        return SlabCount::RowsMeet;
            }
        }
        for (size_t i = pointsBegin; i < pointsEnd; i += kCreditLag) {
            const size_t end = std::min(pointsEnd, i + kCreditLag);
            alignas(32) int32_t next[kCreditLag];
            alignas(32) int32_t before[kCreditLag];
            for (size_t j = i; j < end; j += 8) {
                eightNeighbours(list, eightAt(j), next + (j - i), before + (j - i));
            }
            const auto creditAll = [&]<int Registers>() DC_ALWAYS_INLINE DC_WIDE_TARGET {
                for (size_t j = i; j < end; j += 8) {
                    creditEight<Registers>(next + (j - i), before + (j - i), list, eightAt(j),
                                           std::min<size_t>(8, end - j), countAt);
                }
            };
            if (list.size <= 16) {
                creditAll.template operator()<2>();
            } else if (list.size <= 32) {
                creditAll.template operator()<4>();
            } else if (list.size <= 64 && list.cy.size() >= 64) {
                creditAll.template operator()<8>();
            } else {
                for (size_t j = i; j < end; ++j)
                    creditByKey({next[j - i], before[j - i]}, list, points[j], countAt);
            }
        }
    }
    return SlabCount::Counted;
}

}  // namespace

bool slabsAvailable() {
    return wideListsAvailable();
}

SlabCount countBySlabs(std::span<const Point> points, std::span<const ActiveDisc> discs,
                       bool rowsOrdered, size_t capacity, SortScratch& scratch,
                       std::vector<int32_t>& counts, SlabOverlap* overlap) {
    const size_t n = points.size();
    const size_t m = discs.size();
    counts.assign(m, 0);
    if (n == 0 || m == 0) return SlabCount::Counted;
    if (!slabsAvailable() || m > kKeyedPositions || capacity > kSlotMask + 1)
        return SlabCount::Declined;
    // Points that come in sweep order (checked once here; any others stop the check at their
    // first step back in x, mostly at once) give their range by their ends and are grouped as
    // they lie, below.
    const bool inOrder = std::is_sorted(points.begin(), points.end(),
                                        [](const Point& a, const Point& b) { return a.x < b.x; });
    const XRange pointsRange =
        inOrder ? XRange{points.front().x, points.back().x} : xRangeOf(points);
    // The slabs span only the x range where points and discs meet: where the discs crowd one
    // part of a wide input, slabs over the empty rest would make those over the discs wide
    // and their lists long. The points beyond it, which no disc can hold, are set aside.
    // The discs' reach is clamped to 32 bits, where every point lies: the range is the same.
    const XRange reach = reachOf(discs);
    const int64_t xmin = std::max(pointsRange.low, reach.low);
    const int64_t xmax = std::min(pointsRange.high, reach.high);
    if (xmin > xmax) return SlabCount::Counted;
    const auto span = static_cast<uint64_t>(xmax - xmin);
    const size_t wanted = std::bit_ceil(std::max<size_t>(1, (n + m) / kItemsPerSlab));
    int shift = 0;
    while ((span >> shift) >= wanted)
        ++shift;
    size_t slabs = static_cast<size_t>(span >> shift) + 1;
    const auto slabOf = [xmin, &shift](int64_t x) {
        return static_cast<size_t>(static_cast<uint64_t>(x - xmin) >> shift);
    };

    // The discs by the slab where they open (the first, for those that open left of the
    // range), and the points by slab; discs held only left or right of the range are left
    // out. Counted, then placed. The counts of opens and of the slabs where discs end tell
    // how long the list will be at each slab: longer than it may be (many discs crossing one
    // vertical line) ends this before the points are counted.
    std::vector<size_t> openStart;
    std::vector<size_t> ends;  // then: discs dropped before each slab
    // The discs' slabs eight at a time, the last few one by one, in both passes.
    // `beyond`, where given, gets the discs that reach left of xmin or right of xmax.
    const auto forEachSlabs = [&](auto take, std::vector<ActiveDisc>* beyond) {
        size_t i = 0;
        for (; i + kGroup <= m; i += kGroup) {
            const EightSlabs eight = slabsOfEight(discs.data() + i, static_cast<int32_t>(xmin),
                                                  static_cast<int32_t>(xmax), shift, slabs);
            for (size_t j = 0; j < kGroup; ++j)
                if (eight.open[j] != kHeldOutside) take(i + j, eight.open[j], eight.end[j]);
            if (beyond)
                for (unsigned lanes = eight.beyond; lanes != 0; lanes &= lanes - 1)
                    beyond->push_back(discs[i + static_cast<size_t>(std::countr_zero(lanes))]);
        }
        for (; i < m; ++i) {
            const ActiveDisc& d = discs[i];
            const int64_t lo = int64_t{d.cx} - d.r;
            const int64_t hi = int64_t{d.cx} + d.r;
            if (beyond && (lo < xmin || hi > xmax)) beyond->push_back(d);
            if (hi < xmin || lo > xmax) continue;
            take(i, slabOf(std::max(lo, xmin)), hi < xmax ? slabOf(hi) + 1 : slabs);
        }
    };
    // The most discs the list would hold at a slab. It holds the discs that overlap a slab,
    // more than cross any one line of it: where that is more than `capacity` but at most
    // twice as many (so that slabs of half the width may hold few enough), slabs of half and
    // then a quarter of the width are tried (as many more slabs at most), which hold about as
    // many as cross a line once the discs are wider than the slabs. On clusters of small discs
    // that no line crosses more than 64 of, the list held 160 at the first width and 118 at
    // half of it; a column that closes where the next opens holds twice its height at any
    // width: where halving the width did not shorten the list, it is not halved again.
    const auto mostHeld = [&] {
        openStart.assign(slabs + 1, 0);
        ends.assign(slabs + 1, 0);
        forEachSlabs(
            [&](size_t, size_t open, size_t end) {
                ++openStart[open + 1];
                ++ends[end];
            },
            nullptr);
        size_t opened = 0, dropped = 0, most = 0;
        for (size_t s = 0; s < slabs; ++s) {
            dropped += ends[s];
            opened += openStart[s + 1];
            most = std::max(most, opened - dropped);
        }
        return most;
    };
    for (size_t finer = 0, before = std::numeric_limits<size_t>::max();; ++finer) {
        const size_t most = mostHeld();
        if (most <= capacity) break;
        if (finer == kFinerSlabs || shift == 0 || most > 2 * capacity || most >= before)
            return SlabCount::Declined;
        before = most;
        --shift;
        slabs = static_cast<size_t>(span >> shift) + 1;
    }
    // Points outside the range go to one more slab, past the last, which is not swept; those
    // right of it by less than a slab's width stay in the last slab, where the sweep finds
    // them in no disc. Why by a clamp, with no test of the range: a point left of it wraps
    // to an offset past every slab, and one right of it shifts to the last slab or past it,
    // so one compare settles both, where the test's branch went the wrong way at every
    // other point outside (row, a fifth of its points outside: grouping 1.07 -> 0.61 ms).
    // The clamp costs a few instructions a point, so it is made only where some lie outside.
    std::vector<size_t> pointStart(slabs + 2, 0);
    std::span<const Point> grouped = points;
    if (inOrder) {
        // Points in sweep order are grouped as they lie: the slabs' points follow one
        // another, those left of the range before them and those right of it after. Each
        // slab's first point is found by a walk that compares each point with the slab's left
        // edge, where the grouping takes two passes and a copy of them all into memory of its
        // own, and a count a point would wait on the one before in the same slab.
        size_t i = static_cast<size_t>(
            std::partition_point(points.begin(), points.end(),
                                 [xmin](const Point& p) { return p.x < xmin; }) -
            points.begin());
        pointStart[0] = i;
        for (size_t s = 1; s <= slabs; ++s) {
            const int64_t edge = xmin + (static_cast<int64_t>(s) << shift);
            while (i < n && points[i].x < edge)
                ++i;
            pointStart[s] = i;
        }
        pointStart[slabs + 1] = n;
    } else {
        const std::span<Point> copy = scratch.as<Point>(n);
        const auto groupPoints = [&](auto pointSlab) {
            for (const Point& p : points)
                ++pointStart[pointSlab(p.x) + 1];
            for (size_t s = 0; s <= slabs; ++s)
                pointStart[s + 1] += pointStart[s];
            std::vector<size_t> at(pointStart.begin(), pointStart.end() - 1);
            for (const Point& p : points)
                copy[at[pointSlab(p.x)]++] = p;
        };
        if (pointsRange.low < xmin || pointsRange.high > xmax) {
            groupPoints([&](int32_t x) { return leastByMove(slabOf(x), slabs); });
        } else {
            groupPoints(slabOf);
        }
        grouped = copy;
    }
    for (size_t s = 0; s < slabs; ++s)
        openStart[s + 1] += openStart[s];
    // Seven positions more than there are, all valid: the opens are appended eight at a time.
    std::vector<int32_t> opens(openStart.back() + kGroup - 1, 0);
    // The discs that reach beyond the slabs' range are checked on their own (few where the
    // points spread as far as the discs), in the band's order; the sweep checks the rest as
    // they open.
    std::vector<ActiveDisc> beyond;
    {
        std::vector<size_t> at(openStart.begin(), openStart.end() - 1);
        forEachSlabs(
            [&](size_t i, size_t open, size_t) { opens[at[open]++] = static_cast<int32_t>(i); },
            overlap ? &beyond : nullptr);
    }
    if (overlap) {
        overlap->done = true;
        overlap->met = findOverlapAmongFew(beyond);
    }
    const auto sweep = rowsOrdered ? sweepSlabs<false> : sweepSlabs<true>;
    const SlabCount result = sweep(grouped, std::span(pointStart).first(slabs + 1), opens,
                                   openStart, xmin, shift, discs, capacity, counts.data(), overlap);
    // A sweep that stopped at a row has not seen every disc open.
    if (overlap && result == SlabCount::RowsMeet) overlap->done = overlap->met.has_value();
    return result;
}

#else

bool slabsAvailable() {
    return false;
}

SlabCount countBySlabs(std::span<const Point>, std::span<const ActiveDisc> discs, bool, size_t,
                       SortScratch&, std::vector<int32_t>& counts) {
    counts.assign(discs.size(), 0);
    return SlabCount::Declined;
}

#endif

}  // namespace dc
