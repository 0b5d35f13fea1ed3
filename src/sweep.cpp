#include "sweep.hpp"

#include <algorithm>
#include <bit>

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

// The held bitmap's levels as plain arrays, for the sweep's inner loop: the generic queries
// go through a vector of vectors and reload its pointers and sizes at every step.
struct FlatLevels {
    static constexpr int kMax = 6;  // 64^6 > 2^31 slots
    uint64_t* words[kMax] = {};
    size_t sizes[kMax] = {};
    int count = 0;
};

FlatLevels flatten(LevelBitmap& b) {
    FlatLevels f;
    for (auto& level : b.levels) {
        f.words[f.count] = level.data();
        f.sizes[f.count] = level.size();
        ++f.count;
    }
    return f;
}

// Every level's bit for index i, set: right for an insert whatever was held before. No
// branches, so the unpredictable open events cost no mispredictions.
inline void markHeld(const FlatLevels& f, size_t i) {
    for (int l = 0; l < f.count; ++l) {
        f.words[l][i >> 6] |= uint64_t{1} << (i & 63);
        i >>= 6;
    }
}

// Clears index i and every level's bit that no longer covers a set bit, without branches.
inline void markFree(const FlatLevels& f, size_t i) {
    uint64_t clear = 1;
    for (int l = 0; l < f.count; ++l) {
        uint64_t& word = f.words[l][i >> 6];
        word &= ~(clear << (i & 63));
        clear &= static_cast<uint64_t>(word == 0);
        i >>= 6;
    }
}

// nextSet and prevSet of active_set.hpp on the flat levels (same climb and descent).
inline int64_t nextHeld(const FlatLevels& f, size_t i) {
    int level = 0;
    size_t at = i;
    for (;;) {
        const size_t w = at >> 6;
        if (w < f.sizes[level]) {
            if (const uint64_t m = f.words[level][w] & (~uint64_t{0} << (at & 63))) {
                at = (w << 6) + static_cast<size_t>(std::countr_zero(m));
                break;
            }
        }
        if (++level == f.count) return -1;
        at = w + 1;
    }
    while (level > 0) {
        --level;
        at = (at << 6) + static_cast<size_t>(std::countr_zero(f.words[level][at]));
    }
    return static_cast<int64_t>(at);
}

inline int64_t prevHeld(const FlatLevels& f, size_t i) {
    int level = 0;
    size_t at = i;
    for (;;) {
        if (at == 0) return -1;
        const size_t last = at - 1;
        const size_t w = last >> 6;
        if (const uint64_t m = f.words[level][w] & (~uint64_t{0} >> (63 - (last & 63)))) {
            at = (w << 6) + 63 - static_cast<size_t>(std::countl_zero(m));
            break;
        }
        if (++level == f.count) return -1;
        at = w;
    }
    while (level > 0) {
        --level;
        at = (at << 6) + 63 - static_cast<size_t>(std::countl_zero(f.words[level][at]));
    }
    return static_cast<int64_t>(at);
}

}  // namespace

namespace {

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

    const FlatLevels flat = flatten(set.held);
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
                    markHeld(flat, pos);
                    ++set.size;
                    // Bring the disc in now: while few discs are held, the ones the coming
                    // points are tested against are those recently opened.
                    __builtin_prefetch(first + pos);
                    __builtin_prefetch(countAt + pos, 1);
                }
                while (!lazyCloses && nextClose < closeCount && closes[nextClose] < due) {
                    markFree(flat, static_cast<size_t>(closes[nextClose++] & kDiscMask));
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
                markFree(flat, static_cast<size_t>(slot));
                --set.size;
                return true;
            };
            int64_t next = nextHeld(flat, static_cast<size_t>(ranks[i - begin]));
            while (next >= 0 && expired(next))
                next = nextHeld(flat, static_cast<size_t>(next));
            const SetPos c1 = next < 0 ? end : static_cast<SetPos>(next);
            if (c1 != end) {
                const ActiveDisc& d = discAt(set, c1);
                if (holdsPoint(d, p)) {
                    ++countAt[&d - first];
                    continue;
                }
            }
            int64_t before = prevHeld(flat, static_cast<size_t>(c1));
            while (before >= 0 && expired(before))
                before = prevHeld(flat, static_cast<size_t>(before));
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
