#include "bands.hpp"

#include <algorithm>
#include <cassert>
#include <limits>

namespace dc {

namespace {

int64_t bottomOf(const ActiveDisc& d) {
    return int64_t{d.cy} - d.r;
}
int64_t topOf(const ActiveDisc& d) {
    return int64_t{d.cy} + d.r;
}

// Enough table entries that a stretch rarely holds a cut, so that bandOf's loop rarely runs.
constexpr size_t kEntriesPerBand = 8;

void buildTable(Bands& bands) {
    const auto span = static_cast<uint64_t>(bands.top.back() - bands.low);  // y values - 1
    const size_t wanted = std::max<size_t>(kEntriesPerBand * bandCount(bands), 1);
    while ((span >> bands.shift) >= wanted)
        ++bands.shift;
    const size_t entries = static_cast<size_t>(span >> bands.shift) + 1;
    bands.bandAt.resize(entries);
    size_t b = 0;
    for (size_t j = 0; j < entries; ++j) {
        const int64_t first = bands.low + static_cast<int64_t>(j << bands.shift);
        while (first > bands.top[b])
            ++b;
        bands.bandAt[j] = static_cast<uint32_t>(b);
    }
}

}  // namespace

Bands makeBands(std::span<const ActiveDisc> discs, size_t discsPerBand) {
    assert(!discs.empty() && discsPerBand >= 1 && "makeBands: no discs or empty bands");
    const size_t m = discs.size();
    // lowest[k]: the lowest bottom of the discs from k on.
    std::vector<int64_t> lowest(m);
    int64_t low = std::numeric_limits<int64_t>::max();
    for (size_t k = m; k-- > 0;) {
        low = std::min(low, bottomOf(discs[k]));
        lowest[k] = low;
    }
    Bands bands;
    bands.low = low;
    bands.firstDisc.push_back(0);
    int64_t highest = std::numeric_limits<int64_t>::min();  // of the discs up to k
    size_t due = discsPerBand;  // the first position that may start the next band
    for (size_t k = 0; k < m; ++k) {
        highest = std::max(highest, topOf(discs[k]));
        if (k + 1 < m && k + 1 >= due && highest < lowest[k + 1]) {
            bands.top.push_back(highest);
            bands.firstDisc.push_back(k + 1);
            due = k + 1 + discsPerBand;
        }
    }
    bands.top.push_back(highest);
    bands.firstDisc.push_back(m);
    buildTable(bands);
    return bands;
}

BandedPoints partitionPoints(std::span<const Point> points, const Bands& bands) {
    const size_t count = bandCount(bands);
    BandedPoints out;
    // One counter more for the points in no band, which are counted and dropped.
    std::vector<size_t> at(count + 2, 0);
    for (const Point& p : points)
        ++at[bandOf(bands, p.y) + 1];
    for (size_t b = 0; b < count; ++b)
        at[b + 1] += at[b];
    out.start.assign(at.begin(), at.begin() + static_cast<ptrdiff_t>(count) + 1);
    out.points.resize(out.start.back());
    Point* const placed = out.points.data();
    for (const Point& p : points) {
        const size_t b = bandOf(bands, p.y);
        if (b < count) placed[at[b]++] = p;
    }
    return out;
}

}  // namespace dc
