// Tests of the cell count against brute force: the containment rule over every disc for the
// counts, every pair for the overlap check. Whatever the count decides, Counted must come
// with brute force's counts and no two discs meeting, and Met with a pair that meets; on
// valid inputs it must never say Met. Seeded random small inputs of equal and of mixed radii,
// with the thresholds moved down so that small inputs fall on both sides of each; touching,
// nearly touching, nested and repeated discs and radius 0; the ends of the 32-bit range;
// points in any order, and none; the portable form; generated crowds against the sweep.
#include "cells.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "../fuzz/oracle.hpp"
#include "generator.hpp"
#include "random_discs.hpp"
#include "records.hpp"
#include "strategy.hpp"
#include "sweep.hpp"

namespace {

using dc::CellCount;
using dc::CellTuning;
using dc::Disc;
using dc::DiscPair;
using dc::HitCounts;
using dc::Point;

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// ---- the oracle ---------------------------------------------------------------------------

// What brute force says about an input: whether any two discs meet, and each disc's count.
struct Truth {
    bool anyMeet = false;
    HitCounts counts;
};

Truth bruteForce(std::span<const Point> points, std::span<const Disc> discs) {
    Truth t;
    for (size_t i = 0; i < discs.size() && !t.anyMeet; ++i)
        for (size_t j = i + 1; j < discs.size() && !t.anyMeet; ++j)
            t.anyMeet = dc::discsMeet(discs[i], discs[j]);
    for (const int64_t c : dcfuzz::bruteForceCounts(points, discs))
        t.counts.push_back(static_cast<int32_t>(c));
    return t;
}

std::string describe(std::span<const Point> points, std::span<const Disc> discs,
                     const CellTuning& t) {
    return "cells per disc " + std::to_string(t.cellsPerDisc) + ", capacity " +
           std::to_string(t.cellCapacity) + ", mean crowding " + std::to_string(t.meanCrowding) +
           ", least crossing " + std::to_string(t.leastCrossing) + ", widened crowding " +
           std::to_string(t.widenedCrowding) + ", form " +
           std::to_string(static_cast<int>(t.path)) + "\n" + dcfuzz::inputText(points, discs);
}

// How often each verdict came, so that a test can show it reached both sides of a threshold.
struct Tally {
    int counted = 0, met = 0, declined = 0;
    void add(CellCount v) {
        counted += v == CellCount::Counted;
        met += v == CellCount::Met;
        declined += v == CellCount::Declined || v == CellCount::Crowded;
    }
};

// Checks the contract on one input and one tuning, and that the verdict, counts and pair are
// the same without `met` and in the whole-input form, which releases the input's lists where
// it counts and leaves them as they were otherwise: Counted only when no two discs meet, with
// one counter per disc equal to brute force's; Met only with a pair, in order and in range,
// that meets. Returns the verdict.
CellCount expectContract(std::span<const Point> points, std::span<const Disc> discs,
                         const Truth& truth, const CellTuning& tuning) {
    HitCounts hits(3, -7);  // whatever the caller's vector held before
    DiscPair met{-1, -1};
    const CellCount v = dc::countByCells(points, discs, hits, &met, tuning);
    const auto label = [&] { return describe(points, discs, tuning); };
    if (v == CellCount::Counted) {
        EXPECT_FALSE(truth.anyMeet) << "counted although two discs meet\n" << label();
        EXPECT_EQ(hits, truth.counts) << label();
    } else if (v == CellCount::Met) {
        EXPECT_TRUE(truth.anyMeet) << "said met on disjoint discs\n" << label();
        EXPECT_TRUE(met.first >= 0 && met.first < met.second &&
                    static_cast<size_t>(met.second) < discs.size())
            << met.first << "," << met.second << "\n"
            << label();
        if (met.first >= 0 && met.first < met.second &&
            static_cast<size_t>(met.second) < discs.size()) {
            EXPECT_TRUE(dc::discsMeet(discs[static_cast<size_t>(met.first)],
                                      discs[static_cast<size_t>(met.second)]))
                << "named " << met.first << "," << met.second << ", which do not meet\n"
                << label();
        }
    }
    HitCounts plain;
    EXPECT_EQ(dc::countByCells(points, discs, plain, nullptr, tuning), v) << label();
    if (v == CellCount::Counted) {
        EXPECT_EQ(plain, hits) << label();
    }
    dc::Input input{{points.begin(), points.end()}, {discs.begin(), discs.end()}};
    HitCounts whole;
    DiscPair wholeMet{-1, -1};
    EXPECT_EQ(dc::countByCells(input, whole, &wholeMet, tuning), v) << label();
    if (v == CellCount::Counted) {
        EXPECT_EQ(whole, hits) << label();
        // With no discs it returns before it needs to release anything.
        EXPECT_TRUE(discs.empty() || (input.points.empty() && input.discs.empty())) << label();
    } else {
        EXPECT_TRUE(
            std::equal(input.points.begin(), input.points.end(), points.begin(), points.end()))
            << label();
        EXPECT_TRUE(std::equal(input.discs.begin(), input.discs.end(), discs.begin(), discs.end()))
            << label();
    }
    if (v == CellCount::Met) {
        EXPECT_EQ(wholeMet, met) << label();
    }
    return v;
}

// The loosest tuning: the count declines only where the grid would pass 64 cells a disc.
CellTuning loose() {
    CellTuning t;
    t.cellCapacity = 0xFFFF'FFFFu;
    t.cellsPerDisc = 64;
    t.meanCrowding = uint64_t{1} << 40;
    t.leastCrossing = 0;
    return t;
}

// The thresholds moved down and up from the loose tuning: capacities from one disc a cell to
// any, budgets from none but the fixed floor to many cells a disc, mean crowdings from one to
// any, widened cells that give way to the listed columns and rows at any crowding or at none;
// and the defaults.
std::vector<CellTuning> tunings() {
    std::vector<CellTuning> all{CellTuning{}};
    for (const uint32_t capacity : {1u, 2u, 3u, dc::kCellCapacity, 0xFFFF'FFFFu}) {
        for (const size_t perDisc : {size_t{0}, size_t{1}, dc::kCellsPerDisc, size_t{64}}) {
            CellTuning t = loose();
            t.cellCapacity = capacity;
            t.cellsPerDisc = perDisc;
            all.push_back(t);
        }
    }
    for (const uint64_t crowding : {uint64_t{1}, uint64_t{2}, dc::kCellMeanCrowding}) {
        CellTuning t = loose();
        t.meanCrowding = crowding;
        all.push_back(t);
    }
    for (const uint64_t widened : {uint64_t{0}, uint64_t{1}, uint64_t{1} << 40}) {
        CellTuning t = loose();
        t.widenedCrowding = widened;
        all.push_back(t);
        t.cellsPerDisc = 1;
        all.push_back(t);
    }
    CellTuning listed;
    listed.widenedCrowding = 0;
    all.push_back(listed);
    return all;
}

// Every tuning on one input; the verdicts go to `tally`.
void expectContractForAll(std::span<const Point> points, std::span<const Disc> discs,
                          Tally& tally) {
    const Truth truth = bruteForce(points, discs);
    for (const CellTuning& t : tunings())
        tally.add(expectContract(points, discs, truth, t));
}

// ---- random inputs ------------------------------------------------------------------------

// Discs placed at random in a box `width` by `height` (or a square `box` wide), each kept
// only when it meets none before it (so the set is valid), radius `r` or, with `mixed`, from
// 0 to r, now and then up to 4r.
std::vector<Disc> disjointDiscs(std::mt19937_64& rng, int count, int32_t width, int32_t height,
                                int32_t r, bool mixed) {
    const auto below = [&](int64_t n) { return static_cast<int32_t>(rng() % uint64_t(n)); };
    std::vector<Disc> discs;
    for (int attempt = 0; attempt < 40 * count && static_cast<int>(discs.size()) < count;
         ++attempt) {
        int32_t radius = r;
        if (mixed) radius = below(8) == 0 ? below(4 * int64_t{r} + 1) : below(int64_t{r} + 1);
        const Disc d{below(width) - width / 2, below(height) - height / 2, radius};
        if (std::none_of(discs.begin(), discs.end(),
                         [&](const Disc& e) { return dc::discsMeet(d, e); }))
            discs.push_back(d);
    }
    return discs;
}

std::vector<Disc> disjointDiscs(std::mt19937_64& rng, int count, int32_t box, int32_t r,
                                bool mixed) {
    return disjointDiscs(rng, count, box, box, r, mixed);
}

// Points that test the discs' edges: inside, on and just past their circles (the last lattice
// point in and the first out above a random dx), at their centres and the ends of their
// axes, near them, and anywhere in the range of the coordinates, including its ends.
std::vector<Point> pointsAround(std::mt19937_64& rng, std::span<const Disc> discs, int count) {
    const auto below = [&](int64_t n) { return static_cast<int64_t>(rng() % uint64_t(n)); };
    const auto clamp32 = [](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, kMin, kMax));
    };
    std::vector<Point> points;
    for (int i = 0; i < count; ++i) {
        const int64_t kind = discs.empty() ? 4 : below(6);
        if (kind == 4) {
            const int32_t ends[] = {kMin, kMin + 1, -1, 0, 1, kMax - 1, kMax};
            points.push_back(below(2)
                                 ? Point{ends[below(7)], ends[below(7)]}
                                 : Point{static_cast<int32_t>(rng()), static_cast<int32_t>(rng())});
            continue;
        }
        const Disc& d = discs[static_cast<size_t>(below(static_cast<int64_t>(discs.size())))];
        const int64_t r = d.r;
        int64_t dx = 0, dy = 0;
        if (kind == 0) {  // a lattice point of the bounding square, often inside
            dx = below(2 * r + 1) - r;
            dy = below(2 * r + 1) - r;
        } else if (kind == 1) {  // on or next to the circle
            dx = below(r + 1);
            dy = static_cast<int64_t>(dcfuzz::isqrt(static_cast<dcfuzz::U128>(r * r - dx * dx))) +
                 below(2);
        } else if (kind == 2) {  // an axis end, or one past it
            dx = r + below(2);
        } else if (kind == 3) {  // near, within twice the radius and a few units
            dx = below(4 * r + 7) - 2 * r - 3;
            dy = below(4 * r + 7) - 2 * r - 3;
        } else {  // the centre
        }
        if (below(2)) std::swap(dx, dy);
        if (below(2)) dx = -dx;
        if (below(2)) dy = -dy;
        points.push_back({clamp32(d.cx + dx), clamp32(d.cy + dy)});
    }
    return points;
}

// Valid inputs of equal radii, packed from sparse to tight, and of mixed radii: under every
// tuning the contract holds, never Met; and every tuning but the defaults' crossing test
// reaches both Counted and Declined somewhere.
TEST(Cells, RandomValidInputsAgreeWithBruteForce) {
    std::mt19937_64 rng(7);
    Tally tally;
    for (int round = 0; round < 1500; ++round) {
        const bool mixed = round % 2 == 1;
        const int32_t r = static_cast<int32_t>(rng() % 12);
        const int32_t box = static_cast<int32_t>(4 + rng() % (2 + uint64_t(r) * 40));
        const std::vector<Disc> discs =
            disjointDiscs(rng, static_cast<int>(1 + rng() % 40), box, r, mixed);
        const std::vector<Point> points = pointsAround(rng, discs, static_cast<int>(rng() % 120));
        expectContractForAll(points, discs, tally);
        if (testing::Test::HasFailure()) return;
    }
    EXPECT_EQ(tally.met, 0);
    EXPECT_GT(tally.counted, 1000);
    EXPECT_GT(tally.declined, 1000);
}

// The kinds of random_discs.hpp: small boxes of touching and repeated discs, lattices whose
// discs touch across axes and 3-4-5 triangles, nested discs, discs at the ends of the 32-bit
// range, any position and radius, chains of discs at r1 + r2 - 1, r1 + r2 and r1 + r2 + 1;
// a third of them made valid. All three verdicts must come, each only when it may.
TEST(Cells, RandomInputsOfEveryKindKeepTheContract) {
    std::mt19937_64 rng(11);
    Tally tally;
    int overlapping = 0;
    for (int round = 0; round < 3000; ++round) {
        const std::vector<Disc> discs = dctest::randomDiscs<Disc>(rng, round, false, dc::discsMeet);
        const std::vector<Point> points = pointsAround(rng, discs, static_cast<int>(rng() % 80));
        const Truth truth = bruteForce(points, discs);
        overlapping += truth.anyMeet;
        for (const CellTuning& t : tunings())
            tally.add(expectContract(points, discs, truth, t));
        if (testing::Test::HasFailure()) return;
    }
    EXPECT_GT(overlapping, 500);
    EXPECT_GT(tally.counted, 2000);
    EXPECT_GT(tally.met, 2000);
    EXPECT_GT(tally.declined, 2000);
}

// The verdicts on one valid input as one threshold of the loose tuning rises through
// `values`: the contract at each, never Met, and never Declined once Counted. Returns 1 where
// the verdict went from Declined to Counted (both sides of the threshold reached), else 0.
template <typename Set>
int riseThrough(std::span<const Point> points, std::span<const Disc> discs, const Truth& truth,
                std::initializer_list<uint64_t> values, const char* what, Set set) {
    CellCount last = CellCount::Declined;  // or Crowded: not counted
    int switched = 0;
    for (const uint64_t value : values) {
        CellTuning t = loose();
        set(t, value);
        const CellCount v = expectContract(points, discs, truth, t);
        EXPECT_NE(v, CellCount::Met) << what << " " << value;
        if (last == CellCount::Counted) {
            EXPECT_EQ(v, CellCount::Counted) << what << " " << value;
        }
        switched |=
            value != *values.begin() && last != CellCount::Counted && v == CellCount::Counted;
        last = v;
    }
    return switched;
}

// Each threshold moved across the same valid inputs, the others out of the way: the capacity
// from one disc a cell up, the mean crowding from one up, the budget from the fixed floor
// alone up (which only long, low sets of discs reach); the points from none to many more a
// disc than a run's step takes, so that runs are short and long. At every setting the contract
// holds; raising a threshold never turns Counted into Declined; and each threshold both counts and
// declines some of the same inputs.
TEST(Cells, BothSidesOfTheCapacityTheCrowdingAndTheBudget) {
    std::mt19937_64 rng(23);
    int capacitySwitches = 0, crowdingSwitches = 0, budgetSwitches = 0;
    for (int round = 0; round < 600; ++round) {
        const int32_t r = static_cast<int32_t>(1 + rng() % 10);
        const bool mixed = round % 2 == 1;
        // A square box, or in every third round a long, low one (10^2 to 10^8 wide), where
        // cells as many as the discs make a grid far longer than wide.
        const int32_t box = static_cast<int32_t>(2 * r + 2 + rng() % (uint64_t(r) * 60));
        int32_t width = box, height = box;
        if (round % 3 == 2) {
            width = static_cast<int32_t>(std::pow(10.0, 2.0 + double(rng() % 601) / 100.0));
            height = 3 * r;
        }
        const std::vector<Disc> discs =
            disjointDiscs(rng, static_cast<int>(1 + rng() % 40), width, height, r, mixed);
        const int perDisc = static_cast<int>(rng() % 13);
        const std::vector<Point> points =
            pointsAround(rng, discs, perDisc * static_cast<int>(discs.size()));
        const Truth truth = bruteForce(points, discs);
        capacitySwitches +=
            riseThrough(points, discs, truth, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, "capacity",
                        [](CellTuning& t, uint64_t v) { t.cellCapacity = uint32_t(v); });
        crowdingSwitches +=
            riseThrough(points, discs, truth, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "mean crowding",
                        [](CellTuning& t, uint64_t v) { t.meanCrowding = v; });
        budgetSwitches +=
            riseThrough(points, discs, truth, {0, 1, 2, 3, 4, 6, 8, 16, 64}, "cells per disc",
                        [](CellTuning& t, uint64_t v) { t.cellsPerDisc = size_t(v); });
        if (testing::Test::HasFailure()) return;
    }
    EXPECT_GT(capacitySwitches, 100);
    EXPECT_GT(crowdingSwitches, 100);
    EXPECT_GT(budgetSwitches, 40);
}

// ---- crowds and far discs ----------------------------------------------------------------

// A crowd of equal discs (a lattice, touching or a little apart) and one to three far discs,
// along an axis or on a slant, from next to the crowd to the ends of the 32-bit range: the
// box of the discs grows from the crowd's to one whose grid of cells 2R wide has far more
// cells than the discs, and one whose cells widened to about one a disc crowd the crowd's
// discs together. Wherever the far discs are, the contract holds; up to 16 crowd widths away
// the count takes the input whatever the box (its columns and rows are those of the discs);
// past the budget on the box's columns and rows it may decline, and it does.
// With pairs that meet placed in the crowd, it finds them at every distance.
TEST(Cells, CrowdsWithFarDiscs) {
    struct Placement {
        const char* what;
        int64_t dx, dy;  // the far discs' direction
    };
    const Placement placements[] = {{"to the right", 1, 0},
                                    {"above", 0, 1},
                                    {"on a slant", 1, 1},
                                    {"to the lower left", -1, -1}};
    std::mt19937_64 rng(31);
    Tally far;
    int nearMet = 0;
    for (const Placement& at : placements) {
        SCOPED_TRACE(at.what);
        for (int round = 0; round < 24; ++round) {
            const int32_t r = static_cast<int32_t>(2 + rng() % 6);
            const int side = static_cast<int>(6 + rng() % 10);
            const int32_t gap = static_cast<int32_t>(rng() % 2);  // 0: touching neighbours
            const int32_t step = 2 * r + gap + 1;
            std::vector<Disc> discs;
            for (int i = 0; i < side; ++i)
                for (int j = 0; j < side; ++j)
                    discs.push_back({i * step, j * step, r});
            const bool meeting = round % 4 == 3;
            if (meeting) discs[rng() % discs.size()].r += 1 + gap;  // touches its neighbours
            const int64_t width = int64_t{side} * step;
            const size_t crowd = discs.size();
            for (int shift = 0; shift <= 26; shift += 2) {
                discs.resize(crowd);
                const int64_t distance = width << shift;
                const int farDiscs = static_cast<int>(1 + rng() % 3);
                const int64_t reach = std::min<int64_t>(distance, kMax - 1000);
                for (int f = 0; f < farDiscs; ++f) {
                    const int64_t offset = int64_t{f} * step;
                    discs.push_back({static_cast<int32_t>(at.dx * reach + offset),
                                     static_cast<int32_t>(at.dy * reach + offset), r});
                }
                const std::vector<Point> points = pointsAround(rng, discs, 8 * side * side);
                const Truth truth = bruteForce(points, discs);
                ASSERT_EQ(truth.anyMeet, meeting);
                CellTuning t;  // the defaults, but for the crowd's small crossing
                t.leastCrossing = 0;
                const CellCount v = expectContract(points, discs, truth, t);
                if (shift <= 4) {
                    EXPECT_EQ(v, meeting ? CellCount::Met : CellCount::Counted)
                        << "far discs " << distance << " away\n"
                        << describe(points, discs, t);
                    nearMet += v == CellCount::Met;
                } else {
                    far.add(v);
                }
                if (testing::Test::HasFailure()) return;
            }
        }
    }
    EXPECT_GT(nearMet, 10);
    EXPECT_GT(far.declined, 50);
}

// Generated crowds of 300 equal discs a column and three far discs, the far discs placed
// so that the grid of the box's cells 2R wide has K / 10 cells a disc, on both sides of where
// the box's widened cells hold more than the mean crowding allows (K near 160) and up to
// K = 10,000 (3 columns of cells a disc): counted under the defaults, as the sweep counts
// them; the discs numerous enough that the count judges their crossing on a sample.
TEST(Cells, GeneratedCrowdsWithFarDiscsAreCounted) {
    for (const int k : {41, 80, 155, 161, 400, 1000, 10'000}) {
        const std::string name = "cellspread-" + std::to_string(k);
        SCOPED_TRACE(name);
        const auto choice = dc::gen::parseShapeName(name);
        ASSERT_TRUE(choice.has_value());
        for (const uint64_t seed : {1u, 2u, 3u}) {
            const dc::Input in = dc::gen::generate(*choice, seed, 40'000, 20'000);
            dc::Input copy = in;
            const HitCounts expected = dc::countAll(copy, dc::tuningFor(dc::Strategy::Bitmap));
            HitCounts hits;
            ASSERT_EQ(dc::countByCells(in.points, in.discs, hits), CellCount::Counted);
            EXPECT_EQ(hits, expected);
        }
    }
}

// ---- overlapping inputs -------------------------------------------------------------------

// One pair at a set distance placed among disjoint discs of the same size, in every direction
// (so that the pair lies within one cell, or across neighbouring columns, rows and diagonals
// of cells): where the pair meets, the loosest grid must say Met or decline; where it does
// not, it must never say Met. Met has to come in most of the cases that meet.
TEST(Cells, PairsAtTheEdgeOfMeetingAmongDisjointDiscs) {
    struct Case {
        const char* what;
        Disc a, b;  // b's centre relative to a's
    };
    const Case cases[] = {
        {"touching along x", {0, 0, 5}, {10, 0, 5}},
        {"one apart along x", {0, 0, 5}, {11, 0, 5}},
        {"touching along y", {0, 0, 5}, {0, 10, 5}},
        {"touching on a 3-4-5 diagonal", {0, 0, 2}, {3, 4, 3}},
        {"squared distance (r1 + r2)^2 + 1", {0, 0, 2}, {1, 5, 3}},  // 26 against 25
        {"squared distance (r1 + r2)^2 - 1", {0, 0, 4}, {8, 4, 5}},  // 80 against 81
        {"nested", {0, 0, 9}, {2, 1, 3}},
        {"nested, same centre", {0, 0, 9}, {0, 0, 1}},
        {"repeated", {0, 0, 4}, {0, 0, 4}},
        {"radius 0 on a circle", {0, 0, 5}, {3, 4, 0}},
        {"radius 0 one past a circle", {0, 0, 5}, {5, 1, 0}},
        {"two radius-0 discs at one point", {0, 0, 0}, {0, 0, 0}},
        {"two radius-0 discs one apart", {0, 0, 0}, {1, 0, 0}},
        {"touching across a diagonal", {0, 0, 5}, {6, 8, 5}},
        {"one past touching across a diagonal", {0, 0, 5}, {6, 9, 5}},
    };
    std::mt19937_64 rng(5);
    Tally meeting, apart;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int round = 0; round < 200; ++round) {
            const int32_t r = std::max(c.a.r, c.b.r);
            std::vector<Disc> discs =
                disjointDiscs(rng, static_cast<int>(rng() % 30), 20 * (r + 1), r, false);
            // The pair, turned by one of the eight symmetries, somewhere in the box.
            int32_t dx = c.b.cx, dy = c.b.cy;
            if (round & 1) std::swap(dx, dy);
            if (round & 2) dx = -dx;
            if (round & 4) dy = -dy;
            const int32_t x = static_cast<int32_t>(rng() % uint64_t(20 * (r + 1))) - 10 * (r + 1);
            const int32_t y = static_cast<int32_t>(rng() % uint64_t(20 * (r + 1))) - 10 * (r + 1);
            const Disc a{x, y, c.a.r}, b{x + dx, y + dy, c.b.r};
            std::erase_if(
                discs, [&](const Disc& d) { return dc::discsMeet(d, a) || dc::discsMeet(d, b); });
            const size_t at = static_cast<size_t>(rng() % (discs.size() + 1));
            discs.insert(discs.begin() + static_cast<ptrdiff_t>(at), a);
            discs.insert(discs.begin() + static_cast<ptrdiff_t>(rng() % (discs.size() + 1)), b);
            const std::vector<Point> points = pointsAround(rng, discs, 30);
            const Truth truth = bruteForce(points, discs);
            ASSERT_EQ(truth.anyMeet, dc::discsMeet(a, b));
            (truth.anyMeet ? meeting : apart).add(expectContract(points, discs, truth, loose()));
            for (const CellTuning& t : tunings())
                expectContract(points, discs, truth, t);
            if (testing::Test::HasFailure()) return;
        }
    }
    EXPECT_EQ(meeting.counted, 0);
    EXPECT_GT(meeting.met, meeting.declined * 4);
    EXPECT_EQ(apart.met, 0);
    EXPECT_GT(apart.counted, apart.declined * 4);
}

// ---- the ends of the 32-bit range -----------------------------------------------------------

TEST(Cells, CoordinatesAndRadiiAtTheEndsOfInt32) {
    struct Case {
        const char* what;
        std::vector<Disc> discs;
    };
    const Case cases[] = {
        {"a disc of the largest radius at the origin", {{0, 0, kMax}}},
        {"the largest radius at a corner", {{kMin, kMin, kMax}}},
        {"two of the largest radius, clear by one", {{kMin, 0, kMax}, {kMax, 0, kMax}}},
        {"two of the largest radius, touching", {{kMin, 0, kMax}, {kMax - 1, 0, kMax}}},
        {"two of the largest radius, apart on a slant", {{kMin, kMin, kMax}, {kMax, kMax, kMax}}},
        {"radius 0 at the four corners",
         {{kMin, kMin, 0}, {kMin, kMax, 0}, {kMax, kMin, 0}, {kMax, kMax, 0}}},
        {"radius 0 at two corners and a large disc between",
         {{kMin, kMin, 0}, {kMax, kMax, 0}, {0, 0, 1'000'000'000}}},
        {"a large disc reaching a radius-0 corner",
         {{kMax, kMax, 0}, {kMax - 1'000'000'000, kMax, 1'000'000'000}}},
        {"small discs at opposite ends", {{kMin, 0, 3}, {kMax, 0, 3}, {kMin + 7, 0, 3}}},
        {"a column at the right end",
         {{kMax, kMin, 2}, {kMax, kMin + 5, 2}, {kMax, kMin + 10, 2}, {kMax - 5, kMin + 2, 2}}},
        {"radius 2^26 and its rounding margin", {{0, 0, 1 << 26}, {(1 << 27) + 1, 0, 1 << 26}}},
        {"the largest radius and a small disc far inside", {{0, 0, kMax}, {5, 5, 1}}},
    };
    std::mt19937_64 rng(3);
    Tally tally;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int round = 0; round < 20; ++round) {
            std::vector<Point> points = pointsAround(rng, c.discs, 200);
            // Points far outside the grid, and at the field's ends.
            points.push_back({kMin, kMin});
            points.push_back({kMax, kMin});
            points.push_back({kMin, kMax});
            points.push_back({kMax, kMax});
            points.push_back({0, 0});
            const Truth truth = bruteForce(points, c.discs);
            for (const CellTuning& t : tunings())
                tally.add(expectContract(points, c.discs, truth, t));
        }
    }
    EXPECT_GT(tally.counted, 100);
    EXPECT_GT(tally.met, 100);
}

// ---- the points' order, and none ------------------------------------------------------------

TEST(Cells, PointsInAnyOrderAndNoPoints) {
    std::mt19937_64 rng(13);
    int counted = 0;
    for (int round = 0; round < 400; ++round) {
        const std::vector<Disc> discs =
            disjointDiscs(rng, static_cast<int>(1 + rng() % 30), 200, 9, round % 2 == 1);
        std::vector<Point> points = pointsAround(rng, discs, 150);
        // Repeated points too.
        for (int i = 0; i < 20; ++i)
            points.push_back(points[rng() % points.size()]);
        const CellTuning t = loose();
        HitCounts first;
        const CellCount v = dc::countByCells(points, discs, first, nullptr, t);
        for (int order = 0; order < 3; ++order) {
            if (order == 0)
                std::sort(points.begin(), points.end(), [](Point a, Point b) {
                    return std::pair(a.x, a.y) < std::pair(b.x, b.y);
                });
            if (order == 1) std::reverse(points.begin(), points.end());
            if (order == 2) std::shuffle(points.begin(), points.end(), rng);
            HitCounts again;
            ASSERT_EQ(dc::countByCells(points, discs, again, nullptr, t), v);
            if (v == CellCount::Counted) {
                ASSERT_EQ(again, first);
            }
        }
        counted += v == CellCount::Counted;
        // No points: every counter zero, one per disc.
        HitCounts none(5, 9);
        const CellCount empty = dc::countByCells({}, discs, none, nullptr, t);
        EXPECT_NE(empty, CellCount::Met);
        if (empty == CellCount::Counted) {
            EXPECT_EQ(none, HitCounts(discs.size(), 0));
        }
    }
    EXPECT_GT(counted, 300);
    // No discs: nothing to count, whatever the points.
    HitCounts hits(4, 1);
    EXPECT_EQ(dc::countByCells(std::vector<Point>{{0, 0}, {kMin, kMax}}, std::vector<Disc>{}, hits),
              CellCount::Counted);
    EXPECT_TRUE(hits.empty());
    EXPECT_EQ(dc::countByCells({}, std::vector<Disc>{}, hits), CellCount::Counted);
    EXPECT_TRUE(hits.empty());
}

// A few large discs in a column, so few cells, and many points that come in long runs of one
// cell (on lines through and between the discs, sorted as a file in sweep order has them, and
// reversed and shuffled): every count of points from one to a few thousand, leftovers of any
// size past whole groups among them, must give brute force's counts. Inputs with many cells
// (thousands of discs) are among the generated ones below.
TEST(Cells, FewCellsTakingManyPointsInRuns) {
    std::mt19937_64 rng(31);
    CellTuning t;
    t.leastCrossing = 0;  // taken whatever the crossing
    int counted = 0;
    for (const int32_t k : {1, 2, 7, 40}) {
        std::vector<Disc> discs;
        for (int32_t i = 0; i < k; ++i)
            discs.push_back({0, i * 2003 * (i % 2 == 0 ? 1 : -1), 1000});
        for (const size_t n :
             {size_t{1}, size_t{2}, size_t{3}, size_t{5}, size_t{17}, size_t{1001}, size_t{4099}}) {
            std::vector<Point> points;
            for (size_t j = 0; j < n; ++j) {
                const Disc& d = discs[rng() % discs.size()];
                // Half on the disc's own centre line, the rest anywhere across its square and
                // the gap beside it.
                const auto y =
                    static_cast<int32_t>(rng() % 2 == 0 ? d.cy : d.cy - 1002 + rng() % 2005);
                points.push_back({static_cast<int32_t>(rng() % 2101) - 1050, y});
            }
            std::sort(points.begin(), points.end(),
                      [](Point a, Point b) { return std::pair(a.x, a.y) < std::pair(b.x, b.y); });
            const Truth truth = bruteForce(points, discs);
            counted += expectContract(points, discs, truth, t) == CellCount::Counted;
            std::reverse(points.begin(), points.end());
            expectContract(points, discs, truth, t);
            std::shuffle(points.begin(), points.end(), rng);
            expectContract(points, discs, truth, t);
            if (testing::Test::HasFailure()) return;
        }
    }
    EXPECT_EQ(counted, 4 * 7);
}

// ---- the portable form -------------------------------------------------------------------

// The portable form of the tests of a disc against its runs (the vector forms are held to it
// in cell_paths_test.cpp), on valid inputs with runs from none to many times a vector step's
// points long: brute force's counts wherever it counts.
TEST(Cells, PortableFormAgreesWithBruteForce) {
    std::mt19937_64 rng(29);
    int counted = 0;
    for (int round = 0; round < 600; ++round) {
        const std::vector<Disc> discs = disjointDiscs(
            rng, static_cast<int>(1 + rng() % 40), static_cast<int32_t>(8 + rng() % 400),
            static_cast<int32_t>(1 + rng() % 12), round % 2 == 1);
        const std::vector<Point> points =
            pointsAround(rng, discs, static_cast<int>(rng() % 40 * discs.size()));
        CellTuning t = loose();
        t.path = dc::CellPath::Portable;
        counted +=
            expectContract(points, discs, bruteForce(points, discs), t) == CellCount::Counted;
        if (testing::Test::HasFailure()) return;
    }
    EXPECT_GT(counted, 500);
}

// ---- generated crowds ---------------------------------------------------------------------

// On generated valid inputs, crowds that no band can cut among them, whatever the count
// decides under the default tuning and the loose one, it never says Met and, where it counts,
// counts what the sweep counts.
TEST(Cells, GeneratedInputsAgreeWithTheSweep) {
    int counted = 0;
    for (const char* name : {"cellfill-8", "cellfill-9", "cellspread-39", "cellspread-41",
                             "cellrun-4", "cellrun-9", "crowd-300", "crowd-16", "dense", "hex",
                             "brick", "grid", "random", "extreme", "stagger", "spine"}) {
        SCOPED_TRACE(name);
        const auto choice = dc::gen::parseShapeName(name);
        ASSERT_TRUE(choice.has_value());
        const dc::Input in = dc::gen::generate(*choice, 17, 20'000, 10'000);
        dc::Input copy = in;
        const HitCounts expected = dc::countAll(copy, dc::tuningFor(dc::Strategy::Bitmap));
        for (const CellTuning& t : {CellTuning{}, loose()}) {
            HitCounts hits;
            const CellCount v = dc::countByCells(in.points, in.discs, hits, nullptr, t);
            EXPECT_NE(v, CellCount::Met);
            if (v == CellCount::Counted) {
                EXPECT_EQ(hits, expected);
            }
            counted += v == CellCount::Counted;
        }
    }
    EXPECT_GT(counted, 8);
}

}  // namespace
