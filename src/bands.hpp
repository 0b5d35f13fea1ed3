// Bands: the plane cut into horizontal strips along lines that no disc crosses, so that the
// count splits into one sweep per strip, each with its own points and discs.
//
// Why: a sweep over all the discs at once touches its discs, counters and events in centre
// order while it visits points in x order, which is a cache miss per event once the lists
// outgrow the cache (ten times the largest input: tens of megabytes), and at one x it holds
// every disc that the line crosses across the whole plane. A strip of a few thousand discs
// keeps its lists in the cache and holds only its own discs at one x.
//
// Why the result does not change, even where discs overlap: a cut lies between two positions
// k and k + 1 of the discs in centre order such that every disc up to k ends below every
// disc from k + 1 on (in y). A point of a strip then lies in no disc of another strip, and
// the discs of the strips below (above) have their centres before (after) every centre of
// the strip and the point's. Where the strip holds a disc on one side of the point, its
// nearest there is the point's candidate on that side among all discs; where it holds none,
// the candidate among all discs, if any, is from another strip and holds no point of this
// one. Either way the same disc, or none, is credited. Points above or below every disc lie
// in no disc and belong to no strip.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "active_set.hpp"
#include "radix_sort.hpp"
#include "records.hpp"

namespace dc {

struct Bands {
    // Band b holds the discs at positions [firstDisc[b], firstDisc[b + 1]) of the list in
    // centre order, and the points with top[b - 1] < y <= top[b] (band 0: low <= y).
    std::vector<int64_t> top;
    std::vector<size_t> firstDisc;  // one entry more than top
    int64_t low = 0;
    // A point's band is found from a table over y: entry j is the band of the first y of
    // the j-th stretch of 2^shift values from low, and no stretch holds more than `steps`
    // cuts, which as many compares with the tops settle. The compares always run, so that
    // where the points fall costs no mispredicted branch.
    std::vector<uint32_t> bandAt;
    int shift = 0;
    int steps = 0;
    // Bridged bands only (see makeBridgedBands; empty otherwise): band b's discs are the
    // positions members[memberStart[b], memberStart[b + 1]), ascending.
    std::vector<uint32_t> members;
    std::vector<size_t> memberStart;
};

inline size_t bandCount(const Bands& bands) {
    return bands.top.size();
}

// The bands of `discs`, which must be in centre order and not empty: each has at least
// `discsPerBand` discs (>= 1), and is cut at the first place after that where no disc
// crosses, apart from the last, which takes the rest; where the rest would be fewer, the
// cut before it is dropped. One band when there is no such place. O(M).
Bands makeBands(std::span<const ActiveDisc> discs, size_t discsPerBand);

// True where no horizontal line between the lowest and the highest point of the discs (in y)
// is free of them, shown on a sample of kCoverSample discs and the two that reach lowest
// and highest: the sample's y ranges, sorted, leave no gap. Then makeBands makes one band,
// whatever discsPerBand. False says nothing (a sample too thin to cover, or a free line).
// O(M) for a pass over the discs, and O(S) for the sample (bucketed by where its ranges start).
inline constexpr size_t kCoverSample = 4096;
bool coversEveryLine(std::span<const Disc> discs);

// Bands where no line free of discs comes often enough (a chain of discs from the bottom of
// the plane to its top leaves none): the plane is cut anyway, at the cy of the disc at about
// every discsPerBand-th position (between two centres of different cy; more discs a band
// where there would be more than 256 bands), and each band takes every disc whose y range
// [cy - r, cy + r] meets its own, so that a disc that a cut crosses goes to the bands on both
// sides. A point's band then holds the disc that holds the point, and where the discs are
// pairwise disjoint the sum of a disc's counts over its bands is its count. Where discs
// overlap, which of two candidates a point goes to would depend on the cuts: the caller
// checks, and counts with makeBands's bands instead. No bands (top empty) where the copies
// would number more than mostCopies, or where there would be one band. `discs` in centre
// order (or sortByRow's), not empty. O(M log B) for B bands.
Bands makeBridgedBands(std::span<const ActiveDisc> discs, size_t discsPerBand, size_t mostCopies);

// The band of the points with this y, or bandCount(bands) for those in no band. The lookup
// copies what it reads from the bands, so that a loop over many points, holding it in a
// local, keeps it in registers whatever the loop stores.
struct BandLookup {
    const int64_t* top;
    const uint32_t* bandAt;
    int64_t low;
    int64_t high;
    int shift;
    int steps;
    size_t count;
};

inline BandLookup lookupOf(const Bands& bands) {
    return {bands.top.data(), bands.bandAt.data(), bands.low,       bands.top.back(),
            bands.shift,      bands.steps,         bandCount(bands)};
}

// Past this many steps (cuts crowded into a few stretches of the table, as when most discs
// lie in a narrow strip and a few far away) a bisection of the tops takes over.
inline constexpr int kMostSteps = 8;

inline size_t bandOf(const BandLookup& find, int32_t y) {
    const int64_t offset = int64_t{y} - find.low;
    if (offset < 0 || y > find.high) return find.count;
    size_t b = find.bandAt[static_cast<uint64_t>(offset) >> find.shift];
    if (find.steps > kMostSteps) [[unlikely]]
        return static_cast<size_t>(
            std::lower_bound(find.top + b, find.top + find.count, int64_t{y}) - find.top);
    for (int k = 0; k < find.steps; ++k)  // never past the last band: y is below its top
        b += static_cast<size_t>(y > find.top[b]);
    return b;
}

inline size_t bandOf(const Bands& bands, int32_t y) {
    return bandOf(lookupOf(bands), y);
}

// The points grouped by band, in their given order within a band; band b's points are
// points[start[b], start[b + 1]). Points in no band are left out. O(N).
struct BandedPoints {
    SortScratch storage;  // where `points` lie: never cleared, as every point is placed
    std::span<Point> points;
    std::vector<size_t> start;  // bandCount + 1 entries
};
BandedPoints partitionPoints(std::span<const Point> points, const Bands& bands);

// Some of a band's discs, those at the positions `members` (ascending) of `band`, into
// `discs`, and their rows (long runs of one cy in id order; `rows` the band's) into `out`: each
// row's members make one run of the list (its discs are the only ones of their cy), still in
// id order, and a run of the list's own.
void gatherMembers(std::span<const ActiveDisc> band, std::span<const uint32_t> members,
                   std::span<const DiscRow> rows, std::vector<ActiveDisc>& discs,
                   std::vector<DiscRow>& out);

}  // namespace dc
