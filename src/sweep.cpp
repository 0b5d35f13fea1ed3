#include "sweep.hpp"

#include <algorithm>

#include "containment.hpp"

namespace dc {

void sortPoints(std::span<Point> points, SortScratch* scratch) {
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

// Counters live by set position while the sweep runs, next to the disc they count for: a
// counter by id would be one more cache miss per point, since ids are scattered in centre
// order.
//
// The discs at and just before a point's rank are the ones it is tested against when the set
// is dense; when it is sparse the few held discs stay in cache anyway. So those two, and
// their counters, are what the sweep prefetches: no bit scan needed.
void prefetchAround(const ActiveDisc* discs, const int32_t* counts, SetPos rank, SetPos end) {
    if (rank < end) {
        __builtin_prefetch(discs + rank);
        __builtin_prefetch(counts + rank, 1);
    }
    if (rank > 0) __builtin_prefetch(discs + rank - 1);
}

// Ranks are found a chunk of points at a time, in a loop of their own: the searches of
// different points do not depend on each other, so the processor overlaps their cache misses,
// which it cannot do while they are interleaved with the sweep's bit updates. Within the
// loop the bucket of point i + 2 kLead and the first disc of the bucket of point i + kLead
// are prefetched. The sweep then prefetches the discs around the rank of point i + kLead.
constexpr size_t kChunk = 256;
constexpr size_t kLead = 8;
constexpr size_t kProbeRing = 4 * kLead;

struct RankFinder {
    const ActiveDiscSet& set;
    std::span<const Point> points;
    CentreProbe probes[kProbeRing];

    void probe(size_t j) {
        if (j >= points.size()) return;
        CentreProbe& f = probes[j % kProbeRing];
        f = centreBucket(set, points[j]);
        if (f.bucket != kNoBucket) __builtin_prefetch(&set.bucketStart[f.bucket]);
    }
    void prefetchBucket(size_t j) const {
        if (j >= points.size()) return;
        const CentreProbe& f = probes[j % kProbeRing];
        if (f.bucket != kNoBucket) __builtin_prefetch(set.discs.data() + set.bucketStart[f.bucket]);
    }
    // Call with begin = 0 first, then with each following chunk.
    void ranks(size_t begin, size_t end, SetPos* out) {
        if (begin == 0)
            for (size_t j = 0; j < 2 * kLead; ++j) {
                probe(j);
                if (j >= kLead) prefetchBucket(j - kLead);
            }
        for (size_t i = begin; i < end; ++i) {
            out[i - begin] = finishCentreSearch(set, points[i], probes[i % kProbeRing]);
            probe(i + 2 * kLead);
            prefetchBucket(i + kLead);
        }
    }
};

// countHits, and with `lazyCloses` (only for distinct centres; events.closes is then not
// read and may be empty) the same counts without close events: a disc whose right edge the
// sweep has passed stays marked until a query meets it, and is cleared then. A query's
// answer is the first unexpired held disc either way, so the counts are the same; each disc
// is cleared at most once, and the close events need neither sorting nor memory.
HitCounts sweepPoints(std::span<const Point> points, ActiveDiscSet& set, const EventQueue& events,
                      bool lazyCloses) {
    std::vector<int32_t> counts(set.discs.size(), 0);  // by position
    int32_t* const countAt = counts.data();
    const ActiveDisc* const first = set.discs.data();
    const SetPos end = endPos(set);
    const size_t n = points.size();
    // With every centre distinct, each slot has one open and one close, the open first, so
    // applying the due opens and then the due closes leaves the same set as applying them in
    // order; and no insert is refused. Repeated centres take the ordered path.
    const bool distinct = set.slotOf.empty();
    const uint64_t* const opens = events.opens.data();
    const uint64_t* const closes = events.closes.data();
    const size_t openCount = events.opens.size();
    const size_t closeCount = events.closes.size();
    size_t nextOpen = 0;
    size_t nextClose = 0;
    EventCursor cursor;
    DiscEvent e;
    constexpr uint64_t kDiscMask = (uint64_t{1} << kEventDiscBits) - 1;

    RankFinder finder{set, points, {}};
    SetPos ranks[kChunk + kLead];
    for (size_t begin = 0; begin < n; begin += kChunk) {
        const size_t stop = std::min(n, begin + kChunk);
        // The ranks of this chunk; the last kLead points of a chunk go without the prefetch.
        finder.ranks(begin, stop, ranks);
        for (size_t i = begin; i < stop; ++i) {
            const Point p = points[i];
            if (distinct) {
                // Packed events below this are due: position <= p.x.
                const uint64_t due = static_cast<uint64_t>(int64_t{p.x} + kSweepOffset + 1)
                                     << kEventDiscBits;
                while (nextOpen < openCount && opens[nextOpen] < due) {
                    const auto pos = static_cast<size_t>(opens[nextOpen++] & kDiscMask);
                    setBit(set.held, pos);
                    ++set.size;
                    // Bring the disc in now: while few discs are held, the ones the coming
                    // points are tested against are those recently opened.
                    __builtin_prefetch(first + pos);
                    __builtin_prefetch(countAt + pos, 1);
                }
                while (!lazyCloses && nextClose < closeCount && closes[nextClose] < due) {
                    clearBit(set.held, static_cast<size_t>(closes[nextClose++] & kDiscMask));
                    --set.size;
                }
            } else {
                while (nextDueEvent(events, cursor, p.x, e)) {
                    if (e.kind == EventKind::Open) {
                        insertAt(set, e.id);
                        __builtin_prefetch(first + e.id);
                        __builtin_prefetch(countAt + e.id, 1);
                    } else {
                        eraseCentreAt(set, e.id);
                    }
                }
            }
            if (i + kLead < stop && set.size)
                prefetchAround(first, countAt, ranks[i + kLead - begin], end);
            if (set.size == 0) continue;
            // A held disc the sweep has passed (only with lazyCloses): cleared, not a candidate.
            const auto expired = [&](int64_t slot) {
                if (!lazyCloses) return false;
                const ActiveDisc& d = first[slot];
                if (int64_t{d.cx} + d.r >= p.x) return false;
                clearBit(set.held, static_cast<size_t>(slot));
                --set.size;
                return true;
            };
            int64_t next = nextSet(set.held, static_cast<size_t>(ranks[i - begin]));
            while (next >= 0 && expired(next))
                next = nextSet(set.held, static_cast<size_t>(next));
            const SetPos c1 = next < 0 ? end : static_cast<SetPos>(next);
            if (c1 != end) {
                const ActiveDisc& d = discAt(set, c1);
                if (holdsPoint(d, p)) {
                    ++countAt[&d - first];
                    continue;
                }
            }
            int64_t before = prevSet(set.held, static_cast<size_t>(c1));
            while (before >= 0 && expired(before))
                before = prevSet(set.held, static_cast<size_t>(before));
            if (before >= 0) {
                const ActiveDisc& d = discAt(set, static_cast<SetPos>(before));
                if (holdsPoint(d, p)) ++countAt[&d - first];
            }
        }
    }
    HitCounts hits(set.discs.size(), 0);
    for (size_t i = 0; i < set.discs.size(); ++i)
        hits[static_cast<size_t>(set.discs[i].id)] = counts[i];
    return hits;
}

}  // namespace

HitCounts countHits(std::span<const Point> points, ActiveDiscSet& set, const EventQueue& events) {
    return sweepPoints(points, set, events, false);
}

HitCounts countAll(Input& input) {
    SortScratch scratch;
    ActiveDiscSet set = makeActiveDiscSet(std::move(input.discs), scratch);
    if (input.points.empty()) return HitCounts(set.discs.size(), 0);
    // Repeated centres need the close events to order their inserts; distinct ones do not.
    const bool lazyCloses = set.slotOf.empty();
    const EventQueue events =
        lazyCloses ? makeOpenQueue(set.discs, &scratch) : makeEventQueue(set.discs, &scratch);
    sortPoints(input.points, &scratch);
    scratch = {};
    return sweepPoints(input.points, set, events, lazyCloses);
}

}  // namespace dc
