#include "cells.hpp"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#include "containment.hpp"

namespace dc {

namespace {

__extension__ using Wide = unsigned __int128;

// One axis of the grid: the cell of coordinate x is floor((x - low) * mul / 2^64), with
// mul = floor((2^64 - 1) / s), for x in [low, low + extent]. The map is monotone in x, and
// each of its values is taken by at least s consecutive coordinates: value c is taken by the
// x with c <= (x - low) * mul / 2^64 < c + 1, a real interval of length 2^64 / mul >= s,
// which holds at least s integers. So two coordinates at most s apart fall in the same or
// neighbouring cells.
struct Axis {
    int64_t low = 0;
    int64_t extent = 0;
    uint64_t mul = 0;

    int64_t of(int64_t x) const {
        return static_cast<int64_t>((Wide{static_cast<uint64_t>(x - low)} * mul) >> 64);
    }
    int64_t count() const { return of(low + extent) + 1; }
    bool covers(int64_t x) const { return x >= low && x - low <= extent; }
};

// A disc in the list, with its index in the caller's list.
struct CellDisc {
    int32_t cx, cy, r, id;
};

// discsMeet without branches: where |dx| or |dy| exceeds d the products may wrap, unsigned
// and defined, and the result is false whatever they hold.
inline bool meetFlat(const CellDisc& a, const CellDisc& b) {
    const uint64_t dx = static_cast<uint64_t>(std::abs(int64_t{a.cx} - b.cx));
    const uint64_t dy = static_cast<uint64_t>(std::abs(int64_t{a.cy} - b.cy));
    const uint64_t d = uint64_t(uint32_t(a.r)) + uint32_t(b.r);
    return (dx <= d) & (dy <= d) & (dx * dx <= d * d - dy * dy);
}

// holds() without branches, for loops whose tests follow no pattern: with |dx| or |dy| above
// r the sum may wrap, unsigned and defined, and the result is false whatever it holds;
// otherwise it is holds()'s own test. `reach` is squaredReach(d.r).
inline bool holdsFlat(const CellDisc& d, uint64_t reach, Point p) {
    const int64_t dx = std::abs(int64_t{d.cx} - p.x);
    const int64_t dy = std::abs(int64_t{d.cy} - p.y);
    const auto s2 = static_cast<uint64_t>(dx) * static_cast<uint64_t>(dx) +
                    static_cast<uint64_t>(dy) * static_cast<uint64_t>(dy);
    return (dx <= d.r) & (dy <= d.r) & (s2 <= reach);
}

// A disc tests the first kWindow points of each of its runs whatever the run's length, and
// only a longer run takes a loop: most runs are that short, and a loop's exit after a
// varying count of points mispredicts.
constexpr uint32_t kWindow = 4;

}  // namespace

namespace {

template <typename DiscRecord>
CellCount countCells(std::span<const Point> points, std::span<const DiscRecord> discs,
                     HitCounts& hits, DiscPair* met, CellTuning tuning) {
    const size_t m = discs.size();
    if (m == 0) {
        hits.clear();
        return CellCount::Counted;
    }
    assert(m < (size_t{1} << 31) && "countByCells: too many discs");

    // The grid: cells s = max(2R, 1) wide from R before the least centre to R past the
    // greatest, so that every disc's bounding square lies inside it.
    int32_t largest = 0;
    int32_t minX = discs[0].cx, maxX = minX, minY = discs[0].cy, maxY = minY;
    uint64_t diameters = 0;  // below 2^63 for m < 2^31
    for (const DiscRecord& d : discs) {
        assert(d.r >= 0 && "countByCells: negative radius");
        largest = std::max(largest, d.r);
        diameters += 2 * static_cast<uint64_t>(d.r) + 1;
        minX = std::min(minX, d.cx);
        maxX = std::max(maxX, d.cx);
        minY = std::min(minY, d.cy);
        maxY = std::max(maxY, d.cy);
    }
    const int64_t reach = largest;  // R
    const uint64_t side = std::max<uint64_t>(2 * static_cast<uint64_t>(largest), 1);
    const uint64_t mul = std::numeric_limits<uint64_t>::max() / side;
    const Axis across{int64_t{minX} - reach, int64_t{maxX} - minX + 2 * reach, mul};
    const Axis up{int64_t{minY} - reach, int64_t{maxY} - minY + 2 * reach, mul};
    // extent + 1 <= 2^34, leastCrossing <= 2^29 is ample.
    if (tuning.leastCrossing > 0 &&
        diameters < std::min<uint64_t>(tuning.leastCrossing, uint64_t{1} << 29) *
                        (static_cast<uint64_t>(across.extent) + 1))
        return CellCount::Declined;
    const auto cols = static_cast<uint64_t>(across.count());
    const uint64_t budget = tuning.cellsPerDisc * m + kCellsFloor;
    if (cols > budget || static_cast<uint64_t>(up.count()) > budget / cols)
        return CellCount::Declined;
    const auto rows = static_cast<size_t>(up.count());
    const size_t cells = static_cast<size_t>(cols) * rows;
    const auto cellOf = [&](int64_t x, int64_t y) {
        return static_cast<size_t>(across.of(x)) * rows + static_cast<size_t>(up.of(y));
    };

    // The discs listed cell after cell, column after column; cell c's run is [start[c],
    // start[c + 1]). Each listed disc keeps its cell for the overlap check.
    std::vector<uint32_t> start(cells + 1, 0);
    std::vector<CellDisc> list(m);
    std::vector<uint32_t> cellAt(m);
    {
        std::vector<uint32_t> where(m);
        for (size_t i = 0; i < m; ++i) {
            const size_t cell = cellOf(discs[i].cx, discs[i].cy);
            where[i] = static_cast<uint32_t>(cell);
            ++start[cell];
        }
        uint32_t fullest = 0, placed = 0;
        for (size_t c = 0; c < cells; ++c) {
            const uint32_t here = start[c];
            fullest = std::max(fullest, here);
            start[c] = placed;  // for now the next free place of cell c
            placed += here;
        }
        if (fullest > tuning.cellCapacity) return CellCount::Declined;
        for (size_t i = 0; i < m; ++i) {
            const uint32_t at = start[where[i]]++;
            list[at] = {discs[i].cx, discs[i].cy, discs[i].r, static_cast<int32_t>(i)};
            cellAt[at] = where[i];
        }
        // Each cell's next free place is now the next cell's first: shift back by one.
        std::copy_backward(start.begin(), start.end() - 1, start.end());
        start[0] = 0;
    }

    // No two discs may meet. Two that do have centres at most 2R = s apart in each axis, so
    // in the same or neighbouring columns and rows (see Axis). Each disc is tested against
    // the discs after it in its own cell and in the cell above it (the pairs with the cell
    // below are tested from there), and against the three cells beside it in the next
    // column (the pairs with the column before are tested from there): every pair of
    // neighbouring cells is covered once. The tests go on without a branch until a disc's
    // are all done; the pair is looked for only where one met.
    for (size_t i = 0, column = 0; i < m; ++i) {
        const size_t cell = cellAt[i];
        while (start[(column + 1) * rows] <= i)
            ++column;
        const size_t row = cell - column * rows;
        const uint32_t aboveEnd = start[cell + (row + 1 < rows ? 2 : 1)];
        const bool hasNext = column + 1 < cols;
        const uint32_t besideFirst = hasNext ? start[cell + rows - (row > 0 ? 1 : 0)] : 0;
        const uint32_t besideEnd = hasNext ? start[cell + rows + (row + 1 < rows ? 2 : 1)] : 0;
        bool any = false;
        for (uint32_t j = static_cast<uint32_t>(i) + 1; j < aboveEnd; ++j)
            any |= meetFlat(list[i], list[j]);
        for (uint32_t j = besideFirst; j < besideEnd; ++j)
            any |= meetFlat(list[i], list[j]);
        if (!any) continue;
        uint32_t other = static_cast<uint32_t>(i) + 1;
        while (other < aboveEnd && !meetFlat(list[i], list[other]))
            ++other;
        if (other == aboveEnd) {
            other = besideFirst;
            while (!meetFlat(list[i], list[other]))
                ++other;
        }
        if (met) {
            const int32_t a = list[i].id, b = list[other].id;
            *met = a < b ? DiscPair{a, b} : DiscPair{b, a};
        }
        return CellCount::Met;
    }
    std::vector<uint32_t>().swap(cellAt);

    // The points grouped by cell in the same order; a point outside the grid is beyond every
    // disc's bounding square and is left out.
    std::vector<uint32_t> pointStart(cells + 1, 0);
    const auto inGrid = [&](Point p) { return across.covers(p.x) && up.covers(p.y); };
    size_t kept = 0;
    for (const Point& p : points) {
        if (!inGrid(p)) continue;
        ++pointStart[cellOf(p.x, p.y)];
        ++kept;
    }
    uint32_t placed = 0;
    for (size_t c = 0; c < cells; ++c) {
        const uint32_t here = pointStart[c];
        pointStart[c] = placed;
        placed += here;
    }
    // kWindow points past the end, read by the last runs' windows and never counted.
    const auto grouped = std::make_unique<Point[]>(kept + kWindow);
    for (const Point& p : points)
        if (inGrid(p)) grouped[pointStart[cellOf(p.x, p.y)]++] = p;
    std::copy_backward(pointStart.begin(), pointStart.end() - 1, pointStart.end());
    pointStart[0] = 0;

    // The count, disc by disc: a disc that holds a point holds it within r of its centre in
    // each axis, so the point lies in one of the (at most) two columns and two rows of cells
    // that the disc's bounding square meets, which are two runs of the grouped points. Each
    // disc's tests are a loop without branches over its runs, and its count is written once.
    // The discs come cell by cell, so one disc's runs lie near the last one's.
    hits.assign(m, 0);
    const Point* const at = grouped.get();
    for (const CellDisc& d : list) {
        const auto row0 = static_cast<size_t>(up.of(int64_t{d.cy} - d.r));
        const size_t height = static_cast<size_t>(up.of(int64_t{d.cy} + d.r)) + 1 - row0;
        const size_t c0 = static_cast<size_t>(across.of(int64_t{d.cx} - d.r)) * rows + row0;
        const size_t c1 = static_cast<size_t>(across.of(int64_t{d.cx} + d.r)) * rows + row0;
        const uint64_t far = squaredReach(d.r);
        int32_t held = 0;
        const auto scan = [&](size_t first) {
            const uint32_t from = pointStart[first], length = pointStart[first + height] - from;
            for (uint32_t j = 0; j < kWindow; ++j)
                held += (j < length) & holdsFlat(d, far, at[from + j]);
            for (uint32_t j = kWindow; j < length; ++j)
                held += holdsFlat(d, far, at[from + j]);
        };
        scan(c0);
        if (c1 != c0) scan(c1);
        hits[static_cast<size_t>(d.id)] = held;
    }
    return CellCount::Counted;
}

}  // namespace

CellCount countByCells(std::span<const Point> points, std::span<const Disc> discs, HitCounts& hits,
                       DiscPair* met, CellTuning tuning) {
    return countCells(points, discs, hits, met, tuning);
}

CellCount countByCells(std::span<const Point> points, std::span<const ActiveDisc> discs,
                       HitCounts& hits, DiscPair* met, CellTuning tuning) {
    return countCells(points, discs, hits, met, tuning);
}

}  // namespace dc
