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

// The table starts at this many entries a band and doubles while a stretch holds more than
// kFewSteps cuts, up to kMostEntries entries.
constexpr size_t kEntriesPerBand = 8;
constexpr int kFewSteps = 2;
constexpr size_t kMostEntries = size_t{1} << 16;

// The table for 2^shift values an entry, and its steps.
void fillTable(Bands& bands) {
    const auto span = static_cast<uint64_t>(bands.top.back() - bands.low);  // y values - 1
    const size_t entries = static_cast<size_t>(span >> bands.shift) + 1;
    bands.bandAt.resize(entries);
    bands.steps = 0;
    size_t first = 0;  // the band of an entry's first y
    size_t last = 0;   // and of its last
    for (size_t j = 0; j < entries; ++j) {
        const int64_t from = bands.low + static_cast<int64_t>(j << bands.shift);
        const int64_t to = std::min(from + ((int64_t{1} << bands.shift) - 1), bands.top.back());
        while (from > bands.top[first])
            ++first;
        last = std::max(last, first);
        while (to > bands.top[last])
            ++last;
        bands.bandAt[j] = static_cast<uint32_t>(first);
        bands.steps = std::max(bands.steps, static_cast<int>(last - first));
    }
}

void buildTable(Bands& bands) {
    const auto span = static_cast<uint64_t>(bands.top.back() - bands.low);
    const size_t wanted = std::min(kEntriesPerBand * bandCount(bands), kMostEntries);
    while ((span >> bands.shift) >= wanted)
        ++bands.shift;
    fillTable(bands);
    while (bands.steps > kFewSteps && bands.shift > 0 && 2 * bands.bandAt.size() <= kMostEntries) {
        --bands.shift;
        fillTable(bands);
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
    const BandLookup find = lookupOf(bands);
    for (const Point& p : points)
        ++at[bandOf(find, p.y) + 1];
    for (size_t b = 0; b < count; ++b)
        at[b + 1] += at[b];
    out.start.assign(at.begin(), at.begin() + static_cast<ptrdiff_t>(count) + 1);
    out.points = out.storage.as<Point>(out.start.back());
    // With the heads and the source in locals the compiler keeps its cursor in a register;
    // through the span it kept it on the stack, a store and a load a point on the loop's
    // critical path.
    Point* const placed = out.points.data();
    size_t* const heads = at.data();
    const Point* const source = points.data();
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        const Point p = source[i];
        const size_t b = bandOf(find, p.y);
        if (b < count) placed[heads[b]++] = p;
    }
    return out;
}

}  // namespace dc
