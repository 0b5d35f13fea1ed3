// The slab sweep: the sweep of sweep.hpp for discs with distinct centres, on points that are
// only grouped by narrow vertical slabs instead of sorted, and without close events.
//
// Why: the held discs carry the x range over which they are held, and a point's pass over
// them leaves out those not held at its own x. Discs can then join the list a little early
// (at the start of the slab where they open) and leave it a little late (at the first slab
// past their right edge), so the points need only be grouped by slab and the discs by the
// slab where they open: one counting pass each, in place of three radix passes over the
// points and two sorts of events, and no event is due at any single point, which takes the
// branches that mispredict with every other point out of the sweep. The result is the
// exact sweep's: at a point the discs that the pass keeps are those that the line crosses
// there, as in the event sweep, and the two candidates follow from them in the same way.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "active_set.hpp"
#include "cpu.hpp"
#include "overlap.hpp"
#include "radix_sort.hpp"
#include "records.hpp"

namespace dc {

// What countBySlabs did. Declined: more than `capacity` discs would be held at once (the
// caller then takes the event sweep), a list of 2^21 discs or more or a capacity over 1,024,
// which the list's keys cannot tell apart, or a CPU without AVX2 (slabsAvailable); none of
// these depends on the order of the discs. RowsMeet: two discs of one cy have overlapping x
// ranges, which disjoint discs cannot, in a list not rowsOrdered; the caller orders the rows
// and may ask again.
enum class SlabCount { Counted, Declined, RowsMeet };

// Counts by position, as the event sweep would for `points` (in any order) and `discs`, a
// set's discs in centre order with distinct centres (rowsOrdered), or in sortByRow's order
// (not rowsOrdered). `counts` is meaningless unless Counted. `scratch` is a buffer the
// grouping may use.
//
// With `overlap` given, it also decides exactly whether any two of the discs meet, riding on
// its grouping of the discs by slab: each disc, as it opens, is tested against the discs held
// there (those opened before and not yet ended, and those that open with it), and the discs
// that reach beyond the slabs' range are checked on their own (findOverlapInBand). Why that
// finds every pair that meets: two discs that share a point p inside the range are both held
// at p.x, and the one that opens later (by slab) opens at or before p.x, where the other has
// not ended; where p lies left (right) of the range, both reach left (right) of it. done says
// whether it ran (not where countBySlabs declines before the discs are grouped, or finds
// no range to sweep); met then names a pair by id (first < second), or none. The check's
// filter comes in vector forms (cpu.hpp), `form` choosing one; its AVX-512 form needs
// AVX-512 F. The result does not depend on it.
struct SlabOverlap {
    VectorForm form = VectorForm::Best;
    bool done = false;
    std::optional<DiscPair> met;
};
SlabCount countBySlabs(std::span<const Point> points, std::span<const ActiveDisc> discs,
                       bool rowsOrdered, size_t capacity, SortScratch& scratch,
                       std::vector<int32_t>& counts, SlabOverlap* overlap = nullptr);

bool slabsAvailable();

}  // namespace dc
