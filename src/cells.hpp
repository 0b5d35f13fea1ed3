// The cell count: for discs of about one size, a uniform grid over their centres in place of
// the sweep, with no sort of the points or of events.
//
// The plane is cut into square cells at least s = 2R wide, R being the largest radius, and
// each disc is listed in the cell of its centre. A disc that holds a point p has its centre
// within R of p in each axis, so in one of the two columns and two rows of cells that the
// square [px - R, px + R] x [py - R, py + R] meets: a point tests the discs of at most four
// cells, which lie in two runs of the list, column by column. Two discs that meet have
// centres at most 2R = s apart in each axis, so in neighbouring cells: before counting, each
// disc is tested against the discs of its own cell and of the neighbouring cells after it,
// and the count goes ahead only when no two meet. Then a point lies in at most one disc, and
// crediting it to the disc that holds it is what the sweep does.
//
// Why: where many discs of one size cross every vertical line (packed or stacked small
// discs, crowds of equal discs), the sweep pays a rank among all discs and walks of a bitmap
// for each point. Here a point costs a few tests in two short runs of the list, and neither
// the points nor any events are sorted. The grid's cost follows its cells, not the points'
// layout: it declines where the cells would be many more than the discs (a few discs far
// from the rest, or radii much smaller than the spread between centres) or crowded (radii
// that differ by much, so that small discs share a cell of a large one's size).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "overlap.hpp"
#include "records.hpp"

namespace dc {

// What countByCells did. Declined: the grid would be too large for the discs or its cells too
// crowded (see above). Met: two discs share a point (`met`, if given, names them by index in
// `discs`), and the caller counts some other way. Counted: `hits` holds one counter per disc,
// by index in `discs`; otherwise `hits` is left in no particular state.
enum class CellCount { Counted, Declined, Met };

// How many cells the grid may have for m discs (kCellsPerDisc * m + kCellsFloor), how many
// discs one cell may hold, and how many a disc may share its cell with on the mean (counting
// itself). They bound the work: the setup is linear in the cells, a point is tested by the
// discs of at most four cells, and a disc is tested against those of its own and five
// neighbouring cells. On staggered columns of discs whose radii differ up to fivefold, with
// 5.6 to a cell on the mean, the grid took 11.1 ms where the sweep took 9.4; at 2.0 it took
// 7.3 against 8.5.
inline constexpr size_t kCellsPerDisc = 4;
inline constexpr size_t kCellsFloor = 64;
inline constexpr uint32_t kCellCapacity = 8;
inline constexpr uint64_t kCellMeanCrowding = 4;
// The least mean number of discs across a vertical line (the sum of the diameters over the
// width of the grid) for which the grid is taken: below it few discs cross any one line and
// the sweep's short lists cost less a point than the grid's setup does. On crowds of equal
// discs the grid's count took about the same time whatever the crowd, and the sweep's grew
// with it: the sweep was faster up to 32 crossing discs and slower from 64 on.
inline constexpr uint64_t kCellsLeastCrossing = 48;

// The count's tests of a disc against a run of points come in vector forms; a form the
// processor lacks runs as the best one it has below it. The result does not depend on it.
enum class CellPath {
    Best,      // the widest this processor has
    Portable,  // no vector instructions beyond the baseline
    Avx2,
    Avx512,  // AVX-512 F
};
bool cellPathRuns(CellPath path);

struct CellTuning {
    size_t cellsPerDisc = kCellsPerDisc;
    uint32_t cellCapacity = kCellCapacity;
    uint64_t meanCrowding = kCellMeanCrowding;
    uint64_t leastCrossing = kCellsLeastCrossing;
    CellPath path = CellPath::Best;
};

// Counts the points (any order) of each disc (radius >= 0, centres and radii anywhere in the
// 32-bit range) when the discs are pairwise disjoint and the grid is not declined.
// Complexity: O(N * c + M * c) for c the discs of the fullest cell, at most
// tuning.cellCapacity; O(M) memory beyond `hits`. The result does not depend on the order of
// the points.
CellCount countByCells(std::span<const Point> points, std::span<const Disc> discs, HitCounts& hits,
                       DiscPair* met = nullptr, CellTuning tuning = {});
// The same on a whole input, by disc id, which it consumes where it counts: where it returns
// Counted, input.points and input.discs have been released as soon as the count no longer
// needed them (so that their pages serve its own lists); otherwise the input is as it was.
CellCount countByCells(Input& input, HitCounts& hits, DiscPair* met = nullptr,
                       CellTuning tuning = {});

}  // namespace dc
