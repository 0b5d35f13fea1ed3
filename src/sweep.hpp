// The sweep: visits the points from left to right, applies the disc events it reaches to an
// ActiveDiscSet, and credits each point to the first of its two neighbours in centre order
// that holds it: the first held disc whose centre does not come before (py, px), else the
// held disc just before that one. Because the discs are disjoint, those two are the only ones
// that can hold the point.
//
// Why it is fast: while the line crosses few discs, which is most inputs, they are held in a
// short list, and a point's two neighbours are one SSE2 pass over the held centres away;
// the rank index is then never built. Where the line crosses many, the set is a bitmap over
// discs sorted once, so a point's place in it is a bucket probe into a compact index and its
// neighbours are bit scans; the ranks of a chunk of points are found together, apart from
// the bit updates, so their cache misses overlap, and with distinct centres a point's two
// candidates are found first and tested sixteen points later, without branches, once their
// discs and counters have been prefetched; while no event changes the held discs for a
// while, they are copied out in order and a point's candidates are a search among them.
// countAll runs one count per band of a few thousand discs where the discs leave room to cut
// the plane (bands.hpp), so that each count's lists stay in the cache. A band of discs of
// about one size that crowd its vertical lines (a mean of kCellsLeastCrossing or more across
// one) goes to the cell count of cells.hpp, which needs no sweep at all; one whose discs have
// distinct centres and never crowd one vertical line, to the slab sweep of slabs.hpp, which
// needs no sort and no events; the rest to the event sweep. One thread does it all. O(N + M)
// radix sorting, then O(N * h + M) for the sweep with h discs held in the list, or
// O((N + M) log64 M) in the bitmap.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "active_set.hpp"
#include "cells.hpp"
#include "events.hpp"
#include "overlap.hpp"
#include "radix_sort.hpp"
#include "records.hpp"

namespace dc {

// Sorts points in sweep order: by x, the points of one x in no particular order (which does
// not matter to the sweep). `scratch`, if given, is a buffer the sort may use and grow.
void sortPoints(std::span<Point> points, SortScratch* scratch = nullptr);

// Counts, for each disc id, the points credited to it. `points` must be in sweep order, `set`
// empty and `events` made from set.discs. Events past the last point stay unapplied; the set
// is left as the sweep leaves it. Returns one counter per disc, indexed by id.
// How the sweep holds its discs; the result does not depend on it. listCapacity is how many
// discs it may hold in a HeldList before it turns to the bitmap (0: the bitmap throughout);
// wideLists lets it use the AVX2 passes over the list where the CPU has them. The defaults
// are what countAll uses. With SSE2 a list of 48 was fastest on the grid shape. With the AVX2
// passes a point costs a pass over the whole list, and the bitmap about as much once some 100
// discs cross the line: on staggered columns that no band can cut, 64 crossing discs took
// 10.6 ms a whole run in the list, 96 to 144 took 11.7 ms in the bitmap, while a list of 256
// took 14.7 ms where about 128 cross (and 13.4 ms against 10.7 with every point on one line
// across 250). So the list gives way at 128, past which the bitmap's cost hardly grows; the
// six benchmark shapes ran as fast with 128 as with 256.
inline constexpr size_t kHeldListCapacity = 48;
// The bitmap sweep takes points kRankChunk at a time. Where no event falls in a chunk and the
// held discs have stood still for twice as many points as there are of them, it copies them
// out, if there are at most kQuietCapacity (48 KiB), and searches those for each point of
// the chunks that follow until one changes them.
inline constexpr size_t kRankChunk = 256;
inline constexpr size_t kQuietCapacity = 4096;
inline constexpr size_t kWideHeldListCapacity = 128;
struct SweepTuning {
    size_t listCapacity = wideListsAvailable() ? kWideHeldListCapacity : kHeldListCapacity;
    bool wideLists = true;
};
HitCounts countHits(std::span<const Point> points, ActiveDiscSet& set, const EventQueue& events,
                    SweepTuning tuning = {});

// The whole computation on an input, which it consumes (its lists are released, or left in no
// particular order): the counts indexed by disc id. The plane is cut into bands (see bands.hpp) of
// at least discsPerBand discs each where the discs allow, and each band is sorted and swept on its
// own; the result does not depend on the tuning. Each list is released as soon as nothing
// needs it, so that the heap reuses its pages.
inline constexpr size_t kDiscsPerBand = 4096;
// Where no line free of discs cuts a band of more than kBridgedAbove discs, bridged bands
// (bands.hpp) of discsPerBand take it, unless they would copy more than one disc in
// kMostCopiesPer or two discs meet.
inline constexpr size_t kBridgedAbove = size_t{1} << 18;
inline constexpr size_t kMostCopiesPer = 8;
inline constexpr int kMostSizeSplits = 2;
struct CountTuning {
    size_t discsPerBand = kDiscsPerBand;
    size_t bridgedAbove = kBridgedAbove;
    SweepTuning sweep = {};
    bool cells = true;  // the cell count (cells.hpp) where it takes the input
    CellTuning cellTuning = {};
    bool slabs = true;  // the slab sweep (slabs.hpp) where it can; false: the event sweep
    VectorForm slabCheck = VectorForm::Best;  // the form of the slab sweep's overlap filter
    // Where the cell count finds its cells crowded by discs of very different sizes and the
    // discs are disjoint, the discs split by size and each part counted on its own, up to
    // kMostSizeSplits times (three sizes).
    bool splitBySize = true;
    // The split by size wherever the sizes differ, not only where they crowd the cells (to
    // hold the count to it in tests).
    bool splitAlways = false;
};
//
// With `overlap` given, countAll also decides exactly whether any two discs share a point
// and sets *overlap to one such pair by id (first < second), or to nullopt when the discs
// are pairwise disjoint; without it, nothing is checked. The check rides on the count: the
// discs of two bands never meet, a band that the cell count takes has been checked by it, one
// that the slab sweep counts is checked as its discs join the slabs' lists (slabs.hpp), one
// split by size part by part, and every other band on its own discs by findOverlapInBand
// (overlap.hpp). The counts do not depend on it.
HitCounts countAll(Input& input, CountTuning tuning = {},
                   std::optional<DiscPair>* overlap = nullptr);

}  // namespace dc
