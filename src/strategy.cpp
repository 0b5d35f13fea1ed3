#include "strategy.hpp"

#include <algorithm>

#include "cells.hpp"
#include "slabs.hpp"

namespace dc {

BandFacts measureBand(std::span<const ActiveDisc> discs, std::span<const DiscRow> rows,
                      const CountTuning& tuning, bool largePart,
                      std::optional<CellCount> cellsTried) {
    BandFacts facts;
    facts.largePart = largePart;
    facts.cellsTried = cellsTried;
    facts.crowdsLines = tuning.cells && !largePart && !cellsTried &&
                        crowdsLines(discs, tuning.cellTuning.leastCrossing);
    facts.hasRows = !rows.empty();
    return facts;
}

BandPlan planBand(const BandFacts& facts, const CountTuning& tuning, int splitsLeft) {
    BandPlan plan;
    // Crowds of discs of about one size go to the cell count, which needs no order of the
    // discs or the points. It decides on the band's own discs, so that discs spread over
    // many bands, each crossed by few at a time, stay with the sweep at any size. So do the
    // large discs of a split, few against the points.
    plan.cells = tuning.cells && !facts.cellsTried && (facts.crowdsLines || facts.largePart);
    // Where the cells come out crowded, the discs differ much in size: split, each part
    // planned again.
    plan.split = tuning.splitBySize && splitsLeft > 0 &&
                 (plan.cells || facts.cellsTried == CellCount::Crowded);
    plan.splitFirst = tuning.splitBySize && splitsLeft > 0 && tuning.splitAlways;
    // The slab sweep takes the rows as they are; it needs the rows ordered only where two
    // discs of one row have x ranges that meet (which disjoint discs cannot have).
    plan.slabsAsRows = tuning.slabs && facts.hasRows;
    plan.slabs = tuning.slabs;
    return plan;
}

namespace {

// The largest band's discs.
size_t largestBand(const Bands& bands) {
    size_t largest = 0;
    for (size_t b = 0; b + 1 < bands.firstDisc.size(); ++b)
        largest = std::max(largest, bands.firstDisc[b + 1] - bands.firstDisc[b]);
    return largest;
}

}  // namespace

bool planWholeCells(const Input& input, const CountTuning& tuning) {
    return tuning.cells && !input.points.empty() &&
           crowdsLines(input.discs, tuning.cellTuning.leastCrossing) &&
           coversEveryLine(input.discs);
}

InputPlan planInput(const Bands& bands, std::span<const ActiveDisc> sorted,
                    std::span<const DiscRow> rows, const CountTuning& tuning,
                    std::optional<CellCount> cellsTried) {
    InputPlan plan;
    plan.bridged = largestBand(bands) > tuning.bridgedAbove;
    if (bandCount(bands) == 1 && (plan.bridged || cellsTried)) {
        plan.loneBand = measureBand(sorted, rows, tuning, false, cellsTried);
        plan.cellsWhole = plan.bridged && plan.loneBand->crowdsLines;
    }
    return plan;
}

namespace {
constexpr Strategy kStrategies[] = {Strategy::Chosen,   Strategy::Cells, Strategy::Split,
                                    Strategy::Bridged,  Strategy::Slabs, Strategy::NarrowList,
                                    Strategy::WideList, Strategy::Bitmap};
}  // namespace

std::span<const Strategy> allStrategies() {
    return kStrategies;
}

std::string_view strategyName(Strategy strategy) {
    switch (strategy) {
        case Strategy::Chosen:
            return "chosen";
        case Strategy::Cells:
            return "cells";
        case Strategy::Split:
            return "split";
        case Strategy::Bridged:
            return "bridged";
        case Strategy::Slabs:
            return "slabs";
        case Strategy::NarrowList:
            return "narrow-list";
        case Strategy::WideList:
            return "wide-list";
        case Strategy::Bitmap:
            return "bitmap";
    }
    return "?";
}

bool strategyRuns(Strategy strategy) {
    switch (strategy) {
        case Strategy::Slabs:
            return slabsAvailable();
        case Strategy::WideList:
            return wideListsAvailable();
        default:
            return true;
    }
}

CountTuning tuningFor(Strategy strategy, size_t discsPerBand) {
    CountTuning t;
    t.discsPerBand = discsPerBand;
    switch (strategy) {
        case Strategy::Chosen:
            break;
        case Strategy::Cells:
            t.cellTuning.leastCrossing = 0;
            break;
        case Strategy::Split:
            t.splitAlways = true;
            break;
        case Strategy::Bridged:
            t.bridgedAbove = 0;
            break;
        case Strategy::Slabs:
            t.cells = false;
            t.slabs = true;
            t.sweep = {kWideHeldListCapacity, true};
            break;
        case Strategy::NarrowList:
            t.cells = false;
            t.slabs = false;
            t.sweep = {kHeldListCapacity, false};
            break;
        case Strategy::WideList:
            t.cells = false;
            t.slabs = false;
            t.sweep = {kWideHeldListCapacity, true};
            break;
        case Strategy::Bitmap:
            t.cells = false;
            t.slabs = false;
            t.sweep = {0, false};
            break;
    }
    return t;
}

}  // namespace dc
