// Tests of the input generator: every shape yields valid inputs of exactly the requested size,
// the same input for the same seed, and the features its name promises; the exact clearance
// check agrees with a brute force; the text format and the command line behave.
#include "generator.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "containment.hpp"
#include "reader.hpp"
#include "sweep.hpp"

namespace {

using dc::Disc;
using dc::Input;
using dc::Point;
using dc::gen::Shape;

__extension__ typedef __int128 I128;

using dc::gen::Separation;

// The clearance rule written out independently of the library: squared centre distance
// against (r1 + r2 + 1)^2 in signed 128-bit arithmetic, or above (r1 + r2)^2 for discs that
// need only be disjoint.
bool oracleSeparated(const Disc& a, const Disc& b, Separation s = Separation::Clear) {
    const I128 dx = I128{a.cx} - b.cx;
    const I128 dy = I128{a.cy} - b.cy;
    if (s == Separation::Disjoint) {
        const I128 reach = I128{a.r} + b.r;
        return dx * dx + dy * dy > reach * reach;
    }
    const I128 need = I128{a.r} + b.r + 1;
    return dx * dx + dy * dy >= need * need;
}

bool oracleAllSeparated(const std::vector<Disc>& discs, Separation s = Separation::Clear) {
    for (size_t i = 0; i < discs.size(); ++i) {
        if (discs[i].r < 0) return false;
        for (size_t j = i + 1; j < discs.size(); ++j) {
            if (!oracleSeparated(discs[i], discs[j], s)) return false;
        }
    }
    return true;
}

// A failure message naming the case, so a failing seed can be rerun.
std::string where(Shape shape, uint64_t seed, int64_t n, int64_t m) {
    return std::string(dc::gen::shapeName(shape)) + " seed " + std::to_string(seed) + " " +
           std::to_string(n) + " points " + std::to_string(m) + " discs";
}

// Everything a generated input promises, checked directly; the clearance by brute force too
// when the disc count is small.
void expectValid(const Input& in, int64_t n, int64_t m, const std::string& label,
                 Separation s = Separation::Clear) {
    SCOPED_TRACE(label);
    ASSERT_EQ(static_cast<int64_t>(in.points.size()), n);
    ASSERT_EQ(static_cast<int64_t>(in.discs.size()), m);
    constexpr int64_t kLim = dc::gen::kCoordLimit;
    for (const Point& p : in.points) {
        ASSERT_TRUE(p.x >= -kLim && p.x <= kLim && p.y >= -kLim && p.y <= kLim)
            << "point " << p.x << " " << p.y;
    }
    for (const Disc& d : in.discs) {
        ASSERT_TRUE(d.cx >= -kLim && d.cx <= kLim && d.cy >= -kLim && d.cy <= kLim)
            << "centre " << d.cx << " " << d.cy;
        ASSERT_TRUE(d.r >= 1 && d.r <= dc::gen::kRadiusLimit) << "radius " << d.r;
    }
    ASSERT_TRUE(dc::gen::discsWellSeparated(in.discs, s));
    if (m <= 400) {
        ASSERT_TRUE(oracleAllSeparated(in.discs, s));
    }
}

TEST(Generator, EveryShapeIsValidAtSmallSizesAndManySeeds) {
    const std::vector<std::pair<int64_t, int64_t>> sizes{
        {0, 0}, {0, 1}, {1, 0}, {3, 1}, {0, 2}, {40, 2}, {200, 7}, {500, 60}, {2000, 400}};
    for (Shape shape : dc::gen::allShapes()) {
        for (uint64_t seed = 1; seed <= 6; ++seed) {
            for (const auto& [n, m] : sizes) {
                expectValid(dc::gen::generate(shape, seed, n, m), n, m, where(shape, seed, n, m),
                            dc::gen::separationOf(shape));
            }
        }
    }
}

// Every shape at a tenth of the maximum size, where rejection sampling gets crowded and slots
// get narrow, and one input at the maximum size: 200,000 points and 100,000 discs.
TEST(Generator, EveryShapeIsValidAtScale) {
    for (Shape shape : dc::gen::allShapes()) {
        expectValid(dc::gen::generate(shape, 77, 20'000, 10'000), 20'000, 10'000,
                    where(shape, 77, 20'000, 10'000), dc::gen::separationOf(shape));
    }
    expectValid(dc::gen::generate(Shape::Edge, 99, 200'000, 100'000), 200'000, 100'000,
                where(Shape::Edge, 99, 200'000, 100'000));
}

#if DISC_COUNT_LONG_TESTS
TEST(Generator, EveryShapeIsValidAtMaximumAndTenTimesMaximumSize) {
    for (Shape shape : dc::gen::allShapes()) {
        expectValid(dc::gen::generate(shape, 99, 200'000, 100'000), 200'000, 100'000,
                    where(shape, 99, 200'000, 100'000), dc::gen::separationOf(shape));
        expectValid(dc::gen::generate(shape, 5, 2'000'000, 1'000'000), 2'000'000, 1'000'000,
                    where(shape, 5, 2'000'000, 1'000'000), dc::gen::separationOf(shape));
    }
}
#endif

TEST(Generator, SameSeedSameInputOtherSeedOtherInput) {
    for (Shape shape : dc::gen::allShapes()) {
        SCOPED_TRACE(std::string(dc::gen::shapeName(shape)));
        const Input a = dc::gen::generate(shape, 42, 3000, 500);
        const Input b = dc::gen::generate(shape, 42, 3000, 500);
        const Input c = dc::gen::generate(shape, 43, 3000, 500);
        EXPECT_EQ(a.points, b.points);
        EXPECT_EQ(a.discs, b.discs);
        EXPECT_NE(a.discs, c.discs);
        EXPECT_NE(a.points, c.points);
    }
}

TEST(Generator, RejectsCountsOutOfRange) {
    EXPECT_THROW(dc::gen::generate(Shape::Grid, 1, -1, 0), std::invalid_argument);
    EXPECT_THROW(dc::gen::generate(Shape::Grid, 1, 0, -1), std::invalid_argument);
    EXPECT_THROW(dc::gen::generate(Shape::Grid, 1, dc::gen::kMaxPoints + 1, 0),
                 std::invalid_argument);
    EXPECT_THROW(dc::gen::generate(Shape::Grid, 1, 0, dc::gen::kMaxDiscs + 1),
                 std::invalid_argument);
}

TEST(Generator, ShapeNamesRoundTrip) {
    EXPECT_EQ(dc::gen::benchmarkShapes().size(), 6u);
    EXPECT_GE(dc::gen::allShapes().size(), 16u);
    for (Shape shape : dc::gen::allShapes()) {
        EXPECT_EQ(dc::gen::parseShape(dc::gen::shapeName(shape)), shape);
        EXPECT_FALSE(dc::gen::shapeSummary(shape).empty());
    }
    EXPECT_EQ(dc::gen::parseShape("grid"), Shape::Grid);
    EXPECT_EQ(dc::gen::parseShape("giants"), Shape::Giants);
    EXPECT_FALSE(dc::gen::parseShape("Grid").has_value());
    EXPECT_FALSE(dc::gen::parseShape("").has_value());
    EXPECT_FALSE(dc::gen::parseShape("gridx").has_value());
}

TEST(Generator, ShapeNamesParseAndPrint) {
    using dc::gen::Order;
    struct Case {
        const char* name;
        Shape shape;
        int64_t parameter;
        Order order;
    };
    const std::vector<Case> good{
        {"grid", Shape::Grid, 0, Order::Shuffled},
        {"crowd", Shape::Crowd, 256, Order::Shuffled},
        {"crowd-257", Shape::Crowd, 257, Order::Shuffled},
        {"crowd-1", Shape::Crowd, 1, Order::Shuffled},
        {"crowd-10000000", Shape::Crowd, 10'000'000, Order::Shuffled},
        {"hex-sorted", Shape::Hex, 0, Order::Sorted},
        {"rows-32-reversed", Shape::Rows, 32, Order::Reversed},
        {"stagger-tail", Shape::StaggerTail, 0, Order::Shuffled},
        {"stagger-tail-reversed", Shape::StaggerTail, 0, Order::Reversed},
        {"subbucket-sorted", Shape::SubBucket, 0, Order::Sorted},
    };
    for (const Case& c : good) {
        SCOPED_TRACE(c.name);
        const auto choice = dc::gen::parseShapeName(c.name);
        ASSERT_TRUE(choice.has_value());
        EXPECT_EQ(choice->shape, c.shape);
        EXPECT_EQ(choice->parameter, c.parameter);
        EXPECT_EQ(choice->order, c.order);
        const auto again = dc::gen::parseShapeName(dc::gen::choiceName(*choice));
        ASSERT_TRUE(again.has_value()) << dc::gen::choiceName(*choice);
        EXPECT_EQ(again->shape, choice->shape);
        EXPECT_EQ(again->parameter, choice->parameter);
        EXPECT_EQ(again->order, choice->order);
    }
    for (const char* bad : {"", "-sorted", "grid-5", "crowd-0", "crowd-", "crowd-x", "crowd-+5",
                            "crowd--5", "crowd-10000001", "crowd-5-sorted-sorted", "hex-sorted-5",
                            "stagger-tail-3", "Crowd-5", "crowd 5"}) {
        EXPECT_FALSE(dc::gen::parseShapeName(bad).has_value()) << bad;
    }
}

// ---- the clearance check ----------------------------------------------------------------

TEST(DiscsWellSeparated, BoundaryPairs) {
    struct Case {
        Disc a, b;
        bool separated;
    };
    constexpr int32_t kMax = 2'147'483'647;
    constexpr int32_t kMin = -2'147'483'647 - 1;
    const std::vector<Case> cases{
        {{0, 0, 3}, {7, 0, 3}, true},      // dx = r1 + r2 + 1
        {{0, 0, 3}, {6, 0, 3}, false},     // one short
        {{0, 0, 3}, {0, -7, 3}, true},     // vertically
        {{0, 0, 3}, {0, 6, 3}, false},     //
        {{0, 0, 2}, {3, 4, 2}, true},      // distance 5 = 2 + 2 + 1 on a diagonal
        {{0, 0, 2}, {3, 4, 3}, false},     // distance 5 < 6
        {{0, 0, 0}, {1, 0, 0}, true},      // radius 0: neighbours one apart
        {{0, 0, 0}, {0, 0, 0}, false},     // same centre
        {{5, 5, 1}, {5, 5, 7}, false},     // nested, same centre
        {{0, 0, 100}, {10, 0, 1}, false},  // one inside the other
        // 64-bit squares: 3e8-4e8-5e8 triangle, exact and one short.
        {{-100'000'000, 0, 249'999'999}, {200'000'000, 400'000'000, 250'000'000}, true},
        {{-100'000'000, 0, 250'000'000}, {200'000'000, 400'000'000, 250'000'000}, false},
        // Extremes of the 32-bit range: differences need 33 bits, squares 65.
        {{kMin, kMin, 1}, {kMax, kMax, 1}, true},
        {{kMin, 0, kMax}, {kMax, 0, kMax}, true},  // dx = 2^32 - 1 = r1 + r2 + 1
        {{kMin, 0, kMax}, {kMax - 1, 0, kMax}, false},
        {{0, 0, kMax}, {kMax, kMax, kMax}, false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("case " + std::to_string(i));
        const bool expected = oracleSeparated(c.a, c.b);
        // The table's own claim is checked against the independent rule first, then the
        // library's pair test and its sweep in both orders.
        EXPECT_EQ(expected, c.separated);
        EXPECT_EQ(dc::gen::pairSeparated(c.a, c.b), expected);
        EXPECT_EQ(dc::gen::pairSeparated(c.b, c.a), expected);
        EXPECT_EQ(dc::gen::discsWellSeparated({c.a, c.b}), expected);
        EXPECT_EQ(dc::gen::discsWellSeparated({c.b, c.a}), expected);
    }
    // The bad pair (second, third) is separated in centre order by the first disc until that
    // one leaves the sweep: only the comparison made at the removal finds it.
    const std::vector<std::vector<Disc>> hidden{
        {{20, 22, 1}, {25, 18, 4}, {26, 29, 7}},
        {{7, 20, 2}, {16, 15, 7}, {2, 5, 3}, {15, 26, 7}},
        {{19, 16, 6}, {11, 11, 2}, {20, 5, 7}, {5, 21, 7}},
        {{15, 25, 7}, {12, 16, 3}, {0, 20, 2}, {8, 19, 1}},
    };
    for (const auto& set : hidden) {
        ASSERT_FALSE(oracleAllSeparated(set));
        EXPECT_FALSE(dc::gen::discsWellSeparated(set)) << set[0].cx << " " << set[0].cy;
    }
    // Disjoint only: centre distance above r1 + r2. Between that and the clearance lie only
    // off-axis pairs, such as the sqrt 5 of a lattice of radius-1 discs; tangent pairs are
    // neither.
    struct Both {
        Disc a, b;
        bool clear, disjoint;
    };
    const std::vector<Both> both{
        {{0, 0, 3}, {7, 0, 3}, true, true},
        {{0, 0, 3}, {6, 0, 3}, false, false},  // tangent
        {{0, 0, 1}, {2, 1, 1}, false, true},   // sqrt 5
        {{0, 0, 1}, {2, 0, 1}, false, false},
        {{0, 0, 2}, {3, 4, 3}, false, false},  // distance 5 = r1 + r2
        {{0, 0, 2}, {3, 4, 2}, true, true},
        {{0, 0, 5}, {6, 1, 1}, false, true},  // 37 > 36
        {{0, 0, 5}, {7, 1, 1}, true, true},   // 50 >= 49
        {{kMin, 0, kMax}, {kMax, 0, kMax}, true, true},
        {{kMin, 0, kMax}, {kMax - 1, 0, kMax}, false, false},
        {{kMin, 0, kMax}, {kMax - 1, 1, kMax}, false, true},
    };
    for (size_t i = 0; i < both.size(); ++i) {
        const Both& c = both[i];
        SCOPED_TRACE("disjoint case " + std::to_string(i));
        EXPECT_EQ(oracleSeparated(c.a, c.b), c.clear);
        EXPECT_EQ(oracleSeparated(c.a, c.b, Separation::Disjoint), c.disjoint);
        EXPECT_EQ(dc::gen::pairSeparated(c.a, c.b), c.clear);
        EXPECT_EQ(dc::gen::pairSeparated(c.b, c.a, Separation::Disjoint), c.disjoint);
        EXPECT_EQ(dc::gen::discsWellSeparated({c.a, c.b}, Separation::Disjoint), c.disjoint);
        EXPECT_EQ(dc::gen::discsWellSeparated({c.b, c.a}, Separation::Disjoint), c.disjoint);
    }
    EXPECT_FALSE(dc::gen::discsWellSeparated({{0, 0, -1}}));
    EXPECT_TRUE(dc::gen::discsWellSeparated({}));
    EXPECT_TRUE(dc::gen::discsWellSeparated({{kMax, kMin, kMax}}));
}

// A small seeded generator for the tests' own random cases (splitmix64).
struct TestRng {
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    int32_t in(int32_t lo, int32_t hi) {
        return lo + static_cast<int32_t>(next() % static_cast<uint64_t>(hi - lo + 1));
    }
};

// Random small sets, crowded so that many pairs sit at the boundary: a disc is often placed
// exactly at clearance from an earlier one (along an axis or a 3-4-5 diagonal), or one unit
// closer. The sweep must agree with the all-pairs rule on every set.
TEST(DiscsWellSeparated, AgreesWithAllPairsOnRandomCrowdedSets) {
    int separated = 0;
    int touching = 0;
    for (uint64_t seed = 1; seed <= 3000; ++seed) {
        TestRng rng{seed};
        // Odd seeds: up to 24 discs, mostly placed at the boundary of another. Even seeds: a
        // handful of discs anywhere in a small square, where the one bad pair is often
        // hidden behind a third disc between them in centre order.
        const bool crowded = seed % 2 == 1;
        const int m = crowded ? rng.in(1, 24) : rng.in(2, 5);
        std::vector<Disc> discs;
        for (int i = 0; i < m; ++i) {
            Disc d = crowded ? Disc{rng.in(-40, 40), rng.in(-40, 40), rng.in(0, 6)}
                             : Disc{rng.in(0, 30), rng.in(0, 30), rng.in(0, 8)};
            if (crowded && !discs.empty() && rng.in(0, 2) > 0) {
                const Disc& o = discs[rng.next() % discs.size()];
                const int32_t closer = rng.in(0, 3) == 0 ? 1 : 0;
                const int32_t gap = o.r + d.r + 1;
                switch (rng.in(0, 4)) {
                    case 0:
                        d.cx = o.cx + gap - closer;
                        d.cy = o.cy;
                        break;
                    case 1:
                        d.cx = o.cx - gap + closer;
                        d.cy = o.cy;
                        break;
                    case 2:
                        d.cy = o.cy + gap - closer;
                        d.cx = o.cx;
                        break;
                    case 3:
                        d.cy = o.cy - gap + closer;
                        d.cx = o.cx;
                        break;
                    default: {
                        // r1 + r2 + 1 = 5k: centres (3k, 4k) apart, or 5k - 1 with closer.
                        const int32_t k = rng.in(1, 3);
                        const int32_t rsum = 5 * k - 1 - closer;
                        d.r = std::max(0, rsum - o.r);
                        d.cx = o.cx + 3 * k;
                        d.cy = o.cy + 4 * k;
                    }
                }
            }
            discs.push_back(d);
        }
        const bool expected = oracleAllSeparated(discs);
        separated += expected ? 1 : 0;
        ASSERT_EQ(dc::gen::discsWellSeparated(discs), expected) << "seed " << seed;
        // The pairs at clearance less one are disjoint: the looser rule on the same sets.
        ASSERT_EQ(dc::gen::discsWellSeparated(discs, Separation::Disjoint),
                  oracleAllSeparated(discs, Separation::Disjoint))
            << "seed " << seed;
        // Exactly-at-clearance pairs must be among the accepted sets, not only far-apart ones.
        if (expected) {
            for (size_t i = 0; i < discs.size(); ++i) {
                for (size_t j = i + 1; j < discs.size(); ++j) {
                    const Disc& a = discs[i];
                    const Disc& b = discs[j];
                    const I128 dx = I128{a.cx} - b.cx;
                    const I128 dy = I128{a.cy} - b.cy;
                    const I128 need = I128{a.r} + b.r + 1;
                    touching += dx * dx + dy * dy == need * need ? 1 : 0;
                }
            }
        }
    }
    // Both verdicts occur often enough for the comparison to mean something.
    EXPECT_GT(separated, 300);
    EXPECT_LT(separated, 2700);
    EXPECT_GT(touching, 100);
}

// Sets where the first conflict is between discs far apart in input order and in x, behind
// many well-separated discs: a wide disc and a small one nested at its far side, a long row
// with one pair too close at the end, a column with discs straddling others.
TEST(DiscsWellSeparated, FindsTheOneBadPairInLargeSets) {
    std::vector<Disc> row;
    for (int32_t i = 0; i < 5000; ++i)
        row.push_back({i * 21, 0, 10});
    EXPECT_TRUE(dc::gen::discsWellSeparated(row));
    row.back().cx -= 1;
    EXPECT_FALSE(dc::gen::discsWellSeparated(row));

    std::vector<Disc> column;
    for (int32_t i = 0; i < 5000; ++i)
        column.push_back({(i % 3) - 1, i * 21, 10});
    EXPECT_TRUE(dc::gen::discsWellSeparated(column));
    column.push_back({1000, 2500 * 21 + 10, 5});  // clear of the column to its right
    EXPECT_TRUE(dc::gen::discsWellSeparated(column));
    column.push_back({-1'000'000, 2500 * 21, 1'000'000});  // reaches the column's middle
    EXPECT_FALSE(dc::gen::discsWellSeparated(column));

    // A small disc deep inside a big one, with many discs between them in centre order.
    std::vector<Disc> nested{{0, 0, 1'000'000}};
    for (int32_t i = 1; i <= 2000; ++i)
        nested.push_back({2'000'000 + i * 30, i * 30 - 30'000, 5});
    EXPECT_TRUE(dc::gen::discsWellSeparated(nested));
    nested.push_back({999'000, 500, 3});
    EXPECT_FALSE(dc::gen::discsWellSeparated(nested));
}

// ---- what each shape promises -----------------------------------------------------------

int64_t sq(int64_t v) {
    return v * v;
}

// k = s2 - r*r for point p against disc d.
int64_t excess(const Disc& d, const Point& p) {
    return sq(int64_t{p.x} - d.cx) + sq(int64_t{p.y} - d.cy) - sq(d.r);
}

// The edge shape must put points just past large circles, inside the rounding margin (0 < k
// <= slack: the rule admits them) and just beyond it (k = slack + 1), and points exactly on
// circles and just inside them.
TEST(GeneratorShapes, EdgeReachesIntoAndPastTheRoundingMargin) {
    for (uint64_t seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE("edge seed " + std::to_string(seed));
        const Input in = dc::gen::generate(Shape::Edge, seed, 4000, 300);
        std::vector<Disc> large;
        for (const Disc& d : in.discs) {
            if (d.r >= (1 << 26)) large.push_back(d);
        }
        ASSERT_GE(large.size(), 5u);
        int inMargin = 0, pastMargin = 0, onCircle = 0, justInside = 0, window = 0;
        for (const Point& p : in.points) {
            for (const Disc& d : large) {
                const int64_t k = excess(d, p);
                if (k < -3 || k > 130) continue;
                ++window;
                const auto slack = static_cast<int64_t>(dc::roundingSlack(d.r));
                inMargin += (k > 0 && k <= slack) ? 1 : 0;
                pastMargin += (k == slack + 1) ? 1 : 0;
                onCircle += (k == 0) ? 1 : 0;
                justInside += (k < 0) ? 1 : 0;
                // The rule as the program applies it agrees with the margin arithmetic.
                EXPECT_EQ(dc::holds(d.cx, d.cy, d.r, p.x, p.y), k <= slack);
            }
        }
        EXPECT_GT(window, 500);
        EXPECT_GT(inMargin, 50);
        EXPECT_GT(pastMargin, 20);
        EXPECT_GT(onCircle, 20);
        EXPECT_GT(justInside, 5);
    }
}

TEST(GeneratorShapes, RowHasPairsAtExactlyTheClearance) {
    Input in = dc::gen::generate(Shape::Row, 3, 100, 2000);
    std::sort(in.discs.begin(), in.discs.end(),
              [](const Disc& a, const Disc& b) { return a.cx < b.cx; });
    int exact = 0;
    for (size_t i = 1; i < in.discs.size(); ++i) {
        const Disc& a = in.discs[i - 1];
        const Disc& b = in.discs[i];
        exact += (int64_t{b.cx} - b.r == int64_t{a.cx} + a.r + 1) ? 1 : 0;
    }
    EXPECT_GT(exact, 600);
}

TEST(GeneratorShapes, ColumnDiscsAllCrossTheMiddleLine) {
    const Input in = dc::gen::generate(Shape::Column, 4, 1000, 3000);
    for (const Disc& d : in.discs) {
        ASSERT_LE(std::abs(d.cx), d.r) << d.cx << " " << d.cy << " " << d.r;
    }
}

TEST(GeneratorShapes, GiantsHasDiscsNearTheMaximumRadiusAmongTinyOnes) {
    for (uint64_t seed = 1; seed <= 4; ++seed) {
        const Input in = dc::gen::generate(Shape::Giants, seed, 100, 1000);
        int giants = 0, tiny = 0;
        for (const Disc& d : in.discs) {
            giants += d.r >= 900'000'000 ? 1 : 0;
            tiny += d.r <= 1000 ? 1 : 0;
        }
        EXPECT_GE(giants, 1) << "seed " << seed;
        EXPECT_GE(tiny, 990) << "seed " << seed;
    }
}

// Grid points: about half inside some disc, and some exactly on a circle.
TEST(GeneratorShapes, GridPointsAreHalfInsideSomeOnCircles) {
    const Input in = dc::gen::generate(Shape::Grid, 8, 4000, 100);
    int inside = 0, onCircle = 0;
    for (const Point& p : in.points) {
        for (const Disc& d : in.discs) {
            const int64_t k = excess(d, p);
            inside += k <= 0 ? 1 : 0;
            onCircle += k == 0 ? 1 : 0;
        }
    }
    EXPECT_GT(inside, 1600);
    EXPECT_LT(inside, 2800);
    EXPECT_GT(onCircle, 40);
}

// The reason for the clearance: on generated inputs the program's sweep, which tests at most
// two discs per point, counts exactly what testing every disc with the same rule counts.
TEST(GeneratorShapes, BruteForceOverAllDiscsAgreesWithTheSweep) {
    for (Shape shape : dc::gen::allShapes()) {
        for (uint64_t seed = 1; seed <= 2; ++seed) {
            Input in = dc::gen::generate(shape, seed, 2000, 120);
            std::vector<int32_t> expected(in.discs.size(), 0);
            int64_t held = 0;
            for (const Point& p : in.points) {
                int holders = 0;
                for (size_t i = 0; i < in.discs.size(); ++i) {
                    const Disc& d = in.discs[i];
                    if (dc::holds(d.cx, d.cy, d.r, p.x, p.y)) {
                        ++expected[i];
                        ++holders;
                    }
                }
                ASSERT_LE(holders, 1) << where(shape, seed, 2000, 120);
                held += holders;
            }
            // Points inside discs are part of every shape's mix.
            EXPECT_GT(held, 100) << where(shape, seed, 2000, 120);
            EXPECT_EQ(dc::countAll(in), expected) << where(shape, seed, 2000, 120);
        }
    }
}

// ---- shapes aimed at the count's thresholds -----------------------------------------------

dc::Input generateNamed(const std::string& name, uint64_t seed, int64_t n, int64_t m) {
    const auto choice = dc::gen::parseShapeName(name);
    if (!choice) throw std::invalid_argument("no shape " + name);
    return dc::gen::generate(*choice, seed, n, m);
}

struct XRange {
    int64_t low = 0;
    int64_t high = 0;
};
XRange pointsXRange(const Input& in) {
    XRange r{INT64_MAX, INT64_MIN};
    for (const Point& p : in.points) {
        r.low = std::min<int64_t>(r.low, p.x);
        r.high = std::max<int64_t>(r.high, p.x);
    }
    return r;
}

// The crossings over the middle half of the points' x range.
dc::gen::Crossings middleCrossings(const Input& in) {
    const XRange x = pointsXRange(in);
    const int64_t quarter = (x.high - x.low) / 4;
    return dc::gen::crossingsOver(in.discs, x.low + quarter, x.high - quarter);
}

// Each cy of the discs with how many discs have it, in cy order.
std::vector<std::pair<int32_t, int64_t>> rowsByCy(const std::vector<Disc>& discs) {
    std::vector<int32_t> cys;
    for (const Disc& d : discs)
        cys.push_back(d.cy);
    std::sort(cys.begin(), cys.end());
    std::vector<std::pair<int32_t, int64_t>> rows;
    for (const int32_t cy : cys) {
        if (rows.empty() || rows.back().first != cy) rows.emplace_back(cy, 0);
        ++rows.back().second;
    }
    return rows;
}

// How many points lie in some disc, by testing every disc.
int64_t pointsInside(const Input& in) {
    int64_t inside = 0;
    for (const Point& p : in.points) {
        for (const Disc& d : in.discs) {
            if (dc::holds(d.cx, d.cy, d.r, p.x, p.y)) {
                ++inside;
                break;
            }
        }
    }
    return inside;
}

// The crowd's promise, on both sides of every threshold of the count and at the ends of the
// construction (one column: a zigzag; a partial column left over): exactly k discs cross every
// vertical line of the points' x range, no horizontal line between the discs is free, and the
// points fall both inside and outside discs.
TEST(GeneratorShapes, CrowdHasKDiscsOnEveryVerticalLineAndNoFreeHorizontalLine) {
    const std::vector<std::pair<int64_t, int64_t>> cases{
        {1, 1500},    {2, 1500},    {4, 1500},   {16, 1500},  {47, 1500},    {48, 1500},
        {49, 1500},   {128, 1500},  {129, 1500}, {255, 1500}, {256, 1500},   {257, 1500},
        {300, 1500},  {512, 1500},  {749, 1500}, {750, 1500}, {751, 1500},   {1024, 1500},
        {1500, 1500}, {4096, 1500}, {2, 3},      {5, 7},      {300, 100'000}};
    for (const auto& [k, m] : cases) {
        SCOPED_TRACE("crowd-" + std::to_string(k) + " with " + std::to_string(m) + " discs");
        const int64_t n = m >= 100'000 ? 200'000 : 3000;
        const Input in = generateNamed("crowd-" + std::to_string(k), 5, n, m);
        expectValid(in, n, m, "crowd");
        const XRange x = pointsXRange(in);
        const int64_t expected = std::min(k, m);
        const dc::gen::Crossings c = dc::gen::crossingsOver(in.discs, x.low, x.high);
        EXPECT_EQ(c.least, expected);
        EXPECT_EQ(c.most, expected);
        EXPECT_FALSE(dc::gen::hasFreeHorizontalLine(in.discs));
        if (m <= 1500) {
            const int64_t inside = pointsInside(in);
            EXPECT_GT(inside, n / 5);
            EXPECT_LT(inside, n * 4 / 5);
        }
    }
}

// The families' promises, each checked directly on a tenth of the largest input or on the
// largest where the property needs it.
TEST(GeneratorShapes, FamiliesKeepTheirPromises) {
    constexpr int64_t kN = 20'000;
    constexpr int64_t kM = 10'000;
    const auto crossings = [](const Input& in) {
        const XRange x = pointsXRange(in);
        return dc::gen::crossingsOver(in.discs, x.low, x.high);
    };
    for (const char* name : {"stagger", "stagger-tail", "one-line", "alternate", "brick", "rows-33",
                             "rows-32", "staircase", "spine", "crowd-300-sorted"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(dc::gen::hasFreeHorizontalLine(generateNamed(name, 3, kN, kM).discs));
        EXPECT_FALSE(
            dc::gen::hasFreeHorizontalLine(generateNamed(name, 4, 200'000, 100'000).discs));
    }
    {
        // Pairs of 250 to 400 (the last pair or two may take what is left, down to 125).
        const dc::gen::Crossings c = crossings(generateNamed("stagger", 3, kN, kM));
        EXPECT_GE(c.least, 125);
        EXPECT_LE(c.most, 400);
        const dc::gen::Crossings full = crossings(generateNamed("stagger", 3, 200'000, 100'000));
        EXPECT_GE(full.least, 125);
        EXPECT_LE(full.most, 400);
        EXPECT_GE(full.most, 390);
    }
    {
        // The body's columns of 96 to 128, then a column of 300 at the right end.
        const Input in = generateNamed("stagger-tail", 3, kN, kM);
        const XRange x = pointsXRange(in);
        int64_t tailLeft = INT64_MAX;
        for (const Disc& d : in.discs) {
            if (int64_t{d.cx} + d.r >= x.high - 1)
                tailLeft = std::min<int64_t>(tailLeft, d.cx - d.r);
        }
        const dc::gen::Crossings body = dc::gen::crossingsOver(in.discs, x.low, tailLeft - 1);
        const dc::gen::Crossings tail = dc::gen::crossingsOver(in.discs, tailLeft, x.high);
        EXPECT_LE(body.most, 128);
        EXPECT_GE(body.least, 48);
        EXPECT_GE(tail.least, 300);
        EXPECT_LE(tail.most, 302);
    }
    {
        const Input in = generateNamed("one-line", 3, kN, kM);
        const XRange x = pointsXRange(in);
        EXPECT_EQ(x.low, x.high);
        EXPECT_EQ(crossings(in).least, 250);
        const int64_t inside = pointsInside(generateNamed("one-line", 3, 2000, kM));
        EXPECT_GT(inside, 400);
        EXPECT_LT(inside, 1600);
    }
    {
        const dc::gen::Crossings c = crossings(generateNamed("alternate", 3, kN, kM));
        EXPECT_EQ(c.least, 64);
        EXPECT_EQ(c.most, 320);
    }
    {
        // One row of equal cy holds all but about 280 discs; ~270 discs cross the whole row,
        // and most points lie on the row's line.
        const Input in = generateNamed("subbucket", 3, 200'000, 100'000);
        int64_t longest = 0;
        int32_t rowCy = 0;
        for (const auto& [cy, count] : rowsByCy(in.discs)) {
            if (count > longest) {
                longest = count;
                rowCy = cy;
            }
        }
        EXPECT_GE(longest, 99'600);
        int64_t onRow = 0;
        for (const Point& p : in.points)
            onRow += p.y == rowCy ? 1 : 0;
        EXPECT_GT(onRow, 150'000);
        const dc::gen::Crossings c = crossings(in);
        EXPECT_GE(c.least, 270);
        EXPECT_LE(c.most, 271);
    }
    for (const char* name : {"hex", "brick", "hex-sorted", "dense"}) {
        // Radius 1 throughout, and a point on every disc's centre.
        SCOPED_TRACE(name);
        Input in = generateNamed(name, 3, kN, kM);
        std::vector<Point> centres;
        for (const Disc& d : in.discs) {
            EXPECT_EQ(d.r, 1);
            centres.push_back({d.cx, d.cy});
        }
        const auto less = [](const Point& a, const Point& b) {
            return std::pair(a.x, a.y) < std::pair(b.x, b.y);
        };
        std::sort(centres.begin(), centres.end(), less);
        std::sort(in.points.begin(), in.points.end(), less);
        EXPECT_TRUE(std::includes(in.points.begin(), in.points.end(), centres.begin(),
                                  centres.end(), less));
    }
    {
        // Every vertical line through the middle of the brick patch crosses more than 256.
        const dc::gen::Crossings c = middleCrossings(generateNamed("brick", 3, 200'000, 100'000));
        EXPECT_GT(c.least, 256);
        EXPECT_LT(c.most, 300);
    }
    {
        // As close as disjoint discs come: some pairs at sqrt 5, none closer (the validity
        // tests check that), and every vertical line through the patch's middle crossing one
        // disc of each of its ~390 rows.
        const Input in = generateNamed("dense", 3, 200'000, 100'000);
        EXPECT_FALSE(dc::gen::discsWellSeparated(in.discs));
        EXPECT_FALSE(dc::gen::hasFreeHorizontalLine(in.discs));
        const dc::gen::Crossings c = middleCrossings(in);
        EXPECT_GE(c.least, 380);
        EXPECT_LE(c.most, 400);
        EXPECT_GT(pointsInside(generateNamed("dense", 3, 4000, 2000)), 2000);
    }
    for (const int64_t len : {32, 33}) {
        // Every cy is shared by exactly len discs, but for one left-over row; at most 40 discs
        // on one vertical line.
        const std::string name = "rows-" + std::to_string(len);
        SCOPED_TRACE(name);
        const Input in = generateNamed(name, 3, kN, kM);
        int64_t other = 0;
        for (const auto& [cy, count] : rowsByCy(in.discs))
            other += count != len ? 1 : 0;
        EXPECT_LE(other, 1);
        EXPECT_LE(crossings(in).most, 40);
    }
    {
        // At most 200 discs on a line, and at the x where one column's 200 discs close the
        // next column's 200 open.
        const Input in = generateNamed("staircase", 3, kN, kM);
        EXPECT_EQ(crossings(in).most, 200);
        std::vector<int64_t> opens, closes;
        for (const Disc& d : in.discs) {
            opens.push_back(int64_t{d.cx} - d.r);
            closes.push_back(int64_t{d.cx} + d.r + 1);
        }
        std::sort(opens.begin(), opens.end());
        std::sort(closes.begin(), closes.end());
        const int64_t x = opens[200];  // the second column's
        EXPECT_EQ(std::count(opens.begin(), opens.end(), x), 200);
        EXPECT_EQ(std::count(closes.begin(), closes.end(), x), 200);
    }
    {
        // Around one disc of radius 9e8, arcs whose discs lie within a few thousand x of each
        // other although one vertical line crosses no more than about 180 of them.
        const Input in = generateNamed("arcs", 3, kN, 100'000);
        std::vector<Disc> small;
        int64_t huge = 0;
        for (const Disc& d : in.discs) {
            if (d.r >= 900'000'000) {
                ++huge;
            } else {
                small.push_back(d);
            }
        }
        EXPECT_EQ(huge, 1);
        EXPECT_LE(dc::gen::crossingsOver(small, -1'000'000'000, 1'000'000'000).most, 200);
        std::vector<int64_t> xs;
        for (const Disc& d : small)
            xs.push_back(d.cx);
        std::sort(xs.begin(), xs.end());
        size_t most = 0;  // the most centres within 4,096 of x
        for (size_t i = 0, j = 0; i < xs.size(); ++i) {
            while (xs[i] - xs[j] > 4096)
                ++j;
            most = std::max(most, i - j + 1);
        }
        EXPECT_GE(most, 12'000u);
    }
    {
        // The chain: no two of its discs on one vertical line.
        const Input in = generateNamed("spine", 3, kN, kM);
        std::vector<Disc> chain;
        for (const Disc& d : in.discs) {
            if (d.r > 100'000 && d.r < 1'000'000) chain.push_back(d);
        }
        EXPECT_EQ(chain.size(), 2000u);
        EXPECT_EQ(dc::gen::crossingsOver(chain, -1'000'000'000, 1'000'000'000).most, 1);
    }
    {
        const Input in = generateNamed("one-spot", 3, kN, kM);
        EXPECT_TRUE(std::all_of(in.points.begin(), in.points.end(),
                                [&](const Point& p) { return p == in.points[0]; }));
        EXPECT_EQ(pointsInside(generateNamed("one-spot", 3, 10, kM)), 10);
    }
    {
        Input in = generateNamed("dup-points", 3, kN, kM);
        std::sort(in.points.begin(), in.points.end(), [](const Point& a, const Point& b) {
            return std::pair(a.x, a.y) < std::pair(b.x, b.y);
        });
        const auto distinct = std::unique(in.points.begin(), in.points.end()) - in.points.begin();
        EXPECT_LE(distinct, 200);
        EXPECT_GE(distinct, 100);
    }
    {
        // Radii of 1e9 scale, and points on the field's edges.
        const Input in = generateNamed("extreme", 3, kN, kM);
        EXPECT_EQ(std::count_if(in.discs.begin(), in.discs.end(),
                                [](const Disc& d) { return d.r >= (1 << 28); }),
                  4);
        const int64_t onEdge =
            std::count_if(in.points.begin(), in.points.end(), [](const Point& p) {
                return std::abs(p.x) == 1'000'000'000 || std::abs(p.y) == 1'000'000'000;
            });
        EXPECT_GT(onEdge, kN / 10);
    }
}

// ---- shapes aimed at the cell count -------------------------------------------------------

int64_t floorDiv(int64_t a, int64_t b) {
    return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

// The grid of the cell count, written out plainly: square cells s = 2R wide (R the largest
// radius), or `wide` where that is given, from R before the least centre coordinates to R
// past the greatest, each disc in the cell of its centre.
struct CellGrid {
    int64_t side = 1, lowX = 0, lowY = 0, columns = 0, rows = 0;
    std::map<std::pair<int64_t, int64_t>, std::vector<Disc>> discs;  // per non-empty cell

    explicit CellGrid(const std::vector<Disc>& all, int64_t wide = 0) {
        int64_t largest = 0, minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
        for (const Disc& d : all) {
            largest = std::max<int64_t>(largest, d.r);
            minX = std::min<int64_t>(minX, d.cx);
            minY = std::min<int64_t>(minY, d.cy);
            maxX = std::max<int64_t>(maxX, d.cx);
            maxY = std::max<int64_t>(maxY, d.cy);
        }
        side = wide > 0 ? wide : std::max<int64_t>(2 * largest, 1);
        lowX = minX - largest;
        lowY = minY - largest;
        columns = column(maxX + largest) + 1;
        rows = row(maxY + largest) + 1;
        for (const Disc& d : all)
            discs[{column(d.cx), row(d.cy)}].push_back(d);
    }
    int64_t column(int64_t x) const { return floorDiv(x - lowX, side); }
    int64_t row(int64_t y) const { return floorDiv(y - lowY, side); }
    int64_t cells() const { return columns * rows; }
    int64_t fullest() const {
        size_t most = 0;
        for (const auto& [cell, list] : discs)
            most = std::max(most, list.size());
        return static_cast<int64_t>(most);
    }
    int64_t at(int64_t c, int64_t r) const {
        const auto it = discs.find({c, r});
        return it == discs.end() ? 0 : static_cast<int64_t>(it->second.size());
    }
    // How many points lie in some disc: a disc that holds a point has its centre within R of
    // it, so in the cells around the point's own.
    int64_t pointsInside(const std::vector<Point>& points) const {
        int64_t inside = 0;
        for (const Point& p : points) {
            bool held = false;
            for (int64_t c = column(p.x) - 1; c <= column(p.x) + 1; ++c) {
                for (int64_t r = row(p.y) - 1; r <= row(p.y) + 1; ++r) {
                    const auto it = discs.find({c, r});
                    if (it == discs.end()) continue;
                    for (const Disc& d : it->second)
                        held = held || dc::holds(d.cx, d.cy, d.r, p.x, p.y);
                }
            }
            inside += held ? 1 : 0;
        }
        return inside;
    }
};

// What every cell shape promises besides its own feature: a valid input whose every vertical
// line over the points' x range crosses more than 128 discs and whose horizontal lines all
// meet a disc.
void expectCellCrowd(const Input& in, int64_t n, int64_t m, const std::string& name,
                     int64_t least) {
    expectValid(in, n, m, name);
    const XRange x = pointsXRange(in);
    EXPECT_GE(dc::gen::crossingsOver(in.discs, x.low, x.high).least, least) << name;
    EXPECT_FALSE(dc::gen::hasFreeHorizontalLine(in.discs)) << name;
}

// sizemix-K: radius-100 discs and, one in a hundred or so, discs of radius 10 K, which for
// K = 39 and 41 lie on either side of four times the small radius; valid at every size.
TEST(GeneratorShapes, SizeMixHoldsTwoSizesOneInAHundredLarge) {
    for (const int64_t k : {39, 41}) {
        const std::string name = "sizemix-" + std::to_string(k);
        for (const auto& [n, m] :
             {std::pair<int64_t, int64_t>{0, 0}, {10, 7}, {20'000, 10'000}, {200'000, 100'000}}) {
            const Input in = generateNamed(name, 5, n, m);
            expectValid(in, n, m, name);
            if (m < 10'000) continue;
            size_t large = 0;
            for (const Disc& d : in.discs) {
                ASSERT_TRUE(d.r == 100 || d.r == 10 * k) << name << ": radius " << d.r;
                large += d.r == 10 * k;
            }
            EXPECT_GE(large * 120, in.discs.size()) << name;
            EXPECT_LE(large * 80, in.discs.size()) << name;
        }
    }
}

TEST(GeneratorShapes, CellShapesAreValidForEveryParameterAndSeed) {
    const std::vector<std::pair<int64_t, int64_t>> sizes{
        {0, 0}, {5, 1}, {40, 2}, {50, 7}, {60, 8}, {200, 60}, {2000, 400}, {3000, 1501}};
    for (const char* family : {"cellfill", "cellspread", "cellrun"}) {
        for (const int64_t k : {1, 2, 4, 5, 8, 9, 19, 21, 100, 1024}) {
            const std::string name = std::string(family) + "-" + std::to_string(k);
            for (uint64_t seed = 1; seed <= 3; ++seed) {
                for (const auto& [n, m] : sizes) {
                    expectValid(generateNamed(name, seed, n, m), n, m,
                                name + " seed " + std::to_string(seed) + " " + std::to_string(n) +
                                    " " + std::to_string(m));
                }
            }
            const Input a = generateNamed(name, 42, 3000, 500);
            const Input b = generateNamed(name, 42, 3000, 500);
            EXPECT_EQ(a.points, b.points) << name;
            EXPECT_EQ(a.discs, b.discs) << name;
        }
    }
}

// The fullest cell holds exactly K discs (for K from 4, in cells up to twice as wide too), the
// cells are fewer than two per disc, and the points fall in the small discs, around them and
// in the large ones.
TEST(GeneratorShapes, CellFillHoldsKDiscsInItsFullestCell) {
    for (const int64_t k : {1, 2, 8, 9, 33}) {
        for (const auto& [n, m] :
             std::vector<std::pair<int64_t, int64_t>>{{20'000, 10'000}, {200'000, 100'000}}) {
            if (m > 10'000 && k != 8 && k != 9) continue;
            const std::string name = "cellfill-" + std::to_string(k);
            SCOPED_TRACE(name + " with " + std::to_string(m) + " discs");
            const Input in = generateNamed(name, 3, n, m);
            expectCellCrowd(in, n, m, name, m >= 100'000 ? 129 : 50);
            const CellGrid grid(in.discs);
            EXPECT_EQ(grid.fullest(), k);
            EXPECT_LE(grid.cells(), 2 * m);
            if (k >= 4) {  // and in cells up to 4R wide, which hold up to 4 of radius R
                EXPECT_EQ(CellGrid(in.discs, 2 * grid.side - 1).fullest(), k);
            }
            const int64_t inside = grid.pointsInside(in.points);
            EXPECT_GT(inside, n * 6 / 10);
            EXPECT_LT(inside, n * 95 / 100);
        }
    }
}

// About K / 10 cells per disc (within 1%), one disc at most in a cell.
TEST(GeneratorShapes, CellSpreadHasAboutKOverTenCellsPerDisc) {
    for (const int64_t k : {15, 19, 21, 39, 41}) {
        const std::string name = "cellspread-" + std::to_string(k);
        SCOPED_TRACE(name);
        const Input in = generateNamed(name, 3, 200'000, 100'000);
        expectCellCrowd(in, 200'000, 100'000, name, 300);
        const CellGrid grid(in.discs);
        const double perDisc = static_cast<double>(grid.cells()) / 1e5;
        EXPECT_NEAR(perDisc, static_cast<double>(k) / 10, static_cast<double>(k) / 1000);
        EXPECT_EQ(grid.fullest(), 1);
    }
    // Where the crowd alone needs more cells than K / 10 per disc, the far discs stand just
    // clear of it.
    const Input in = generateNamed("cellspread-5", 3, 20'000, 10'000);
    EXPECT_LE(CellGrid(in.discs).cells(), 13'000);
}

// The runs of points a disc tests (the points of the two rows of cells that its bounding
// square meets, in each of the two columns it meets) hold exactly K points each wherever the
// points fill the four cells, which at the largest size is at more than half of the discs.
TEST(GeneratorShapes, CellRunPutsKPointsInEveryRunADiscTests) {
    for (const int64_t k : {2, 4, 5, 8, 9}) {
        const std::string name = "cellrun-" + std::to_string(k);
        SCOPED_TRACE(name);
        const int64_t n = k == 5 || k == 8 ? 200'000 : 20'000;
        const int64_t m = n / 2;
        const Input in = generateNamed(name, 3, n, m);
        expectCellCrowd(in, n, m, name, 129);
        const CellGrid grid(in.discs);
        std::map<std::pair<int64_t, int64_t>, int64_t> points;
        for (const Point& p : in.points)
            ++points[{grid.column(p.x), grid.row(p.y)}];
        const auto held = [&](int64_t c, int64_t w) {
            const auto it = points.find({c, w});
            return it == points.end() ? 0 : it->second;
        };
        int64_t filled = 0, wrong = 0;
        for (const Disc& d : in.discs) {
            const int64_t c0 = grid.column(d.cx - d.r), c1 = grid.column(d.cx + d.r);
            const int64_t w0 = grid.row(d.cy - d.r), w1 = grid.row(d.cy + d.r);
            ASSERT_EQ(c1, c0 + 1);
            ASSERT_EQ(w1, w0 + 1);
            if (held(c0, w0) == 0 || held(c0, w1) == 0 || held(c1, w0) == 0 || held(c1, w1) == 0)
                continue;
            ++filled;
            for (const int64_t c : {c0, c1})
                wrong += held(c, w0) + held(c, w1) != k ? 1 : 0;
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(filled, 0);
        if (n < 200'000) continue;  // smaller crowds have fewer cells than the points fill
        EXPECT_GT(filled, m / 2);
        const int64_t inside = grid.pointsInside(in.points);
        EXPECT_GT(inside, n / 2);
        EXPECT_LT(inside, n * 9 / 10);
    }
}

// The orders: the same records, sorted into sweep order or its reverse.
TEST(GeneratorShapes, OrdersSortTheSameRecords) {
    const Input shuffled = generateNamed("stagger", 8, 3000, 2000);
    const Input sorted = generateNamed("stagger-sorted", 8, 3000, 2000);
    const Input reversed = generateNamed("stagger-reversed", 8, 3000, 2000);
    const auto sameRecords = [](std::vector<Point> a, std::vector<Point> b) {
        const auto less = [](const Point& p, const Point& q) {
            return std::pair(p.x, p.y) < std::pair(q.x, q.y);
        };
        std::sort(a.begin(), a.end(), less);
        std::sort(b.begin(), b.end(), less);
        return a == b;
    };
    EXPECT_TRUE(sameRecords(shuffled.points, sorted.points));
    EXPECT_TRUE(sameRecords(shuffled.points, reversed.points));
    EXPECT_TRUE(std::is_permutation(shuffled.discs.begin(), shuffled.discs.end(),
                                    sorted.discs.begin(), sorted.discs.end()));
    EXPECT_NE(shuffled.points, sorted.points);
    EXPECT_TRUE(std::is_sorted(sorted.points.begin(), sorted.points.end(),
                               [](const Point& a, const Point& b) { return a.x < b.x; }));
    EXPECT_TRUE(std::is_sorted(reversed.points.begin(), reversed.points.end(),
                               [](const Point& a, const Point& b) { return a.x > b.x; }));
    EXPECT_TRUE(std::is_sorted(
        sorted.discs.begin(), sorted.discs.end(),
        [](const Disc& a, const Disc& b) { return int64_t{a.cx} - a.r < int64_t{b.cx} - b.r; }));
    EXPECT_TRUE(std::is_sorted(
        reversed.discs.begin(), reversed.discs.end(),
        [](const Disc& a, const Disc& b) { return int64_t{a.cx} + a.r > int64_t{b.cx} + b.r; }));
}

// The two checks the shape tests rest on, on hand-made cases.
TEST(GeneratorShapes, FreeLineAndCrossingChecks) {
    // [-1, 1] and [2, 4]: the line y = 1.5 is free; [-1, 1] and [1, 3] share y = 1.
    EXPECT_TRUE(dc::gen::hasFreeHorizontalLine(std::vector<Disc>{{0, 0, 1}, {10, 3, 1}}));
    EXPECT_FALSE(dc::gen::hasFreeHorizontalLine(std::vector<Disc>{{0, 0, 1}, {10, 2, 1}}));
    EXPECT_FALSE(
        dc::gen::hasFreeHorizontalLine(std::vector<Disc>{{0, 0, 1}, {10, 3, 1}, {5, 1, 1}}));
    // A tall disc spans the gap between two others, in whatever order they come.
    EXPECT_FALSE(
        dc::gen::hasFreeHorizontalLine(std::vector<Disc>{{0, 0, 1}, {0, 100, 1}, {9, 50, 60}}));
    EXPECT_FALSE(dc::gen::hasFreeHorizontalLine(std::vector<Disc>{}));
    EXPECT_FALSE(dc::gen::hasFreeHorizontalLine(std::vector<Disc>{{0, 0, 5}}));
    // Discs over x in [-1, 1], [2, 4], [3, 5]: lines -1..1 cross one, 2 one, 3..4 two, 5 one.
    const std::vector<Disc> discs{{0, 0, 1}, {3, 10, 1}, {4, 20, 1}};
    using Span = std::pair<int64_t, int64_t>;
    const auto across = [&](int64_t x0, int64_t x1) {
        const dc::gen::Crossings c = dc::gen::crossingsOver(discs, x0, x1);
        return std::pair(c.least, c.most);
    };
    EXPECT_EQ(across(-1, 1), Span(1, 1));
    EXPECT_EQ(across(-1, 2), Span(1, 1));
    EXPECT_EQ(across(-1, 3), Span(1, 2));
    EXPECT_EQ(across(3, 4), Span(2, 2));
    EXPECT_EQ(across(5, 5), Span(1, 1));
    EXPECT_EQ(across(5, 6), Span(0, 1));
    EXPECT_EQ(across(-5, -2), Span(0, 0));
}

// ---- text format and command line -------------------------------------------------------

TEST(FormatInput, WritesTheFileFormat) {
    Input in;
    EXPECT_EQ(dc::gen::formatInput(in), "0 0\n");
    in.points = {{1, -2}, {-2'147'483'647 - 1, 2'147'483'647}};
    in.discs = {{0, 0, 0}, {-5, 7, 1'000'000'000}};
    EXPECT_EQ(dc::gen::formatInput(in),
              "2 2\n1 -2\n-2147483648 2147483647\n0 0 0\n-5 7 1000000000\n");
}

TEST(FormatInput, ReadsBackAsTheSameInput) {
    for (Shape shape : dc::gen::allShapes()) {
        const Input in = dc::gen::generate(shape, 11, 700, 90);
        const std::string text = dc::gen::formatInput(in);
        dc::ByteSource source = dc::sourceFromMemory(text);
        Input back;
        dc::InputError error;
        ASSERT_TRUE(dc::readInput(source, back, error)) << error.message;
        EXPECT_EQ(back.points, in.points);
        EXPECT_EQ(back.discs, in.discs);
    }
}

#ifdef DISC_COUNT_GEN
// Runs the generator binary with `args`; returns its exit status and collects stdout.
int runGen(const std::string& args, std::string& out, bool mergeStderr = false) {
    const std::string command =
        std::string("'") + DISC_COUNT_GEN + "' " + args + (mergeStderr ? " 2>&1" : "");
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    out.clear();
    char buffer[1 << 16];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, got);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(GenCommand, WritesTheLibrarysInput) {
    std::string out;
    ASSERT_EQ(runGen("edge 17 300 40", out), 0);
    EXPECT_EQ(out, dc::gen::formatInput(dc::gen::generate(Shape::Edge, 17, 300, 40)));
    ASSERT_EQ(runGen("grid 18446744073709551615 0 0", out), 0);
    EXPECT_EQ(out, "0 0\n");
    ASSERT_EQ(runGen("crowd-257-sorted 4 300 40", out), 0);
    EXPECT_EQ(out,
              dc::gen::formatInput(dc::gen::generate(
                  dc::gen::ShapeChoice{Shape::Crowd, 257, dc::gen::Order::Sorted}, 4, 300, 40)));
    ASSERT_EQ(runGen("--list", out), 0);
    std::string names;
    for (Shape shape : dc::gen::allShapes())
        names.append(dc::gen::shapeName(shape)).push_back('\n');
    EXPECT_EQ(out, names);
    EXPECT_EQ(out.rfind("grid\ncolumn\nrow\nedge\ngiants\nrandom\n", 0), 0u);
    ASSERT_EQ(runGen("--help", out), 0);
    for (Shape shape : dc::gen::allShapes()) {
        EXPECT_NE(out.find(std::string(dc::gen::shapeSummary(shape))), std::string::npos)
            << dc::gen::shapeName(shape);
    }
}

TEST(GenCommand, RejectsBadArgumentsWithOneMessage) {
    const std::vector<std::string> bad{"",
                                       "grid 1 2",
                                       "grid 1 2 3 4",
                                       "square 1 10 10",
                                       "grid -1 10 10",
                                       "grid 18446744073709551616 10 10",
                                       "grid 1x 10 10",
                                       "grid 1 -5 10",
                                       "grid 1 10 -5",
                                       "grid 1 10 10000001",
                                       "grid 1 20000001 10",
                                       "grid 1 '' 10",
                                       "--list extra",
                                       "--help extra",
                                       "crowd-0 1 10 10",
                                       "crowd-x 1 10 10"};
    for (const auto& args : bad) {
        SCOPED_TRACE(args);
        std::string out;
        EXPECT_EQ(runGen(args, out, true), 1);
        EXPECT_EQ(out.rfind("disc-count-gen: ", 0), 0u) << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    }
}

TEST(GenCommand, ReportsAWriteError) {
    std::string out;
    // /dev/full accepts the open and fails every write with ENOSPC.
    EXPECT_EQ(runGen("grid 1 1000 10 2>&1 >/dev/full", out), 2);
    EXPECT_NE(out.find("disc-count-gen: write error"), std::string::npos) << out;
}
#endif

}  // namespace
