#include "sweep.hpp"

#include <algorithm>
#include <bit>
#include <cassert>
#include <limits>

#include "bands.hpp"
#include "cells.hpp"
#include "containment.hpp"
#include "inlining.hpp"
#include "slabs.hpp"
#include "split.hpp"
#include "strategy.hpp"

namespace dc {

void sortPoints(std::span<Point> points, SortScratch* scratch) {
    // Points that come in sweep order cost one pass that finds them so, in place of three
    // radix passes; any others stop it at their first step back in x, mostly at once.
    if (std::is_sorted(points.begin(), points.end(),
                       [](const Point& a, const Point& b) { return a.x < b.x; }))
        return;
    // So do points in the reverse of it, by x descending, and one more to turn them round.
    // Any others stop at their first step on.
    if (std::is_sorted(points.begin(), points.end(),
                       [](const Point& a, const Point& b) { return a.x > b.x; })) {
        std::reverse(points.begin(), points.end());
        return;
    }
    SortScratch own;
    SortScratch& buffer = scratch ? *scratch : own;
    radixSort(
        points, buffer.as<Point>(points.size()),
        [](const Point& p) { return uint64_t{static_cast<uint32_t>(p.x) ^ 0x8000'0000u}; }, 32);
}

namespace {

inline bool holdsPoint(const ActiveDisc& d, Point p) {
    return holds(d.cx, d.cy, d.r, p.x, p.y);
}

// Counters are indexed by set position while the sweep runs, like the discs they count for:
// a counter by id would cost a read of the disc's id first, and ids are scattered in centre
// order.
//
// Ranks are found a chunk of points at a time, apart from the sweep's bit updates, in three
// passes over the chunk: the points' buckets, with their entries prefetched; the buckets'
// key ranges, with their first keys prefetched; the searches. Every access of a pass is
// independent of the others, and a whole pass lies between an address being prefetched and
// its use, so the cache misses of a chunk's points overlap instead of following one another.
constexpr size_t kChunk = kRankChunk;

// The second pass keeps each bucket's range for the third, which would otherwise read the
// bucket's entries and settle its crowd again.
struct RankFinder {
    const ActiveDiscSet& set;
    std::span<const Point> points;
    CentreProbe probes[kChunk];
    KeyRange ranges[kChunk];

    void ranks(size_t begin, size_t end, SetPos* out) {
        const size_t count = end - begin;
        for (size_t k = 0; k < count; ++k) {
            probes[k] = centreBucket(set, points[begin + k]);
            if (probes[k].bucket != kNoBucket)
                __builtin_prefetch(&set.bucketStart[probes[k].bucket]);
        }
        const uint64_t* const keys = set.keys.data();
        for (size_t k = 0; k < count; ++k) {
            const CentreProbe& f = probes[k];
            if (f.bucket == kNoBucket) continue;
            ranges[k] = bucketRange(set, f.bucket, set.bucketStart[f.bucket], f.key);
            __builtin_prefetch(keys + ranges[k].first);
        }
        for (size_t k = 0; k < count; ++k)
            out[k] = probes[k].bucket == kNoBucket ? probes[k].known
                                                   : searchKeys(set, ranges[k], probes[k].key);
    }
};

// Points whose candidates are known but not yet tested, kDefer of them in a ring, field by
// field: an entry written as a record would be built on the stack and copied in, and the
// copy's wide load from the narrow stores that built it cannot be forwarded, which stalled
// every point of the bitmap sweep (a sixth of its time on a column of a thousand discs).
template <size_t Slots>
struct PendingRing {
    Point p[Slots] = {};
    uint32_t c1[Slots] = {};  // the lower bound, clamped to a valid position
    uint32_t c0[Slots] = {};  // the disc before it, clamped likewise
    bool has1[Slots] = {};
    bool has0[Slots] = {};
};

// With every centre distinct, each slot has one open and one close, the open first, so
// applying the due opens and then the due closes leaves the same set as applying them in
// order, and no insert is refused. The set's state is then all that a point's candidates
// depend on, and testing them can wait: the sweep finds both candidates of a point, asks for
// their discs and counters, and tests them kDefer points later, when the cache lines have
// arrived. The tests and the credit are branch-free.
constexpr size_t kDefer = 16;
// How many events ahead of the one it applies the list sweep asks for what the event needs:
// an open its disc's centre, a close its entry in the list.
constexpr size_t kEventLead = 16;

// What the distinct-centre sweep's list stretches read and advance.
struct ListRun {
    const Point* points;
    const uint64_t* opens;
    size_t openCount;
    const uint64_t* closes;
    size_t closeCount;
    size_t nextOpen;
    size_t nextClose;
    const ActiveDisc* first;
    int32_t* countAt;
    HeldList* list;
};

constexpr uint64_t kDiscMask = (uint64_t{1} << kEventDiscBits) - 1;

// Packed events below this are due at p: position <= p.x.
inline uint64_t dueBefore(Point p) {
    return static_cast<uint64_t>(int64_t{p.x} + kSweepOffset + 1) << kEventDiscBits;
}

// Sweeps points [from, stop) with the discs in the list; returns where it stopped: stop, or
// the point at which an open found the list full (its due events partly applied). Wide picks
// the AVX2 passes; the body is inlined into a function compiled for them.
template <bool Wide>
DC_ALWAYS_INLINE inline size_t listPointsWith(ListRun& run, size_t from, size_t stop) {
    HeldList& list = *run.list;
    const ActiveDisc* const first = run.first;
    int32_t* const countAt = run.countAt;
    const uint64_t* const opens = run.opens;
    const uint64_t* const closes = run.closes;
    const size_t openCount = run.openCount;
    const size_t closeCount = run.closeCount;
    size_t nextOpen = run.nextOpen;
    size_t nextClose = run.nextClose;
    for (; from < stop; ++from) {
        const Point p = run.points[from];
        const uint64_t due = dueBefore(p);
        bool full = false;
        while (nextOpen < openCount && opens[nextOpen] < due) {
            if (list.size == list.capacity) {
                full = true;
                break;
            }
            // The centres of opens some way ahead are asked for now: a point's neighbours
            // wait on the centres of the opens before it.
            __builtin_prefetch(first +
                               (opens[std::min(nextOpen + kEventLead, openCount - 1)] & kDiscMask));
            const auto pos = static_cast<int32_t>(opens[nextOpen++] & kDiscMask);
            listInsert(list, pos, first[pos]);
            __builtin_prefetch(countAt + pos, 1);
        }
        if (full) break;
        while (nextClose < closeCount && closes[nextClose] < due) {
            __builtin_prefetch(
                list.entryOf.get() +
                (closes[std::min(nextClose + kEventLead, closeCount - 1)] & kDiscMask));
            listErase(list, static_cast<int32_t>(closes[nextClose++] & kDiscMask));
        }
        // The candidates were read when they opened and their counters asked for, so they
        // are tested at once. A lone held disc is the point's only candidate, whichever side
        // of it the point lies (the row shape holds one disc at a time): one test, no pass.
        if (list.size <= 1) {
            const int32_t only = list.pos[0];  // kNoHeld, a spare, when none is held
            const bool held = only != kNoHeld;
            const uint32_t c = whereHeld(only, held);
            countAt[c] += static_cast<int32_t>(held & holdsHeld(first[c], p));
            continue;
        }
        HeldNeighbours nb;
#if DC_WIDE_LISTS
        if constexpr (Wide)
            nb = listNeighboursWide(list, p.x, p.y);
        else
#endif
            nb = listNeighbours(list, p.x, p.y);
        creditNeighbours(nb, first, p, countAt);
    }
    run.nextOpen = nextOpen;
    run.nextClose = nextClose;
    return from;
}

DC_NOINLINE size_t listPoints(ListRun& run, size_t from, size_t stop) {
    return listPointsWith<false>(run, from, stop);
}

#if DC_WIDE_LISTS
DC_NOINLINE DC_WIDE_TARGET size_t listPointsWide(ListRun& run, size_t from, size_t stop) {
    return listPointsWith<true>(run, from, stop);
}
#else
size_t listPointsWide(ListRun& run, size_t from, size_t stop) {
    return listPoints(run, from, stop);
}
#endif

// The held discs of a bitmap sweep that stands still, copied out in position order: their
// keys, followed by kKeyPad keys above every point's, and their positions, followed by
// kKeyPad copies of a valid position. At most kQuietCapacity of them.
struct QuietHeld {
    std::vector<uint64_t> keys;
    std::vector<uint32_t> pos;
    size_t size = 0;
    size_t points = 0;  // points swept since the set last changed
    bool ready = false;

    void clear() {
        points = 0;
        ready = false;
    }
    template <typename Bits>
    void take(const Bits& held, const uint64_t* allKeys, size_t count, uint32_t spare) {
        keys.resize(count + kKeyPad);
        pos.resize(count + kKeyPad);
        size = 0;
        for (int64_t at = nextSet(held, 0); at >= 0;
             at = nextSet(held, static_cast<size_t>(at) + 1)) {
            keys[size] = allKeys[at];
            pos[size++] = static_cast<uint32_t>(at);
        }
        assert(size == count && "QuietHeld: the bitmap holds another count");
        std::fill(keys.begin() + static_cast<ptrdiff_t>(size), keys.end(), ~uint64_t{0});
        std::fill(pos.begin() + static_cast<ptrdiff_t>(size), pos.end(), spare);
        ready = true;
    }
    // For each of `count` points, the index of the first key not below the point's (size if
    // none), into at[]. Out of line: inlined, it left the six benchmark shapes 1 to 3 %
    // slower (31 rounds against the build without the batched search).
    uint64_t query[kRankChunk];
    uint32_t at[kRankChunk];
    DC_NOINLINE void ranks(const Point* points, size_t count) {
        for (size_t k = 0; k < count; ++k)
            query[k] = centreKey(points[k].x, points[k].y);
        firstKeysNotBelow(keys.data(), size, query, count, at);
    }
};

// The counts of both sweeps are by position; putById puts them in id order.
//
// The distinct-centre sweep holds its discs in a HeldList while they fit in `listCapacity`
// entries, and in the bitmap from the point where an open finds the list full to the end of
// that chunk of points, with ranks found for the rest of the chunk; a chunk that ends with
// at most half the list's capacity held hands its discs back to the list. The list wins
// while it is short (one pass over a few entries, no rank, no walk); the bitmap once the
// line crosses more discs than the list takes (see SweepTuning).
template <typename Bits>
std::vector<int32_t> sweepDistinct(std::span<const Point> points, ActiveDiscSet& set,
                                   const EventQueue& events, const Bits& held, SweepTuning tuning) {
    const size_t listCapacity = tuning.listCapacity;
    const size_t discCount = set.discs.size();
    std::vector<int32_t> counts(discCount, 0);  // by position
    int32_t* const countAt = counts.data();
    const ActiveDisc* const first = set.discs.data();
    const auto last = static_cast<uint32_t>(discCount - 1);
    const size_t n = points.size();
    const uint64_t* const opens = events.opens.data();
    const uint64_t* const closes = events.closes.data();
    const size_t openCount = events.opens.size();
    const size_t closeCount = events.closes.size();
    size_t nextOpen = 0;
    size_t nextClose = 0;

    // Pending tests, settled when their slot comes round again; an empty slot (has1 and has0
    // false) credits nobody.
    PendingRing<kDefer> ring;
    const auto settle = [&](size_t slot) {
        const Point q = ring.p[slot];
        const uint32_t c1 = ring.c1[slot];
        const uint32_t c0 = ring.c0[slot];
        const bool h1 = ring.has1[slot] & holdsHeld(first[c1], q);
        const bool h0 = ring.has0[slot] & holdsHeld(first[c0], q);
        countAt[h1 ? c1 : c0] += static_cast<int32_t>(h1 | h0);
    };
    const auto ask = [&](size_t i, Point p, bool has1, uint32_t c1, bool has0, uint32_t c0) {
        const size_t slot = i % kDefer;
        settle(slot);
        ring.p[slot] = p;
        ring.c1[slot] = c1;
        ring.c0[slot] = c0;
        ring.has1[slot] = has1;
        ring.has0[slot] = has0;
        __builtin_prefetch(first + c1);
        __builtin_prefetch(first + c0);
        __builtin_prefetch(countAt + c1, 1);
        __builtin_prefetch(countAt + c0, 1);
    };

    HeldList list = makeHeldList(listCapacity, discCount);
    ListRun run{points.data(), opens, openCount, closes, closeCount, 0, 0, first, countAt, &list};
    const bool wide = DC_WIDE_LISTS && tuning.wideLists && wideListsAvailable();
    bool inList = true;
    QuietHeld quiet;
    RankFinder finder{set, points, {}, {}};
    SetPos ranks[kChunk];
    for (size_t begin = 0; begin < n; begin += kChunk) {
        const size_t stop = std::min(n, begin + kChunk);
        size_t from = begin;
        if (inList) {
            run.nextOpen = nextOpen;
            run.nextClose = nextClose;
            from = wide ? listPointsWide(run, from, stop) : listPoints(run, from, stop);
            nextOpen = run.nextOpen;
            nextClose = run.nextClose;
            if (from == stop) continue;
            // An open found the list full: the rest of the chunk goes to the bitmap.
            for (size_t k = 0; k < list.size; ++k)
                setBit(held, static_cast<size_t>(list.pos[k]));
            listClear(list);
            inList = false;
        }
        buildRankIndex(set);
        // A chunk in which no event falls leaves the held discs as they are: once the set has
        // stood still for half as many points as it holds, its held centres are copied out
        // in order, and while it stands still a point's two candidates are a search among
        // those few keys, not a rank among all discs and two walks of the bitmap.
        const uint64_t dueAtEnd = dueBefore(points[stop - 1]);
        const bool still = (nextOpen == openCount || opens[nextOpen] >= dueAtEnd) &&
                           (nextClose == closeCount || closes[nextClose] >= dueAtEnd);
        if (!still) {
            quiet.clear();
        } else if (!quiet.ready) {
            quiet.points += stop - from;
            const size_t heldNow = nextOpen - nextClose;
            if (heldNow <= kQuietCapacity && quiet.points >= 2 * heldNow)
                quiet.take(held, set.keys.data(), heldNow, last);
        }
        if (quiet.ready) {
            quiet.ranks(points.data() + from, stop - from);
            for (size_t i = from; i < stop; ++i) {
                const Point p = points[i];
                const size_t at = quiet.at[i - from];
                const bool has1 = at < quiet.size;
                const bool has0 = at > 0;
                ask(i, p, has1, quiet.pos[at], has0, quiet.pos[at - size_t{has0}]);
            }
        } else {
            finder.ranks(from, stop, ranks);
            for (size_t i = from; i < stop; ++i) {
                const Point p = points[i];
                const uint64_t due = dueBefore(p);
                while (nextOpen < openCount && opens[nextOpen] < due)
                    setBit(held, static_cast<size_t>(opens[nextOpen++] & kDiscMask));
                while (nextClose < closeCount && closes[nextClose] < due)
                    clearBit(held, static_cast<size_t>(closes[nextClose++] & kDiscMask));
                // No disc is held in [rank, c1), so the one before c1 is the last one before
                // rank.
                const auto rank = static_cast<size_t>(ranks[i - from]);
                const int64_t next = nextSet(held, rank);
                const int64_t before = prevSet(held, rank);
                ask(i, p, next >= 0, next < 0 ? last : static_cast<uint32_t>(next), before >= 0,
                    before < 0 ? 0 : static_cast<uint32_t>(before));
            }
        }
        if (nextOpen - nextClose <= listCapacity / 2) {  // few enough: back to the list
            for (int64_t pos = nextSet(held, 0); pos >= 0;
                 pos = nextSet(held, static_cast<size_t>(pos) + 1)) {
                clearBit(held, static_cast<size_t>(pos));
                listInsert(list, static_cast<int32_t>(pos), first[pos]);
            }
            inList = true;
            quiet.clear();
        }
    }
    for (size_t slot = 0; slot < kDefer; ++slot)
        settle(slot);
    // The set is left holding what the sweep holds, in its bitmap.
    for (size_t k = 0; k < list.size; ++k)
        setBit(held, static_cast<size_t>(list.pos[k]));
    set.size += static_cast<int64_t>(nextOpen) - static_cast<int64_t>(nextClose);
    return counts;
}

// The ordered path, for discs that share centres: events one at a time in order, because an
// open onto a held centre is refused, and candidates tested as they are found.
std::vector<int32_t> sweepOrdered(std::span<const Point> points, ActiveDiscSet& set,
                                  const EventQueue& events) {
    buildRankIndex(set);
    std::vector<int32_t> counts(set.discs.size(), 0);  // by position
    int32_t* const countAt = counts.data();
    const ActiveDisc* const first = set.discs.data();
    const SetPos end = endPos(set);
    const size_t n = points.size();
    EventCursor cursor;
    DiscEvent e;
    RankFinder finder{set, points, {}, {}};
    SetPos ranks[kChunk];
    for (size_t begin = 0; begin < n; begin += kChunk) {
        const size_t stop = std::min(n, begin + kChunk);
        finder.ranks(begin, stop, ranks);
        for (size_t i = begin; i < stop; ++i) {
            const Point p = points[i];
            while (nextDueEvent(events, cursor, p.x, e)) {
                if (e.kind == EventKind::Open)
                    insertAt(set, e.id);
                else
                    eraseCentreAt(set, e.id);
            }
            if (set.size == 0) continue;
            const SetPos c1 = heldFrom(set, ranks[i - begin]);
            if (c1 != end) {
                const ActiveDisc& d = discAt(set, c1);
                if (holdsPoint(d, p)) {
                    ++countAt[&d - first];
                    continue;
                }
            }
            const SetPos c0 = stepBack(set, c1);
            if (c0 != kSetNone) {
                const ActiveDisc& d = discAt(set, c0);
                if (holdsPoint(d, p)) ++countAt[&d - first];
            }
        }
    }
    return counts;
}

std::vector<int32_t> countByPosition(std::span<const Point> points, ActiveDiscSet& set,
                                     const EventQueue& events, SweepTuning tuning) {
    if (set.discs.empty()) return {};
    if (!set.slotOf.empty()) return sweepOrdered(points, set, events);
    return withView(set.held, [&](const auto& held) {
        return sweepDistinct(points, set, events, held, tuning);
    });
}

// Writes the counts by position into `hits`, by the ids of the discs at those positions.
void putById(std::span<const ActiveDisc> discs, std::span<const int32_t> counts, HitCounts& hits) {
    for (size_t i = 0; i < counts.size(); ++i)
        hits[static_cast<size_t>(discs[i].id)] += counts[i];
}

}  // namespace

HitCounts countHits(std::span<const Point> points, ActiveDiscSet& set, const EventQueue& events,
                    SweepTuning tuning) {
    HitCounts hits(set.discs.size(), 0);
    putById(set.discs, countByPosition(points, set, events, tuning), hits);
    return hits;
}

namespace {

// Counts one band's points by its plan (strategy.hpp), and puts the band's counts into `hits`
// by id, which is sized for all discs when first written. The discs are in sortByRow's order,
// `rows` its long rows in the band (positions from the band's first disc): the slab sweep
// may take them as they are, and they are put in centre order only where it does not.
// `shared` is the sorts' buffer where bands share one; without it each sort takes its own
// and frees it at once, so that its pages serve the next list (a lone band's buffer is as
// large as its lists). `facts`, where given, are the band's, already measured.
// `overlap`, where given, is the check's result so far (see countAll): still nullopt, it is
// set to a pair of the band's discs that meet, if any do.
// `splits` is how many more times the band's discs may be split by size; `disjoint` says that
// they are known to be pairwise disjoint.
void sweepBand(std::span<Point> points, std::vector<ActiveDisc>&& discs,
               std::span<const DiscRow> rows, SortScratch* shared, const CountTuning& tuning,
               size_t discCount, HitCounts& hits, std::optional<DiscPair>* overlap,
               std::optional<BandFacts> facts = std::nullopt, int splits = kMostSizeSplits,
               bool disjoint = false) {
    const BandPlan plan =
        planBand(facts ? *facts : measureBand(discs, rows, tuning), tuning, splits);
    std::vector<int32_t> counts;
    const auto scratchFor = [shared](SortScratch& own) -> SortScratch& {
        return shared ? *shared : own;
    };
    const auto put = [&](std::span<const ActiveDisc> byPosition) {
        if (hits.empty()) hits.assign(discCount, 0);
        putById(byPosition, counts, hits);
    };
    // The check, where it is still to be made, rides on the way that counts: the cell count
    // decides it on its own, the split part by part, the slab sweep as it groups the discs;
    // where none has, it is made on the band's discs before the event sweep reorders them.
    const bool check = overlap && !*overlap;
    bool checked = !check;
    const auto settle = [&](std::optional<DiscPair> found) {
        if (!checked) *overlap = found;
        checked = true;
        if (!found) disjoint = true;
    };
    DiscPair met;
    // Where the cell count was asked before, only its finding of crowded cells matters here
    // (the pair of discs that meet, where it found one, is the caller's already).
    const CellCount before =
        facts && facts->cellsTried == CellCount::Crowded ? CellCount::Crowded : CellCount::Declined;
    const CellCount cells = plan.cells ? countByCells(points, discs, hits, discCount,
                                                      tuning.cellTuning, check ? &met : nullptr)
                                       : before;
    if (cells == CellCount::Counted) return;
    if (cells == CellCount::Met) settle(met);
    const int32_t large =
        plan.splitFirst || (plan.split && cells == CellCount::Crowded) ? largeFrom(discs) : 0;
    if (large > 0) {
        const auto split = [&](bool verify) {
            return countBySize(
                discs, rows, large, verify,
                [&](std::vector<ActiveDisc>&& part, std::span<const DiscRow> partRows,
                    bool largePart) {
                    std::optional<DiscPair> found;
                    const BandFacts partFacts = measureBand(part, partRows, tuning, largePart);
                    sweepBand(points, std::move(part), partRows, shared, tuning, discCount, hits,
                              verify ? &found : nullptr, partFacts, splits - 1, !verify);
                    return found;
                },
                hits, met);
        };
        SizeCount sized = split(!disjoint);
        // Where the large discs reach too many small ones to test, the band is checked on its
        // own first if it is to be checked anyway (the split then saves more than the sweep
        // would cost with its check), else counted as if of one size.
        if (sized == SizeCount::GaveUp && !checked) {
            settle(findOverlapInBand(discs));
            if (disjoint) sized = split(false);
        } else if (sized == SizeCount::Met) {
            settle(met);
        }
        if (sized == SizeCount::Counted) {
            settle(std::nullopt);
            return;
        }
    }
    SlabOverlap slabCheck;
    slabCheck.form = tuning.slabCheck;
    const auto slabsFor = [&]() { return checked ? nullptr : &slabCheck; };
    const auto settleBySlabs = [&] {
        if (slabCheck.done) settle(slabCheck.met);
    };
    bool trySlabs = plan.slabs;
    if (!rows.empty()) {
        if (plan.slabsAsRows) {
            SortScratch own;
            const SlabCount asRows = countBySlabs(points, discs, false, tuning.sweep.listCapacity,
                                                  scratchFor(own), counts, slabsFor());
            settleBySlabs();
            if (asRows == SlabCount::Counted) {
                put(discs);
                return;
            }
            // A decline other than for meeting rows would come again with the rows ordered.
            trySlabs = trySlabs && asRows == SlabCount::RowsMeet;
        }
        SortScratch own;
        orderRows(discs, rows, scratchFor(own));
    }
    ActiveDiscSet set = makeActiveDiscSet(std::move(discs), RankIndex::Later);
    bool counted = false;
    if (trySlabs && set.slotOf.empty()) {  // distinct centres
        SortScratch own;
        counted = countBySlabs(points, set.discs, true, tuning.sweep.listCapacity, scratchFor(own),
                               counts, slabsFor()) == SlabCount::Counted;
        settleBySlabs();
    }
    if (!checked) settle(findOverlapInBand(set.discs));
    if (!counted) {
        {
            SortScratch own;
            sortPoints(points, &scratchFor(own));
        }
        EventQueue events;
        {
            SortScratch own;
            events = makeEventQueue(set.discs, &scratchFor(own));
        }
        counts = countByPosition(points, set, events, tuning.sweep);
    }
    std::vector<uint64_t>().swap(set.keys);
    std::vector<int32_t>().swap(set.bucketStart);
    std::vector<int32_t>().swap(set.crowdStart);
    put(set.discs);
}

// Counts by bridged bands (bands.hpp): true with the counts in `hits` (and *overlap nullopt,
// if asked) where no two discs meet; otherwise false, with `hits` empty and the points that
// any disc could hold (in no particular order) back in `points` for a count by plain bands.
// Each band's discs are checked whatever the caller asks, as the bands are only sound for
// disjoint discs.
bool countBridged(std::vector<Point>& points, std::span<const ActiveDisc> sorted,
                  std::span<const DiscRow> rows, const Bands& bands, const CountTuning& tuning,
                  size_t discCount, HitCounts& hits, std::optional<DiscPair>* overlap) {
    const BandedPoints banded = partitionPoints(points, bands);
    std::vector<Point>().swap(points);
    SortScratch scratch;
    std::optional<DiscPair> met;
    std::vector<ActiveDisc> discs;
    std::vector<DiscRow> bandRows;
    const size_t count = bandCount(bands);
    for (size_t b = 0; b < count && !met; ++b) {
        const std::span<const uint32_t> members{bands.members.data() + bands.memberStart[b],
                                                bands.memberStart[b + 1] - bands.memberStart[b]};
        gatherMembers(sorted, members, rows, discs, bandRows);
        const size_t first = banded.start[b];
        const size_t end = banded.start[b + 1];
        if (first == end) {
            met = findOverlapInBand(discs);
            continue;
        }
        sweepBand({banded.points.data() + first, end - first}, std::move(discs), bandRows, &scratch,
                  tuning, discCount, hits, &met);
        discs = {};
    }
    if (overlap) *overlap = met;
    if (!met) return true;
    hits.clear();
    points.assign(banded.points.begin(), banded.points.end());
    return false;
}

}  // namespace

HitCounts countAll(Input& input, CountTuning tuning, std::optional<DiscPair>* overlap) {
    // Each stage frees its lists as soon as nothing needs them, so that the heap hands their
    // pages on to the next: a page touched for the first time costs a fault and a clear,
    // about 2 us here, and the run's peak memory is about what the sweep itself holds.
    const size_t discCount = input.discs.size();
    HitCounts hits;
    if (overlap) overlap->reset();
    // Bands whose discs are not counted are checked on their own.
    const auto checkAlone = [](std::optional<DiscPair>* check, std::span<const ActiveDisc> discs) {
        if (check && !*check) *check = findOverlapInBand(discs);
    };
    if (input.points.empty() && overlap && discCount > 1) {
        const std::optional<DiscPair> met = findOverlap(input.discs);
        if (met) *overlap = met;  // positions in the input are ids
    }
    // The cell count on the whole input, where the plan says so; where it declines, what it
    // found is the lone band's (see planWholeCells).
    std::optional<CellCount> cellsTried;
    if (discCount > 0 && planWholeCells(input, tuning)) {
        DiscPair met;
        const CellCount cells =
            countByCells(input, hits, overlap ? &met : nullptr, tuning.cellTuning, true);
        if (cells == CellCount::Counted) return hits;
        if (cells == CellCount::Met && overlap) *overlap = met;
        hits.clear();
        cellsTried = cells;
    }
    if (!input.points.empty() && discCount > 0) {
        std::vector<ActiveDisc> sorted;
        std::vector<DiscRow> rows;  // long rows of one cy, left in id order
        {
            SortScratch scratch;
            sorted = sortByRow(std::move(input.discs), scratch, rows);
        }
        const size_t perBand = std::max<size_t>(tuning.discsPerBand, 1);
        const Bands bands = makeBands(sorted, perBand);
        const InputPlan plan = planInput(bands, sorted, rows, tuning, cellsTried);
        // Where a bridge was planned and two discs meet, the count goes on by plain bands, the
        // pair already found.
        bool found = cellsTried == CellCount::Met;
        if (plan.cellsWhole) {
            DiscPair met;
            const CellCount cells = countByCells(input.points, sorted, hits, discCount,
                                                 tuning.cellTuning, overlap ? &met : nullptr);
            if (cells == CellCount::Counted) return hits;
            if (cells == CellCount::Met) {
                if (overlap) *overlap = met;
                found = true;
            }
        }
        if (plan.bridged && !found) {
            const Bands bridged = makeBridgedBands(sorted, perBand, discCount / kMostCopiesPer);
            if (bandCount(bridged) > 1) {
                if (countBridged(input.points, sorted, rows, bridged, tuning, discCount, hits,
                                 overlap))
                    return hits;
                found = true;
            }
        }
        std::optional<DiscPair>* const check = found ? nullptr : overlap;
        const size_t count = bandCount(bands);
        if (count == 1) {  // no copies: the points beyond every disc are dropped in place
            const int64_t low = bands.low;
            const int64_t high = bands.top[0];
            std::erase_if(input.points, [=](Point p) { return p.y < low || p.y > high; });
            if (!input.points.empty())
                sweepBand(input.points, std::move(sorted), rows, nullptr, tuning, discCount, hits,
                          check, plan.loneBand);
            else
                checkAlone(check, sorted);
        } else {
            const BandedPoints banded = partitionPoints(input.points, bands);
            std::vector<Point>().swap(input.points);
            SortScratch scratch;  // grown to the largest band's
            // No cut falls inside a row (a row's discs all reach its cy), so each band takes
            // whole rows, in position order.
            size_t row = 0;
            std::vector<DiscRow> bandRows;
            for (size_t b = 0; b < count; ++b) {
                const size_t discsFrom = bands.firstDisc[b];
                const size_t discsEnd = bands.firstDisc[b + 1];
                bandRows.clear();
                for (; row < rows.size() && rows[row].first < discsEnd; ++row) {
                    assert(rows[row].end <= discsEnd && "countAll: a cut inside a row");
                    bandRows.push_back({rows[row].first - discsFrom, rows[row].end - discsFrom});
                }
                const size_t first = banded.start[b];
                const size_t end = banded.start[b + 1];
                if (first == end) {
                    checkAlone(check, {sorted.data() + discsFrom, discsEnd - discsFrom});
                    continue;
                }
                sweepBand({banded.points.data() + first, end - first},
                          {sorted.begin() + static_cast<ptrdiff_t>(discsFrom),
                           sorted.begin() + static_cast<ptrdiff_t>(discsEnd)},
                          bandRows, &scratch, tuning, discCount, hits, check);
            }
        }
    }
    if (hits.empty()) hits.assign(discCount, 0);
    return hits;
}

}  // namespace dc
