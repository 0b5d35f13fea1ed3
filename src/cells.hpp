// The cell count: for crowds of discs of about one size, a uniform grid over their centres in
// place of the sweep, with no sort of the points, no events and no ranks.
//
// The plane is cut into square cells at least s = 2R wide, R being the largest radius (and
// wider where the discs leave room: about one cell a disc), and each disc is listed in the
// cell of its centre. Where a few far discs leave most of their bounding box empty, only the
// columns and rows of cells 2R wide that hold a disc's bounding square make the grid, so that
// its cells follow the discs, not the box. Two discs that meet have centres at most 2R <= s apart
// in each axis, so in neighbouring cells: first each disc is tested against the discs of its own
// cell and of the neighbouring cells after it, and the count goes ahead only when no two meet. Then
// a point lies in at most one disc, and crediting it to the disc that holds it is what the sweep
// does. A disc that holds a point holds it within r <= R of its centre in each axis, so the point
// lies in one of the two columns and two rows of cells that the disc's bounding square meets: with
// the points grouped by cell, column after column, each disc tests the points of two runs and
// writes its count once.
//
// Why: where many discs of one size cross every vertical line (packed or stacked small
// discs, crowds of equal discs), the sweep pays a rank among all discs and walks of a bitmap
// for each point, and more the more discs cross. Here a disc costs a few tests over two short
// runs of points whatever the crowd. The grid is declined where few discs cross a line (the
// sweep's short lists are cheaper there), where its cells would be many more than the discs
// (those of the listed columns and rows too), and where they would be crowded (radii that
// differ by much, so that small discs share a cell of a large one's size); see the thresholds
// below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "cpu.hpp"
#include "overlap.hpp"
#include "records.hpp"

namespace dc {

// What countByCells did. Declined: too few discs cross a vertical line, or the grid would be
// too large for the discs. Crowded: its cells would be too crowded (radii that differ by
// much; see above). Met: two discs share a point (`met`, if given, names them by index in
// `discs`), and the caller counts some other way. Counted: `hits` holds one counter per disc,
// by index in `discs`; otherwise `hits` is left in no particular state.
enum class CellCount { Counted, Declined, Crowded, Met };

// How many cells the grid may have for m discs (kCellsPerDisc * m + kCellsFloor), how many
// discs one cell may hold, and how many a disc may share its cell with on the mean (counting
// itself). They bound the work: the setup is linear in the cells, a point is tested by the
// discs of at most four cells, and a disc is tested against those of its own and five
// neighbouring cells. The grid's time grows slowly with the crowding: on crowds with no band
// cut it took 3.9 ms (fullest cell 9, mean 2.8) to 5.7 ms (14 and 12.2) where the sweep took
// 8 to 10, and 6.2 to 7.2 ms at 32 and 33 to a cell (mean 14) where the sweep took 11 to 15;
// it drew level with the sweep near a mean of 25 (14.1 against 14.7 ms); with no bounds at
// all, a few giant discs among small ones took it 2.5 s.
inline constexpr size_t kCellsPerDisc = 4;
inline constexpr size_t kCellsFloor = 64;
inline constexpr uint32_t kCellCapacity = 32;
inline constexpr uint64_t kCellMeanCrowding = 16;
// The least mean number of discs across a vertical line (the sum of the diameters over the
// width of the grid, first estimated on a sample of the discs) for which the grid is taken:
// below it few discs cross any one line and the sweep's short lists cost about what the
// grid does, in less memory. On crowds of equal discs with no band cut the grid's count took
// 5.4 to 5.8 ms whatever the crowd, and the sweep's grew with it: 4.7 ms at 1 disc across a
// line, 6.2 at 16, 7.5 at 32 and 9.6 at 48; on the grid shape (26 across) both took 5.8 ms,
// the grid with 2 MiB more at its peak.
inline constexpr uint64_t kCellsLeastCrossing = 32;
// The mean crowding past which cells widened beyond 2R give way to cells 2R wide over only the
// columns and rows that hold discs, where those take the discs. On crowds with three far discs
// (about K / 10 discs a widened cell; countAll in-process, medians of 15 runs, three rounds)
// the widened cells took 7.3 to 7.8 ms at K = 20 where the listed ones took 8.8, 8.3 to 8.5
// against 8.8 to 8.9 at 60, 9.3 to 9.4 against 6.1 to 9.0 at 80 and 11.0 to 13.1 against
// 10.6 to 11.1 at 120.
inline constexpr uint64_t kCellsWidenedCrowding = 8;

// The count's tests of a disc against a run of points, and of discs against their
// neighbours, come in vector forms (cpu.hpp); the result does not depend on the form. The
// AVX-512 forms need AVX-512 F and POPCNT, the AVX2 ones AVX2 and POPCNT.
using CellPath = VectorForm;
bool cellPathRuns(CellPath path);

struct CellTuning {
    size_t cellsPerDisc = kCellsPerDisc;
    uint32_t cellCapacity = kCellCapacity;
    uint64_t meanCrowding = kCellMeanCrowding;
    uint64_t leastCrossing = kCellsLeastCrossing;
    uint64_t widenedCrowding = kCellsWidenedCrowding;
    CellPath path = CellPath::Best;
};

// Counts the points (any order) of each disc (radius >= 0, centres and radii anywhere in the
// 32-bit range) when the discs are pairwise disjoint and the grid is not declined; whether
// any two discs meet is decided exactly, whatever the points. Complexity: O(N * c + M * c)
// for c the discs of the fullest cell, at most tuning.cellCapacity, and O(N + M) memory
// beyond `hits`; a decline costs at most one pass over the discs and their cells. The result
// does not depend on the order of the points or on tuning.path.
CellCount countByCells(std::span<const Point> points, std::span<const Disc> discs, HitCounts& hits,
                       DiscPair* met = nullptr, CellTuning tuning = {});
// Whether a mean of at least `least` of the discs (not empty) cross a vertical line: the sum of
// their diameters over the width, estimated on a sample where the discs are many (a crowd that
// a few far discs widen is measured over the parts of the width that the sample spans; see
// cells.cpp). Always true for least 0. Below it the grid is declined.
bool crowdsLines(std::span<const ActiveDisc> discs, uint64_t least);
bool crowdsLines(std::span<const Disc> discs, uint64_t least);
// The same for one band of the sweep's discs, found to crowd their lines (crowdsLines, with
// tuning.leastCrossing), which this count does not measure again: each disc's count goes to
// hitsById[disc.id], which is sized for `ids` counters (all zero) first if it is empty, and `discs`
// is released where it counts (so that its pages serve the count's own lists); otherwise both are
// left as they were. Where it returns Met, `met`, if given, names the pair by id.
CellCount countByCells(std::span<const Point> points, std::vector<ActiveDisc>& discs,
                       HitCounts& hitsById, size_t ids, CellTuning tuning = {},
                       DiscPair* met = nullptr);
// The same on a whole input, by disc id, which it consumes where it counts: where it returns
// Counted, input.points and input.discs have been released as soon as the count no longer
// needed them (so that their pages serve its own lists); otherwise the input is as it was.
// With crossingMeasured, the caller has found that the discs crowd their lines (crowdsLines).
CellCount countByCells(Input& input, HitCounts& hits, DiscPair* met = nullptr,
                       CellTuning tuning = {}, bool crossingMeasured = false);

}  // namespace dc
