// The bands: where makeBands cuts, against hand-made stacks of discs and against a brute
// force over prefix tops and suffix bottoms on random (overlapping) disc sets; bandOf and
// partitionPoints against a scan of the tops.
#include "bands.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using dc::ActiveDisc;

// Discs from (cy, r) pairs, given in centre order (cx 0, ids in order).
std::vector<ActiveDisc> stack(const std::vector<std::pair<int32_t, int32_t>>& cyr) {
    std::vector<ActiveDisc> discs;
    for (const auto& [cy, r] : cyr)
        discs.push_back({0, cy, r, static_cast<int32_t>(discs.size())});
    return discs;
}

TEST(Bands, CutOnlyWhereNoDiscCrosses) {
    struct Case {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> discs;
        size_t perBand;
        std::vector<int64_t> top;
        std::vector<size_t> firstDisc;
    };
    const std::vector<Case> cases = {
        {"one disc", {{5, 2}}, 1, {7}, {0, 1}},
        {"apart: a band each", {{0, 1}, {10, 2}, {30, 1}}, 1, {1, 12, 31}, {0, 1, 2, 3}},
        {"apart, two to a band", {{0, 1}, {10, 2}, {30, 1}, {40, 1}}, 2, {12, 41}, {0, 2, 4}},
        {"a short last band joins the one before", {{0, 1}, {10, 2}, {30, 1}}, 2, {31}, {0, 3}},
        {"more than there are", {{0, 1}, {10, 2}}, 5, {12}, {0, 2}},
        {"ends on adjacent rows", {{0, 1}, {3, 1}}, 1, {1, 4}, {0, 1, 2}},
        {"sharing a row", {{0, 1}, {2, 1}}, 1, {3}, {0, 2}},
        {"a later centre reaching down", {{0, 1}, {5, 10}, {40, 1}}, 1, {15, 41}, {0, 2, 3}},
        {"an earlier one reaching up", {{0, 50}, {10, 1}, {60, 1}}, 1, {50, 61}, {0, 2, 3}},
        {"overlapping", {{0, 5}, {3, 5}, {20, 1}}, 1, {8, 21}, {0, 2, 3}},
        {"one centre twice", {{0, 1}, {0, 1}, {9, 1}}, 1, {1, 10}, {0, 2, 3}},
        {"the ends of int32",
         {{std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()},
          {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()}},
         1,
         {int64_t{std::numeric_limits<int32_t>::min()} + std::numeric_limits<int32_t>::max(),
          int64_t{std::numeric_limits<int32_t>::max()} * 2},
         {0, 1, 2}},
    };
    for (const Case& c : cases) {
        const dc::Bands bands = dc::makeBands(stack(c.discs), c.perBand);
        EXPECT_EQ(bands.top, c.top) << c.what;
        EXPECT_EQ(bands.firstDisc, c.firstDisc) << c.what;
        int64_t low = std::numeric_limits<int64_t>::max();
        for (const auto& [cy, r] : c.discs)
            low = std::min(low, int64_t{cy} - r);
        EXPECT_EQ(bands.low, low) << c.what;
    }
}

// The band of y by the definition: the first whose top is not below y, or none.
size_t bandByScan(const dc::Bands& bands, int64_t y) {
    if (y < bands.low) return dc::bandCount(bands);
    size_t b = 0;
    while (b < dc::bandCount(bands) && y > bands.top[b])
        ++b;
    return b;
}

// Random disc sets in centre order, overlapping or not: each band ends at the first place
// after perBand discs where every disc so far ends below every disc to come (a shorter last
// band joins the one before), and bandOf agrees with the tops at and around every top,
// beyond the ends and at random rows.
TEST(Bands, MatchBruteForceOnRandomDiscs) {
    for (uint64_t seed = 1; seed <= 400; ++seed) {
        std::mt19937_64 rng(seed);
        const int64_t span = int64_t{1} << (rng() % 31);
        const auto m = static_cast<size_t>(1 + rng() % 300);
        std::vector<ActiveDisc> discs(m);
        for (size_t i = 0; i < m; ++i)
            discs[i] = {0,
                        static_cast<int32_t>(static_cast<int64_t>(rng() % (2 * span + 1)) - span),
                        static_cast<int32_t>(rng() % (span / 16 + 2)), static_cast<int32_t>(i)};
        std::sort(discs.begin(), discs.end(),
                  [](const ActiveDisc& a, const ActiveDisc& b) { return a.cy < b.cy; });
        const size_t perBand = 1 + rng() % 20;
        const dc::Bands bands = dc::makeBands(discs, perBand);
        const std::string where = "seed " + std::to_string(seed);

        std::vector<size_t> firstDisc{0};
        std::vector<int64_t> top;
        for (size_t k = 0; k < m; ++k) {
            int64_t highest = std::numeric_limits<int64_t>::min();
            for (size_t i = firstDisc.back(); i <= k; ++i)
                highest = std::max(highest, int64_t{discs[i].cy} + discs[i].r);
            bool cut = k + 1 == m;
            if (!cut && k + 1 - firstDisc.back() >= perBand) {
                cut = true;
                for (size_t i = k + 1; i < m; ++i)
                    cut &= highest < int64_t{discs[i].cy} - discs[i].r;
            }
            if (cut) {
                top.push_back(highest);
                firstDisc.push_back(k + 1);
            }
        }
        if (top.size() > 1 && m - firstDisc[firstDisc.size() - 2] < perBand) {
            top.erase(top.end() - 2);
            firstDisc.erase(firstDisc.end() - 2);
        }
        ASSERT_EQ(bands.firstDisc, firstDisc) << where;
        ASSERT_EQ(bands.top, top) << where;

        std::vector<int64_t> rows{bands.low - 1, bands.low};
        for (const int64_t t : bands.top)
            for (int64_t d = -1; d <= 1; ++d)
                rows.push_back(t + d);
        for (int i = 0; i < 200; ++i)
            rows.push_back(static_cast<int64_t>(rng() % (4 * span + 1)) - 2 * span);
        for (const int64_t y : rows) {
            if (y < std::numeric_limits<int32_t>::min() || y > std::numeric_limits<int32_t>::max())
                continue;
            ASSERT_EQ(dc::bandOf(bands, static_cast<int32_t>(y)), bandByScan(bands, y))
                << where << " y " << y;
        }

        // The partition (by compares with all the tops up to 32 bands, by the table past
        // them) must put each point where the scan does, in input order, and drop the rest.
        std::vector<dc::Point> points;
        for (const int64_t y : rows)
            if (y >= std::numeric_limits<int32_t>::min() &&
                y <= std::numeric_limits<int32_t>::max())
                points.push_back({static_cast<int32_t>(points.size()), static_cast<int32_t>(y)});
        points.push_back({-1, std::numeric_limits<int32_t>::min()});
        points.push_back({-2, std::numeric_limits<int32_t>::max()});
        const size_t count = dc::bandCount(bands);
        std::vector<std::vector<dc::Point>> byScan(count);
        for (const dc::Point& p : points)
            if (const size_t b = bandByScan(bands, p.y); b < count) byScan[b].push_back(p);
        const dc::BandedPoints banded = dc::partitionPoints(points, bands);
        ASSERT_EQ(banded.start.size(), count + 1) << where;
        for (size_t b = 0; b < count; ++b)
            ASSERT_EQ(std::vector<dc::Point>(banded.points.begin() + banded.start[b],
                                             banded.points.begin() + banded.start[b + 1]),
                      byScan[b])
                << where << " band " << b << " of " << count;
    }
}

// Hundreds of thin bands between two discs at the ends of int32: the table cannot give each
// cut a stretch of its own, and the bisection that then takes over must settle every row.
TEST(Bands, ManyCutsInOneStretchOfTheTable) {
    std::vector<std::pair<int32_t, int32_t>> cyr{{std::numeric_limits<int32_t>::min() + 1, 1}};
    for (int32_t k = 0; k < 300; ++k)
        cyr.push_back({3 * k, 1});
    cyr.push_back({std::numeric_limits<int32_t>::max() - 1, 1});
    const dc::Bands bands = dc::makeBands(stack(cyr), 1);
    ASSERT_EQ(dc::bandCount(bands), cyr.size());
    EXPECT_GT(bands.steps, dc::kMostSteps);
    for (int32_t y = -5; y <= 905; ++y)
        ASSERT_EQ(dc::bandOf(bands, y), bandByScan(bands, y)) << "y " << y;
}

// Stacks of 1 to 300 bands, each a disc of its own, around the counts where the partition
// changes how it finds a point's band (8, 32, 256): every row near every top, below the
// lowest disc and above the highest must go where the scan of the tops puts it.
TEST(Bands, PartitionAcrossManyBands) {
    // Past 65,534 bands the partition keeps each point's band in 32 bits instead of 16.
    for (const size_t count :
         {size_t{1}, size_t{8}, size_t{9}, size_t{31}, size_t{32}, size_t{33}, size_t{100},
          size_t{255}, size_t{256}, size_t{257}, size_t{300}, size_t{65534}, size_t{65536}}) {
        std::vector<std::pair<int32_t, int32_t>> cyr;
        for (size_t b = 0; b < count; ++b)
            cyr.push_back({static_cast<int32_t>(10 * b), static_cast<int32_t>(1 + b % 3)});
        const dc::Bands bands = dc::makeBands(stack(cyr), 1);
        ASSERT_EQ(dc::bandCount(bands), count);
        std::vector<dc::Point> points;
        for (int32_t y = -6; y <= static_cast<int32_t>(10 * count) + 6; ++y)
            points.push_back({static_cast<int32_t>(points.size()), y});
        points.push_back({-1, std::numeric_limits<int32_t>::min()});
        points.push_back({-2, std::numeric_limits<int32_t>::max()});
        std::vector<std::vector<dc::Point>> byScan(count);
        for (const dc::Point& p : points) {
            // The scan itself, for the many bands: the first top not below y, by bisection.
            const size_t b =
                count < 1000 ? bandByScan(bands, p.y)
                : p.y < bands.low
                    ? count
                    : static_cast<size_t>(
                          std::lower_bound(bands.top.begin(), bands.top.end(), int64_t{p.y}) -
                          bands.top.begin());
            if (b < count) byScan[b].push_back(p);
        }
        const dc::BandedPoints banded = dc::partitionPoints(points, bands);
        ASSERT_EQ(banded.start.size(), count + 1) << count << " bands";
        for (size_t b = 0; b < count; ++b)
            ASSERT_EQ(std::vector<dc::Point>(banded.points.begin() + banded.start[b],
                                             banded.points.begin() + banded.start[b + 1]),
                      byScan[b])
                << "band " << b << " of " << count;
    }
}

TEST(Bands, PartitionKeepsOrderWithinABandAndDropsPointsInNone) {
    const dc::Bands bands = dc::makeBands(stack({{0, 2}, {10, 2}, {20, 2}}), 1);
    ASSERT_EQ(dc::bandCount(bands), 3u);
    const std::vector<dc::Point> points = {{5, 21}, {1, 0},  {2, -3}, {3, 9},  {4, 22},
                                           {6, 2},  {7, 23}, {8, 14}, {9, -2}, {10, 11}};
    const dc::BandedPoints banded = dc::partitionPoints(points, bands);
    // y = 14 lies between the discs of bands 1 and 2 and goes with band 2, whose top is above
    // it; -3 and 23 lie beyond every disc.
    EXPECT_EQ(banded.start, (std::vector<size_t>{0, 3, 5, 8}));
    EXPECT_EQ(std::vector<dc::Point>(banded.points.begin(), banded.points.end()),
              (std::vector<dc::Point>{
                  {1, 0}, {6, 2}, {9, -2}, {3, 9}, {10, 11}, {5, 21}, {4, 22}, {8, 14}}));
}

// The partition takes the points in a few interleaved parts: for every count of points up to a
// few past the parts (the last part taking what is left over, or all of them), each band's
// points must still come in input order, runs of one band among them.
TEST(Bands, PartitionKeepsOrderForEveryFewPoints) {
    const dc::Bands bands = dc::makeBands(stack({{0, 2}, {10, 2}, {20, 2}}), 1);
    ASSERT_EQ(dc::bandCount(bands), 3u);
    std::mt19937 rng(17);
    for (size_t n = 0; n <= 19; ++n) {
        std::vector<dc::Point> points;
        for (size_t i = 0; i < n; ++i)  // runs of one row, as points sorted by x give
            points.push_back({static_cast<int32_t>(i),
                              static_cast<int32_t>(rng() % 3 == 0 ? rng() % 30 - 4 : 3 * (i / 4))});
        std::vector<std::vector<dc::Point>> byScan(3);
        for (const dc::Point& p : points)
            if (const size_t b = bandByScan(bands, p.y); b < 3) byScan[b].push_back(p);
        const dc::BandedPoints banded = dc::partitionPoints(points, bands);
        ASSERT_EQ(banded.start.size(), 4u) << n << " points";
        for (size_t b = 0; b < 3; ++b)
            ASSERT_EQ(std::vector<dc::Point>(banded.points.begin() + banded.start[b],
                                             banded.points.begin() + banded.start[b + 1]),
                      byScan[b])
                << "band " << b << ", " << n << " points";
    }
}

}  // namespace

// Bridged bands on random disc sets in centre order, overlapping or not, up to the 32-bit
// ends: cuts at strictly rising cy with at least perBand discs of its own in each band (the
// first position of the next is where its centres begin), band b holding exactly the discs
// whose y range meets (top[b - 1], top[b]] (band 0: from the lowest bottom), in position
// order; none where the copies would pass the limit (exactly at it, the bands), or where there
// would be one band.
TEST(Bands, BridgedBandsHoldEveryDiscTheyMeet) {
    for (uint64_t seed = 1; seed <= 400; ++seed) {
        std::mt19937_64 rng(seed);
        const int64_t span = int64_t{1} << (rng() % 32);
        const auto m = static_cast<size_t>(1 + rng() % 256);  // at most 256 bands of perBand
        std::vector<ActiveDisc> discs(m);
        for (size_t i = 0; i < m; ++i) {
            const int64_t cy = std::clamp<int64_t>(
                static_cast<int64_t>(rng() % (2 * span + 1)) - span,
                std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
            const auto r = static_cast<int32_t>(
                std::min<uint64_t>(rng() % (uint64_t(span) / (1 + rng() % 64) + 2),
                                   std::numeric_limits<int32_t>::max()));
            discs[i] = {0, static_cast<int32_t>(cy), r, static_cast<int32_t>(i)};
        }
        std::sort(discs.begin(), discs.end(),
                  [](const ActiveDisc& a, const ActiveDisc& b) { return a.cy < b.cy; });
        const size_t perBand = 1 + rng() % 20;
        const std::string where = "seed " + std::to_string(seed);
        const dc::Bands bands =
            dc::makeBridgedBands(discs, perBand, std::numeric_limits<size_t>::max());
        if (bands.top.empty()) {
            // Declined only where there is no cut: every disc within perBand of the end, or
            // all ties.
            bool cut = false;
            for (size_t k = perBand - 1; k + perBand < m; ++k)
                cut |= discs[k + 1].cy != discs[k].cy;
            EXPECT_FALSE(cut) << where;
            continue;
        }
        const size_t count = dc::bandCount(bands);
        ASSERT_GE(count, 2u) << where;
        ASSERT_EQ(bands.memberStart.size(), count + 1) << where;
        int64_t low = std::numeric_limits<int64_t>::max();
        for (const ActiveDisc& d : discs)
            low = std::min(low, int64_t{d.cy} - d.r);
        EXPECT_EQ(bands.low, low) << where;
        size_t copies = 0;
        for (size_t b = 0; b < count; ++b) {
            if (b + 1 < count) {
                const size_t k = bands.firstDisc[b + 1];
                EXPECT_GE(k - bands.firstDisc[b], perBand) << where;
                EXPECT_EQ(bands.top[b], discs[k - 1].cy) << where;
                EXPECT_LT(discs[k - 1].cy, discs[k].cy) << where;
            }
            const int64_t from = b == 0 ? std::numeric_limits<int64_t>::min() : bands.top[b - 1];
            std::vector<uint32_t> expected;
            for (size_t i = 0; i < m; ++i) {
                const int64_t bottom = std::max<int64_t>(int64_t{discs[i].cy} - discs[i].r,
                                                         std::numeric_limits<int32_t>::min());
                const int64_t top = std::min<int64_t>(int64_t{discs[i].cy} + discs[i].r,
                                                      std::numeric_limits<int32_t>::max());
                if (top > from && bottom <= bands.top[b]) expected.push_back(uint32_t(i));
            }
            const std::vector<uint32_t> got(
                bands.members.begin() + ptrdiff_t(bands.memberStart[b]),
                bands.members.begin() + ptrdiff_t(bands.memberStart[b + 1]));
            EXPECT_EQ(got, expected) << where << ", band " << b;
            copies += got.size();
        }
        copies -= m;
        // The limit: the bands at exactly their copies, none one below.
        EXPECT_FALSE(dc::makeBridgedBands(discs, perBand, copies).top.empty()) << where;
        if (copies > 0) {
            EXPECT_TRUE(dc::makeBridgedBands(discs, perBand, copies - 1).top.empty()) << where;
        }
    }
}

// coversEveryLine says so only where no horizontal line is free: on stacks small enough to be
// sampled whole, at the edge of touching (spans that share a y) and one apart; and on large
// stacks, where it samples, it never says so where makeBands would cut, and says so on a
// packed lattice in every order of its discs (a sorted file's discs taken at a constant stride
// would miss rows).
TEST(Bands, CoversEveryLineOnlyWhereNoLineIsFree) {
    const auto discsOf = [](const std::vector<std::pair<int32_t, int32_t>>& cyr) {
        std::vector<dc::Disc> discs;
        for (const auto& [cy, r] : cyr)
            discs.push_back({0, cy, r});
        return discs;
    };
    struct Case {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> discs;
        bool covers;
    };
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    const Case cases[] = {
        {"one disc", {{0, 5}}, true},
        {"two sharing y = 5", {{0, 5}, {10, 5}}, true},
        {"two a unit apart", {{0, 5}, {11, 5}}, false},
        {"a gap bridged by a third", {{0, 5}, {11, 5}, {6, 1}}, true},
        {"a gap above the others, out of order", {{30, 2}, {0, 5}, {10, 5}}, false},
        {"radius 0 on one line", {{7, 0}, {7, 0}}, true},
        {"the ends of int32, joined in the middle", {{kMin, kMax}, {0, kMax}, {kMax, kMax}}, true},
        {"the ends of int32, a unit apart", {{kMin, kMax}, {kMax, kMax}}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dc::coversEveryLine(discsOf(c.discs)), c.covers) << c.what;
    EXPECT_FALSE(dc::coversEveryLine({}));

    // A lattice of 300 rows of 300 discs of radius 1, rows 2 apart (each row touching the
    // next), in row order, in column order and shuffled; and with one row left out.
    std::vector<dc::Disc> byRow, byColumn, gap;
    for (int32_t row = 0; row < 300; ++row)
        for (int32_t col = 0; col < 300; ++col) {
            byRow.push_back({3 * col + row % 3, 2 * row, 1});
            if (row != 150) gap.push_back(byRow.back());
        }
    for (int32_t col = 0; col < 300; ++col)
        for (int32_t row = 0; row < 300; ++row)
            byColumn.push_back({3 * col + row % 3, 2 * row, 1});
    std::vector<dc::Disc> shuffled = byRow;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937_64{7});
    EXPECT_TRUE(dc::coversEveryLine(byRow));
    EXPECT_TRUE(dc::coversEveryLine(byColumn));
    EXPECT_TRUE(dc::coversEveryLine(shuffled));
    EXPECT_FALSE(dc::coversEveryLine(gap));

    // Random stacks with and without free lines: where it says so, makeBands finds no cut
    // even one disc a band.
    std::mt19937_64 rng(11);
    for (int round = 0; round < 200; ++round) {
        const size_t m = std::uniform_int_distribution<size_t>(1, 20'000)(rng);
        const int32_t spread = std::uniform_int_distribution<int32_t>(1, 200'000)(rng);
        std::vector<dc::Disc> discs;
        for (size_t i = 0; i < m; ++i)
            discs.push_back({0, std::uniform_int_distribution<int32_t>(0, spread)(rng),
                             std::uniform_int_distribution<int32_t>(0, 40)(rng)});
        if (!dc::coversEveryLine(discs)) continue;
        std::vector<ActiveDisc> sorted;
        for (size_t i = 0; i < m; ++i)
            sorted.push_back({discs[i].cx, discs[i].cy, discs[i].r, static_cast<int32_t>(i)});
        std::sort(sorted.begin(), sorted.end(),
                  [](const ActiveDisc& a, const ActiveDisc& b) { return a.cy < b.cy; });
        EXPECT_EQ(dc::bandCount(dc::makeBands(sorted, 1)), 1u) << "round " << round;
    }
}
