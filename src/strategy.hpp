// The choice of how to count: the one place that decides which way counts which discs, from
// facts of the input measured once, and the ways that tests, benchmarks and fuzzers can hold
// the count to.
//
// The ways, each a component with its own contract: the cell count (cells.hpp) for crowds of
// discs of about one size; the split by size (split.hpp) for crowds of discs of very different
// sizes; the slab sweep (slabs.hpp) for discs with distinct centres that never crowd one
// vertical line past its list; the event sweep (sweep.hpp), which takes every input, in its
// list forms where few discs cross the line and its bitmap where many do; and around them the
// bands (bands.hpp), plain where free lines cut the plane, bridged where a band too large for
// the cache has none. countAll asks planInput how to cut the input and planBand how to count
// each band, and carries the plans out: a way that finds it cannot count what it was given
// (a cell grid crowded past its bounds, a list past its capacity) says so, and the plan's next
// way takes the band. Every way gives the same counts.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "active_set.hpp"
#include "bands.hpp"
#include "cells.hpp"
#include "sweep.hpp"

namespace dc {

// What the plans are made from: measured once for a band, on its discs.
struct BandFacts {
    // A mean of tuning.cellTuning.leastCrossing or more of the discs cross a vertical line
    // (crowdsLines, cells.hpp): the grid's count costs less than the sweep's there.
    bool crowdsLines = false;
    // The discs hold long rows of one cy left in id order by sortByRow (DiscRow), which the
    // slab sweep can take as they are.
    bool hasRows = false;
    // The discs are the large ones of a band split by size (split.hpp), counted over all the
    // band's points: few discs against many points, where the grid's cost is about a pass
    // over the points whatever the crossing (1,000 discs of radius 410 among 99,000 of 100,
    // crossed by 13 at a line: 10 % less time for the whole run than the slab sweep).
    bool largePart = false;
    // What the cell count answered on these very discs, where it was asked before (the whole
    // input, see planWholeCells): it is not asked again.
    std::optional<CellCount> cellsTried;
};
BandFacts measureBand(std::span<const ActiveDisc> discs, std::span<const DiscRow> rows,
                      const CountTuning& tuning, bool largePart = false,
                      std::optional<CellCount> cellsTried = std::nullopt);

// How one band is counted: the ways below in order, each taking the band or giving way to the
// next, and last the event sweep, which takes any band.
struct BandPlan {
    bool cells = false;        // the cell count
    bool split = false;        // where the cell count finds its cells crowded: the split by size
    bool splitFirst = false;   // the split by size before all else (Strategy::Split)
    bool slabsAsRows = false;  // the slab sweep on the discs in sortByRow's order
    bool slabs = false;        // the slab sweep in centre order, where the centres are distinct
};
// `splitsLeft`: how many more times the band's discs may be split by size (kMostSizeSplits at
// first: three sizes at most).
BandPlan planBand(const BandFacts& facts, const CountTuning& tuning, int splitsLeft);

// Whether the cell count takes the whole input before its discs are sorted: where they crowd
// their lines (crowdsLines) and no horizontal line is free of them (coversEveryLine), the
// input is one band, which would go to the cell count first anyway, and the sort by row and
// the bands are work the count never needs (on crowds with no band cut, about 5 % of a run).
bool planWholeCells(const Input& input, const CountTuning& tuning);

// How the input is cut. Plain bands (makeBands) always; where a plain band holds more than
// tuning.bridgedAbove discs, bridged bands (makeBridgedBands) in their place, unless the cell
// count takes the lone band whole first: its cost follows its cells, not the cache (crowds at
// ten and thirty times the largest input grew 1.27 and 1.71 times as fast per number in bridged
// bands).
struct InputPlan {
    bool cellsWhole = false;            // the lone band to the cell count, before any bridge
    bool bridged = false;               // bridged bands, where they cut and no two discs meet
    std::optional<BandFacts> loneBand;  // the lone band's facts, where they were measured
};
// `cellsTried`: the cell count's answer on the whole input, where planWholeCells asked it.
InputPlan planInput(const Bands& bands, std::span<const ActiveDisc> sorted,
                    std::span<const DiscRow> rows, const CountTuning& tuning,
                    std::optional<CellCount> cellsTried = std::nullopt);

// The ways of counting that countAll can be held to, for the tests, the benchmarks and the
// fuzzer; Chosen is countAll's own choice. A way is kept where the input allows it and
// gives way as countAll's choice does elsewhere: Cells takes every input its grid takes,
// whatever the crowd (the others never use the grid); Split splits by size every band whose
// sizes differ, not only those whose cells the sizes crowd; Bridged takes bridged bands
// wherever they cut; the slab sweep leaves discs that share a
// centre, or crowd one vertical line past its list, to the event sweep. The event sweep's
// list forms hold their discs in a list of kHeldListCapacity (SSE2 passes) or
// kWideHeldListCapacity (AVX2 passes) and turn to the bitmap past that; Bitmap holds them in
// the bitmap throughout.
enum class Strategy { Chosen, Cells, Split, Bridged, Slabs, NarrowList, WideList, Bitmap };
std::span<const Strategy> allStrategies();
std::string_view strategyName(Strategy strategy);
// False where the CPU lacks what the strategy needs (AVX2 for WideList and Slabs).
bool strategyRuns(Strategy strategy);
// The tuning that holds countAll to the strategy, with bands of at least discsPerBand discs.
CountTuning tuningFor(Strategy strategy, size_t discsPerBand = kDiscsPerBand);

}  // namespace dc
