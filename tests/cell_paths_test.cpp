// The cell count's vector forms against its portable one: each form this processor has must
// give the portable form's verdict, pair and counts on every input, valid or not; a form it
// lacks is reported as skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "cells.hpp"
#include "generator.hpp"
#include "overlap.hpp"
#include "random_discs.hpp"
#include "strategy.hpp"
#include "sweep.hpp"

namespace {

using dc::CellCount;
using dc::CellPath;
using dc::Disc;
using dc::HitCounts;
using dc::Point;

struct Outcome {
    CellCount verdict = CellCount::Declined;
    dc::DiscPair met;
    HitCounts hits;
};

// The count with every threshold but the one under test out of the way, so that small inputs
// reach the count and its overlap check.
// With widenedCrowding 0, cells widened beyond 2R always give way to the listed columns and
// rows of cells 2R wide, where those take the discs.
Outcome run(const std::vector<Point>& points, const std::vector<Disc>& discs, CellPath path,
            uint64_t widenedCrowding = dc::kCellsWidenedCrowding) {
    dc::CellTuning tuning;
    tuning.path = path;
    tuning.widenedCrowding = widenedCrowding;
    tuning.leastCrossing = 0;
    tuning.cellCapacity = std::numeric_limits<uint32_t>::max();
    tuning.meanCrowding = std::numeric_limits<uint32_t>::max();
    tuning.cellsPerDisc = 64;
    Outcome out;
    out.verdict = dc::countByCells(points, discs, out.hits, &out.met, tuning);
    if (out.verdict != CellCount::Counted) out.hits.clear();
    return out;
}

void expectSame(const Outcome& got, const Outcome& want, const std::string& what) {
    ASSERT_EQ(got.verdict, want.verdict) << what;
    if (want.verdict == CellCount::Met) {
        EXPECT_EQ(got.met, want.met) << what;
    }
    EXPECT_EQ(got.hits, want.hits) << what;
}

// Points around each disc: its centre, its four extremes and one past each, and random ones
// in its bounding square, so that a run holds points on both sides of every test.
std::vector<Point> pointsAround(const std::vector<Disc>& discs, std::mt19937_64& rng) {
    std::vector<Point> points;
    const auto clamp32 = [](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                        std::numeric_limits<int32_t>::max()));
    };
    for (const Disc& d : discs) {
        for (const int64_t k : {int64_t{0}, int64_t{d.r}, int64_t{d.r} + 1}) {
            points.push_back({clamp32(int64_t{d.cx} + k), d.cy});
            points.push_back({clamp32(int64_t{d.cx} - k), d.cy});
            points.push_back({d.cx, clamp32(int64_t{d.cy} + k)});
            points.push_back({d.cx, clamp32(int64_t{d.cy} - k)});
        }
        for (int i = 0; i < 6; ++i) {
            const int64_t span = 2 * int64_t{d.r} + 1;
            const auto at = [&](int32_t c) {
                return clamp32(int64_t{c} - d.r + static_cast<int64_t>(rng() % uint64_t(span)));
            };
            points.push_back({at(d.cx), at(d.cy)});
        }
    }
    std::shuffle(points.begin(), points.end(), rng);
    return points;
}

class CellPaths : public ::testing::TestWithParam<CellPath> {
  protected:
    void SetUp() override {
        if (!dc::cellPathRuns(GetParam()))
            GTEST_SKIP() << "this processor lacks the vector instructions of this form";
    }
};

// Random small inputs of every kind random_discs.hpp makes: touching, repeated, nested and
// chained discs, values at the ends of the 32-bit range; two in three of them with discs that
// meet, which the overlap check's forms must find alike.
TEST_P(CellPaths, MatchThePortableFormOnRandomInputs) {
    std::mt19937_64 rng(20261231);
    int met = 0, counted = 0;
    for (int round = 0; round < 3000; ++round) {
        const std::vector<Disc> discs = dctest::randomDiscs<Disc>(
            rng, round, false, [](const Disc& a, const Disc& b) { return dc::discsMeet(a, b); });
        const std::vector<Point> points = pointsAround(discs, rng);
        for (const uint64_t widened : {uint64_t{0}, dc::kCellsWidenedCrowding}) {
            const Outcome want = run(points, discs, CellPath::Portable, widened);
            met += want.verdict == CellCount::Met;
            counted += want.verdict == CellCount::Counted;
            expectSame(
                run(points, discs, GetParam(), widened), want,
                "round " + std::to_string(round) + ", widened crowding " + std::to_string(widened));
            if (HasFatalFailure()) return;
        }
    }
    // Both outcomes occur often, so both kernels' paths were compared.
    EXPECT_GT(met, 500);
    EXPECT_GT(counted, 500);
}

// The form by id that countAll uses for a band, whose pass over the discs' extent and radii
// has a vector form of its own: on random small inputs (up to 39 discs, so every remainder
// past its steps of four, and values at the ends of the 32-bit range), with the crossing
// that decides between counting and declining (measured first, as countAll's plan does) both
// out of the way and at its default, each form must give the portable form's verdict, pair
// and counts.
TEST_P(CellPaths, BandsMatchThePortableFormOnRandomInputs) {
    std::mt19937_64 rng(20270101);
    int declined = 0, counted = 0;
    for (int round = 0; round < 3000; ++round) {
        const std::vector<Disc> discs = dctest::randomDiscs<Disc>(
            rng, round, false, [](const Disc& a, const Disc& b) { return dc::discsMeet(a, b); });
        const std::vector<Point> points = pointsAround(discs, rng);
        std::vector<dc::ActiveDisc> band;
        for (size_t i = 0; i < discs.size(); ++i)
            band.push_back({discs[i].cx, discs[i].cy, discs[i].r, static_cast<int32_t>(i)});
        std::shuffle(band.begin(), band.end(), rng);
        for (const uint64_t least : {uint64_t{0}, dc::kCellsLeastCrossing}) {
            const auto runBand = [&](CellPath path) {
                dc::CellTuning tuning;
                tuning.path = path;
                tuning.leastCrossing = least;
                std::vector<dc::ActiveDisc> copy = band;  // released where it counts
                Outcome out;
                // The crossing is the planner's to measure (crowdsLines), as countAll does.
                out.verdict =
                    dc::crowdsLines(copy, least)
                        ? dc::countByCells(points, copy, out.hits, discs.size(), tuning, &out.met)
                        : CellCount::Declined;
                if (out.verdict != CellCount::Counted) out.hits.clear();
                return out;
            };
            const Outcome want = runBand(CellPath::Portable);
            declined += want.verdict == CellCount::Declined;
            counted += want.verdict == CellCount::Counted;
            expectSame(
                runBand(GetParam()), want,
                "round " + std::to_string(round) + ", least crossing " + std::to_string(least));
            if (HasFatalFailure()) return;
        }
    }
    EXPECT_GT(declined, 500);
    EXPECT_GT(counted, 500);
    // Crowds of 31 and of 33 discs across every vertical line, either side of the least
    // crossing, which the sum of the diameters over the width decides: the portable form
    // declines the first and counts the second, and so must every form.
    for (const auto& [shape, verdict] :
         {std::pair{"crowd-31", CellCount::Declined}, std::pair{"crowd-33", CellCount::Counted}}) {
        const std::optional<dc::gen::ShapeChoice> choice = dc::gen::parseShapeName(shape);
        ASSERT_TRUE(choice) << shape;
        const dc::Input input = dc::gen::generate(*choice, 3, 6'000, 3'000);
        for (const CellPath path : {CellPath::Portable, GetParam()}) {
            std::vector<dc::ActiveDisc> band;
            for (size_t i = 0; i < input.discs.size(); ++i) {
                const Disc& d = input.discs[i];
                band.push_back({d.cx, d.cy, d.r, static_cast<int32_t>(i)});
            }
            dc::CellTuning tuning;
            tuning.path = path;
            HitCounts hits;
            const CellCount got =
                dc::crowdsLines(band, tuning.leastCrossing)
                    ? dc::countByCells(input.points, band, hits, input.discs.size(), tuning)
                    : CellCount::Declined;
            EXPECT_EQ(got, verdict) << shape;
        }
    }
}

// Generated crowds, where runs hold from a few to dozens of points and discs, so that the
// vector forms' full steps and their masked last steps are both taken; with far discs, on
// the grid of listed columns and rows.
TEST_P(CellPaths, MatchThePortableFormOnGeneratedCrowds) {
    for (const char* shape : {"crowd-4", "crowd-300", "column", "stagger", "dense", "one-spot",
                              "cellspread-161", "cellspread-1000"}) {
        const std::optional<dc::gen::ShapeChoice> choice = dc::gen::parseShapeName(shape);
        ASSERT_TRUE(choice) << shape;
        const dc::Input input = dc::gen::generate(*choice, 5, 6'000, 3'000);
        const Outcome want = run(input.points, input.discs, CellPath::Portable);
        ASSERT_EQ(want.verdict, CellCount::Counted) << shape;
        expectSame(run(input.points, input.discs, GetParam()), want, shape);
    }
}

// Past a few megabytes of records the count places discs and points through blocks of cells
// instead of scattering them straight into their cells, judges the cells' crowding once the
// discs are placed, and adds the discs' counts to their counters through blocks of ids: a
// crowd of 300,000 discs and 600,000 points takes those paths, and must count as the sweep does
// (with the bitmap, which never uses the grid), in every form; so must the form by id that
// countAll uses for a band, its discs in a shuffled order.
TEST_P(CellPaths, CountLargeCrowdsThroughBlocksAsTheSweepDoes) {
    for (const char* shape : {"stagger", "dense"}) {
        const std::optional<dc::gen::ShapeChoice> choice = dc::gen::parseShapeName(shape);
        ASSERT_TRUE(choice) << shape;
        const dc::Input input = dc::gen::generate(*choice, 7, 600'000, 300'000);
        dc::Input copy = input;
        const HitCounts swept = dc::countAll(copy, dc::tuningFor(dc::Strategy::Bitmap));
        const Outcome got = run(input.points, input.discs, GetParam());
        ASSERT_EQ(got.verdict, CellCount::Counted) << shape;
        EXPECT_EQ(got.hits, swept) << shape;
        std::vector<dc::ActiveDisc> band;
        for (size_t i = 0; i < input.discs.size(); ++i) {
            const Disc& d = input.discs[i];
            band.push_back({d.cx, d.cy, d.r, static_cast<int32_t>(i)});
        }
        std::mt19937_64 rng(9);
        std::shuffle(band.begin(), band.end(), rng);
        dc::CellTuning tuning;
        tuning.path = GetParam();
        HitCounts byId;
        ASSERT_EQ(dc::countByCells(input.points, band, byId, input.discs.size(), tuning),
                  CellCount::Counted)
            << shape;
        EXPECT_EQ(byId, swept) << shape;
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, CellPaths,
                         ::testing::Values(CellPath::Best, CellPath::Avx2, CellPath::Avx512),
                         [](const ::testing::TestParamInfo<CellPath>& info) {
                             switch (info.param) {
                                 case CellPath::Best:
                                     return std::string("best");
                                 case CellPath::Avx2:
                                     return std::string("avx2");
                                 case CellPath::Avx512:
                                     return std::string("avx512");
                                 default:
                                     return std::string("portable");
                             }
                         });

}  // namespace
