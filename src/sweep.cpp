#include "sweep.hpp"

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

// The sweep works on point i while it finds the rank of point i + kStep, fetches the index
// entries for point i + 2 kStep and the bucket of point i + 3 kStep, so that the cache misses
// of about 3 kStep points are in flight at once. kStep covers a memory round trip.
constexpr size_t kStep = 8;
constexpr size_t kRing = 4 * kStep;

struct InFlight {
    CentreProbe probe;
    SetPos rank = 0;
};

}  // namespace

HitCounts countHits(std::span<const Point> points, ActiveDiscSet& set, const EventQueue& events) {
    std::vector<int32_t> counts(set.discs.size(), 0);  // by position
    int32_t* const countAt = counts.data();
    const ActiveDisc* const first = set.discs.data();
    EventCursor cursor;
    DiscEvent e;
    const SetPos end = endPos(set);
    const auto n = static_cast<int64_t>(points.size());
    InFlight ring[kRing];
    const auto stage = [&](int64_t i) {
        // Stage 1: the bucket of point j = i + 3 kStep.
        if (const int64_t j = i + 3 * kStep; j >= 0 && j < n) {
            InFlight& f = ring[static_cast<size_t>(j) % kRing];
            f.probe = centreBucket(set, points[static_cast<size_t>(j)]);
            if (f.probe.bucket != kNoBucket) __builtin_prefetch(&set.bucketStart[f.probe.bucket]);
        }
        // Stage 2: the first disc of that bucket, where the search for the rank starts.
        if (const int64_t j = i + 2 * kStep; j >= 0 && j < n) {
            const InFlight& f = ring[static_cast<size_t>(j) % kRing];
            if (f.probe.bucket != kNoBucket)
                __builtin_prefetch(first + set.bucketStart[f.probe.bucket]);
        }
        // Stage 3: the rank, and the discs it will be tested against as the set stands now.
        if (const int64_t j = i + kStep; j >= 0 && j < n) {
            InFlight& f = ring[static_cast<size_t>(j) % kRing];
            f.rank = finishCentreSearch(set, points[static_cast<size_t>(j)], f.probe);
            if (set.size) prefetchAround(first, countAt, f.rank, end);
        }
    };
    for (int64_t i = -static_cast<int64_t>(3 * kStep); i < 0; ++i)
        stage(i);
    for (int64_t i = 0; i < n; ++i) {
        const Point p = points[static_cast<size_t>(i)];
        while (nextDueEvent(events, cursor, p.x, e)) {
            if (e.kind == EventKind::Open) {
                insertAt(set, e.id);
                // Bring the disc in now: while few discs are held, the ones the coming points
                // are tested against are those recently opened.
                __builtin_prefetch(first + e.id);
                __builtin_prefetch(countAt + e.id, 1);
            } else {
                eraseCentreAt(set, e.id);
            }
        }
        stage(i);
        if (set.size == 0) continue;
        const SetPos c1 = heldFrom(set, ring[static_cast<size_t>(i) % kRing].rank);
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
    HitCounts hits(set.discs.size(), 0);
    for (size_t i = 0; i < set.discs.size(); ++i)
        hits[static_cast<size_t>(set.discs[i].id)] = counts[i];
    return hits;
}

HitCounts countAll(Input& input) {
    SortScratch scratch;
    ActiveDiscSet set = makeActiveDiscSet(std::move(input.discs), scratch);
    if (input.points.empty()) return HitCounts(set.discs.size(), 0);
    const EventQueue events = makeEventQueue(set.discs, &scratch);
    sortPoints(input.points, &scratch);
    scratch = {};
    return countHits(input.points, set, events);
}

}  // namespace dc
