#include "split.hpp"

#include <algorithm>
#include <bit>
#include <limits>

#include "bands.hpp"

namespace dc {

int32_t largeFrom(std::span<const ActiveDisc> discs) {
    int32_t largest = 0;
    for (const ActiveDisc& d : discs)
        largest = std::max(largest, d.r);
    const int32_t large = largest / 4;
    for (const ActiveDisc& d : discs)
        if (d.r < large) return large;
    return 0;
}

namespace {

// Whether a small disc meets a large one (`small` and `large` positions in `discs`, in their
// order by cy). Two such discs meet only where their centres lie within D = (the largest
// radius of a large disc) + (the largest of a small one) of each other in each axis. Two
// ways to find the pairs that near, each exact:
//  * the walk by cy: each large disc tests the small discs whose cy lies within D of its own,
//    a run of `small` (see walkByCy). It streams, but is blind to x, and takes every small
//    disc in the strip across the band;
//  * the grid: the discs of one part (the listed ones) grouped by the cell of their centre in
//    square cells 2^shift wide, more than 2D (and wider where the box of their centres would
//    take more than kCrossCellsPerDisc cells a listed disc), and each disc of the other part
//    tests those of the cells that the square of half-side D around its centre meets: at most
//    two columns and two rows of cells. The more numerous part is listed: its cells are then
//    finer and the visitors fewer. Where the large discs are listed, they are few in any one
//    cell (disjoint, at least a quarter of the largest's radius each: about one on blocks of
//    equal ones), so the work is linear in the discs: on cellfill-33 (44,000 small discs,
//    56,000 large) 0.6 ms, where the walk would test 6.9 million pairs. Where a few large
//    discs lie among many small ones (1,000 among 99,000 packed ones, each reaching about 30
//    of them), the large discs visit: 120,000 tests in place of 470,000 and 99,000 visits.
// The walk's tests are counted first; it is taken where they stay within `budget`, the grid
// otherwise, which gives up (GaveUp) past `budget` tests of its own: where the discs near the
// visitors are too many (small discs in the gaps of a lattice of large ones, many small discs
// in the cells of a few large ones), and then the other part is listed, within the budget too.
enum class Cross { Clear, Met, GaveUp };
inline constexpr uint64_t kCrossCellsPerDisc = 2;

// Calls visit(large disc, first, end) with the run [first, end) of `small` whose cy lies
// within `reach` of the large disc's, for each large disc in order until a visit returns true.
// The runs' ends are found by bisection where the large discs are few (a column across a row
// of small ones: a few steps each where cursors would step over every small disc), else by
// two cursors that only move forward.
template <typename Visit>
bool walkByCy(std::span<const ActiveDisc> discs, std::span<const uint32_t> small,
              std::span<const uint32_t> large, int64_t reach, Visit visit) {
    const bool bisect =
        large.size() * static_cast<size_t>(std::bit_width(small.size())) < small.size();
    const auto below = [&](int64_t y) {
        return [&discs, y](uint32_t i) { return int64_t{discs[i].cy} < y; };
    };
    size_t first = 0, end = 0;
    for (const uint32_t l : large) {
        const ActiveDisc& big = discs[l];
        const int64_t low = int64_t{big.cy} - reach;
        const int64_t high = int64_t{big.cy} + reach;
        if (bisect) {
            first = static_cast<size_t>(
                std::partition_point(small.begin(), small.end(), below(low)) - small.begin());
            end = static_cast<size_t>(
                std::partition_point(small.begin() + static_cast<ptrdiff_t>(first), small.end(),
                                     below(high + 1)) -
                small.begin());
        } else {
            while (first < small.size() && discs[small[first]].cy < low)
                ++first;
            end = std::max(end, first);
            while (end < small.size() && discs[small[end]].cy <= high)
                ++end;
        }
        if (visit(big, first, end)) return true;
    }
    return false;
}

Cross crossByCells(std::span<const ActiveDisc> discs, std::span<const uint32_t> visitors,
                   std::span<const uint32_t> listed, int64_t reach, uint64_t budget,
                   DiscPair& met) {
    int64_t x0 = std::numeric_limits<int32_t>::max(), x1 = std::numeric_limits<int32_t>::min();
    int64_t y0 = x0, y1 = x1;
    for (const uint32_t i : listed) {
        x0 = std::min<int64_t>(x0, discs[i].cx);
        x1 = std::max<int64_t>(x1, discs[i].cx);
        y0 = std::min<int64_t>(y0, discs[i].cy);
        y1 = std::max<int64_t>(y1, discs[i].cy);
    }
    // 4 <= D < 2^32 (where the discs split, the largest radius is at least 4: see largeFrom)
    // and the box's sides are below 2^32: with cells at least 16 wide, the product of the
    // sides below stays under 2^57, and the shift never passes 34.
    int shift = std::bit_width(static_cast<uint64_t>(2 * reach));
    const auto side = [&](int64_t span) { return static_cast<uint64_t>(span >> shift) + 1; };
    while (side(x1 - x0) * side(y1 - y0) > kCrossCellsPerDisc * listed.size() + 1)
        ++shift;
    const uint64_t columns = side(x1 - x0);
    const uint64_t cells = columns * side(y1 - y0);
    const auto cellOf = [&](int64_t x, int64_t y) {
        return static_cast<size_t>(static_cast<uint64_t>((y - y0) >> shift) * columns +
                                   static_cast<uint64_t>((x - x0) >> shift));
    };
    // The listed discs in order by cell, by their positions in `discs`: cell c's are
    // byCell[start[c], start[c + 1]). The counts are summed up to each cell's end, and each
    // disc placed before its cell's end.
    std::vector<uint32_t> start(cells + 1, 0);
    std::vector<uint32_t> cellAt(listed.size());
    for (size_t j = 0; j < listed.size(); ++j) {
        const ActiveDisc& d = discs[listed[j]];
        cellAt[j] = static_cast<uint32_t>(cellOf(d.cx, d.cy));
        ++start[cellAt[j]];
    }
    for (size_t c = 0; c < cells; ++c)
        start[c + 1] += start[c];
    std::vector<uint32_t> byCell(listed.size());
    for (size_t j = 0; j < listed.size(); ++j)
        byCell[--start[cellAt[j]]] = listed[j];
    std::vector<uint32_t>().swap(cellAt);
    uint64_t tests = 0;
    for (const uint32_t v : visitors) {
        const ActiveDisc& d = discs[v];
        const int64_t left = std::max(int64_t{d.cx} - reach, x0);
        const int64_t right = std::min(int64_t{d.cx} + reach, x1);
        const int64_t low = std::max(int64_t{d.cy} - reach, y0);
        const int64_t high = std::min(int64_t{d.cy} + reach, y1);
        if (left > right || low > high) continue;  // no listed centre that near
        const size_t first = cellOf(left, low);
        const size_t width = cellOf(right, low) - first + 1;  // one or two cells
        const size_t last = cellOf(left, high);
        for (size_t row = first; row <= last; row += columns) {
            const size_t from = start[row];
            const size_t to = start[row + width];
            tests += to - from;
            if (tests > budget) return Cross::GaveUp;
            for (size_t k = from; k < to; ++k)
                if (const ActiveDisc& near = discs[byCell[k]]; discsMeetFlat(near, d)) {
                    met = orderedPair(near.id, d.id);
                    return Cross::Met;
                }
        }
    }
    return Cross::Clear;
}

Cross crossMeeting(std::span<const ActiveDisc> discs, std::span<const uint32_t> small,
                   std::span<const uint32_t> large, uint64_t budget, DiscPair& met) {
    int32_t smallReach = 0;
    for (const uint32_t i : small)
        smallReach = std::max(smallReach, discs[i].r);
    int32_t largeReach = 0;
    for (const uint32_t i : large)
        largeReach = std::max(largeReach, discs[i].r);
    const int64_t reach = int64_t{largeReach} + smallReach;
    uint64_t walkTests = 0;
    const bool walkTooLong =
        walkByCy(discs, small, large, reach, [&](const ActiveDisc&, size_t first, size_t end) {
            walkTests += end - first;
            return walkTests > budget;
        });
    if (walkTooLong) {
        // The grid over the more numerous part, visited by the other, the other way round
        // where that gives up.
        const bool listSmall = small.size() > large.size();
        const Cross cross = listSmall ? crossByCells(discs, large, small, reach, budget, met)
                                      : crossByCells(discs, small, large, reach, budget, met);
        if (cross != Cross::GaveUp) return cross;
        return listSmall ? crossByCells(discs, small, large, reach, budget, met)
                         : crossByCells(discs, large, small, reach, budget, met);
    }
    const bool found =
        walkByCy(discs, small, large, reach, [&](const ActiveDisc& big, size_t first, size_t end) {
            for (size_t k = first; k < end; ++k)
                if (discsMeetFlat(discs[small[k]], big)) {
                    met = orderedPair(big.id, discs[small[k]].id);
                    return true;
                }
            return false;
        });
    return found ? Cross::Met : Cross::Clear;
}

}  // namespace

SizeCount countBySize(std::span<const ActiveDisc> discs, std::span<const DiscRow> rows,
                      int32_t large, bool verify, const CountPart& countPart, HitCounts& hits,
                      DiscPair& met) {
    std::vector<uint32_t> members[2];  // the smaller discs', the larger ones'
    for (size_t i = 0; i < discs.size(); ++i)
        members[discs[i].r >= large].push_back(static_cast<uint32_t>(i));
    if (verify) {
        const Cross cross =
            crossMeeting(discs, members[0], members[1], kCrossTestsPerDisc * discs.size(), met);
        if (cross == Cross::Met) return SizeCount::Met;
        if (cross == Cross::GaveUp) return SizeCount::GaveUp;
    }
    // Both parts take the same points: no count depends on their order, which the event
    // sweep changes.
    std::vector<DiscRow> partRows;
    for (int part = 0; part < 2; ++part) {
        std::vector<ActiveDisc> some;
        gatherMembers(discs, members[part], rows, some, partRows);
        std::vector<uint32_t>().swap(members[part]);  // its pages for the part's count
        if (const std::optional<DiscPair> found = countPart(std::move(some), partRows, part == 1)) {
            met = *found;  // the counts so far are not this band's: undone
            if (!hits.empty())
                for (const ActiveDisc& d : discs)
                    hits[static_cast<size_t>(d.id)] = 0;
            return SizeCount::Met;
        }
    }
    return SizeCount::Counted;
}

}  // namespace dc
