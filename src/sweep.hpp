// The sweep: visits the points from left to right, applies the disc events it reaches to an
// ActiveDiscSet, and credits each point to the first of its two neighbours in centre order
// that holds it: the lower bound of (py, px), else the disc just before it. Because the discs
// are disjoint, those two are the only ones that can. O((N + M) log M).
#pragma once

#include <span>
#include <vector>

#include "records.hpp"

namespace dc {

// Sorts the points in sweep order: by x, then y.
void sortPoints(std::vector<Point>& points);

// Counts, for each disc id, the points credited to it. `points` must be in sweep order and
// `events` those of `discs`, ordered by eventBefore. Events past the last point stay
// unapplied. Returns one counter per disc.
HitCounts countHits(std::span<const Point> points, std::span<const Disc> discs,
                    std::span<const DiscEvent> events);

// The whole computation from an input: sorts its points in place and returns the counts.
HitCounts countAll(Input& input);

}  // namespace dc
