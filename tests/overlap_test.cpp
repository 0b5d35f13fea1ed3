// The overlap check against brute force: discsMeet against 128-bit arithmetic at the ends of
// the 32-bit range, and findOverlap, its grid filter and its sweep against an all-pairs search
// on many seeded random small inputs (touching pairs, pairs one unit too far apart, nested
// and repeated discs, radius 0, extreme coordinates), on generated valid inputs of every
// shape, with one overlapping pair hidden among 100,000 valid discs, and on the inputs that
// make the filter give up; the band check, in each vector form, on random inputs and on
// layouts either side of each way it has of testing a band (sparse and crowded bands, strips
// of few and of many discs, in order or not, few and many large discs, crowds it gives up on).
#include "overlap.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "../fuzz/oracle.hpp"
#include "generator.hpp"
#include "random_discs.hpp"
#include "records.hpp"

namespace {

using dc::Disc;
using dc::DiscPair;
using dc::detail::GridVerdict;
using dc::detail::VectorPath;

constexpr VectorPath kPaths[] = {VectorPath::Portable, VectorPath::Avx2, VectorPath::Avx512};

using dcfuzz::U128;

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// The definition, in 128 bits.
bool meetWide(const Disc& a, const Disc& b) {
    return dcfuzz::shareAPoint(a, b);
}

// Every pair that meets, first index first.
std::vector<DiscPair> allMeeting(const std::vector<Disc>& discs) {
    std::vector<DiscPair> out;
    for (size_t i = 0; i < discs.size(); ++i)
        for (size_t j = i + 1; j < discs.size(); ++j)
            if (meetWide(discs[i], discs[j])) out.push_back({int32_t(i), int32_t(j)});
    return out;
}

// The pairs that disc b is in, when no other pair meets.
std::vector<DiscPair> allMeetingWith(const std::vector<Disc>& discs, size_t b) {
    std::vector<DiscPair> out;
    for (size_t i = 0; i < discs.size(); ++i)
        if (i != b && meetWide(discs[i], discs[b]))
            out.push_back(i < b ? DiscPair{int32_t(i), int32_t(b)}
                                : DiscPair{int32_t(b), int32_t(i)});
    return out;
}

std::string describe(const std::vector<Disc>& discs) {
    std::string s = std::to_string(discs.size()) + " discs:";
    for (const Disc& d : discs)
        s += " (" + std::to_string(d.cx) + "," + std::to_string(d.cy) + "," + std::to_string(d.r) +
             ")";
    return s;
}

// A reported pair is a real one, in order, with indices in range.
void expectRealPair(const std::vector<Disc>& discs, const DiscPair& p, const std::string& how) {
    ASSERT_TRUE(p.first >= 0 && p.first < p.second && size_t(p.second) < discs.size())
        << how << " " << p.first << "," << p.second;
    EXPECT_TRUE(meetWide(discs[size_t(p.first)], discs[size_t(p.second)]))
        << how << " named " << p.first << "," << p.second << " which do not meet";
}

// findOverlap, the filter (unless it gives up) and the sweep all agree with brute force.
void expectAgrees(const std::vector<Disc>& discs) {
    const bool any = !allMeeting(discs).empty();
    const std::string what = describe(discs);
    const std::optional<DiscPair> found = dc::findOverlap(discs);
    ASSERT_EQ(found.has_value(), any) << "findOverlap on " << what;
    if (found) expectRealPair(discs, *found, "findOverlap");
    const std::optional<DiscPair> swept = dc::detail::sweepCheck(discs);
    ASSERT_EQ(swept.has_value(), any) << "sweepCheck on " << what;
    if (swept) expectRealPair(discs, *swept, "sweepCheck");
    for (const dc::detail::VectorPath path : kPaths) {
        if (!dc::detail::vectorPathAvailable(path)) continue;
        DiscPair met;
        const GridVerdict v = dc::detail::gridCheck(discs, met, path);
        if (v == GridVerdict::GaveUp) continue;
        ASSERT_EQ(v == GridVerdict::Met, any) << "gridCheck, path " << int(path) << ", on " << what;
        if (v == GridVerdict::Met) expectRealPair(discs, met, "gridCheck");
    }
}

// Pairs on both sides of the boundary, and values where a 64-bit sum of squares would wrap.
TEST(Overlap, DiscsMeetTable) {
    struct Case {
        const char* what;
        Disc a, b;
        bool meet;
    };
    const Case cases[] = {
        {"touching, 3-4-5", {0, 0, 2}, {3, 4, 3}, true},
        {"one unit squared too far", {0, 0, 1}, {1, 1, 0}, false},  // 2 = 1^2 + 1
        {"touching on an axis", {0, 0, 4}, {9, 0, 5}, true},
        {"one apart on an axis", {0, 0, 4}, {10, 0, 5}, false},
        {"nested", {0, 0, 100}, {3, -2, 1}, true},
        {"concentric", {5, 5, 1}, {5, 5, 7}, true},
        {"repeated", {-7, 3, 2}, {-7, 3, 2}, true},
        {"two radius-0 discs on one point", {1, 1, 0}, {1, 1, 0}, true},
        {"two radius-0 discs one apart", {1, 1, 0}, {1, 2, 0}, false},
        {"radius 0 on a circle", {0, 0, 5}, {3, 4, 0}, true},
        {"radius 0 just outside", {0, 0, 5}, {3, 5, 0}, false},
        {"opposite corners, largest radii", {kMin, kMin, kMax}, {kMax, kMax, kMax}, false},
        {"opposite ends of x, largest radii", {kMin, 0, kMax}, {kMax, 0, kMax}, false},
        {"ends of x touching", {kMin + 1, 0, kMax}, {kMax, 0, kMax}, true},
        {"diagonal where dx^2 + dy^2 passes 2^64",
         {kMin + 1, kMin + 1, kMax},
         {kMax, kMax, kMax},
         false},
        {"diagonal just inside",
         {-1'518'500'249, -1'518'500'249, kMax},
         {1'518'500'249, 1'518'500'249, kMax},
         true},
        {"diagonal just outside",
         {-1'518'500'250, -1'518'500'250, kMax},
         {1'518'500'250, 1'518'500'250, kMax},
         false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(meetWide(c.a, c.b), c.meet) << c.what << " (the table itself)";
        EXPECT_EQ(dc::discsMeet(c.a, c.b), c.meet) << c.what;
        EXPECT_EQ(dc::discsMeet(c.b, c.a), c.meet) << c.what << ", swapped";
        expectAgrees({c.a, c.b});
    }
}

// Random pairs at every scale, many near the boundary: discsMeet is the 128-bit test.
TEST(Overlap, DiscsMeetRandomPairs) {
    std::mt19937_64 rng(1901);
    for (int i = 0; i < 200'000; ++i) {
        const int bits = 1 + int(rng() % 32);
        const auto coord = [&] {
            return int32_t(int64_t(rng() % (uint64_t{1} << bits)) - (int64_t{1} << (bits - 1)));
        };
        const auto radius = [&] { return int32_t(rng() % (uint64_t{1} << (bits - 1))); };
        Disc a{coord(), coord(), radius()};
        Disc b{coord(), coord(), radius()};
        if (i % 2) {
            // Move b's radius to just at, below or above the distance.
            const U128 dx = uint64_t(std::abs(int64_t{a.cx} - b.cx));
            const U128 dy = uint64_t(std::abs(int64_t{a.cy} - b.cy));
            const U128 s2 = dx * dx + dy * dy;
            const uint64_t root = dcfuzz::isqrt(s2);
            const int64_t want = int64_t(root) - a.r + int64_t(rng() % 3) - 1;
            if (want < 0 || want > kMax) continue;
            b.r = int32_t(want);
        }
        ASSERT_EQ(dc::discsMeet(a, b), meetWide(a, b)) << describe({a, b});
    }
}

// Random small inputs of several kinds (see random_discs.hpp), each checked three ways
// against brute force.
TEST(Overlap, RandomSmallInputsAgreeWithBruteForce) {
    std::mt19937_64 rng(19);
    int found = 0;
    for (int round = 0; round < 6000; ++round) {
        const std::vector<Disc> discs = dctest::randomDiscs<Disc>(rng, round, false, meetWide);
        found += !allMeeting(discs).empty();
        expectAgrees(discs);
        if (testing::Test::HasFatalFailure()) return;
    }
    // Both answers were asked for often.
    EXPECT_GT(found, 1000);
    EXPECT_LT(found, 5000);
}

// Pairs that become neighbours in centre order only when a disc between them leaves the
// sweep, or that meet in one point at the sweep position where one opens and the other
// closes: the only pair that meets must be found all the same.
TEST(Overlap, PairsMadeNeighboursLate) {
    struct Case {
        const char* what;
        std::vector<Disc> discs;
        DiscPair pair;
    };
    const Case cases[] = {
        // (5, 9, 0) lies between the two in centre order and is held only at x = 5, where the
        // second opens; it meets neither.
        {"a point between them leaves", {{0, 0, 10}, {10, 10, 5}, {5, 9, 0}}, {0, 1}},
        {"a small disc between them leaves", {{0, 0, 10}, {30, 20, 30}, {-9, 14, 2}}, {0, 1}},
        {"one closes where the other opens", {{0, 0, 3}, {6, 0, 3}, {3, 1, 0}}, {0, 1}},
        {"touching at the far right only", {{0, 0, 5}, {9, 40, 0}, {5, 0, 0}}, {0, 2}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(allMeeting(c.discs), std::vector<DiscPair>{c.pair}) << c.what;
        EXPECT_EQ(dc::detail::sweepCheck(c.discs), c.pair) << c.what;
        EXPECT_EQ(dc::findOverlap(c.discs), c.pair) << c.what;
    }
}

TEST(Overlap, NoneOrOneDisc) {
    EXPECT_FALSE(dc::findOverlap({}));
    EXPECT_FALSE(dc::findOverlap(std::vector<Disc>{{kMin, kMax, kMax}}));
    EXPECT_FALSE(dc::detail::sweepCheck({}));
}

// Each vector form of the filter's first pass that this processor has settles generated
// inputs as the portable one does, and finds the same pair once one disc is moved onto another.
TEST(Overlap, VectorPathsAgree) {
    for (const VectorPath path : {VectorPath::Avx2, VectorPath::Avx512}) {
        if (!dc::detail::vectorPathAvailable(path))
            GTEST_SKIP() << "this processor lacks vector path " << int(path);
        for (const dc::gen::Shape shape : dc::gen::allShapes()) {
            dc::Input in = dc::gen::generate(shape, 29, 0, 20'000);
            for (int variant = 0; variant < 2; ++variant) {
                if (variant == 1) in.discs[4'321] = {in.discs[17].cx, in.discs[17].cy, 0};
                DiscPair want{}, got{};
                const GridVerdict portable =
                    dc::detail::gridCheck(in.discs, want, VectorPath::Portable);
                EXPECT_EQ(dc::detail::gridCheck(in.discs, got, path), portable)
                    << dc::gen::shapeName(shape);
                if (portable == GridVerdict::Met) {
                    EXPECT_EQ(got, want);
                }
                // The filter may give up (crowds of equal discs); where it settles, it is right,
                // and the whole check always is.
                if (portable != GridVerdict::GaveUp) {
                    EXPECT_EQ(portable, variant ? GridVerdict::Met : GridVerdict::Disjoint)
                        << dc::gen::shapeName(shape);
                }
                const std::optional<DiscPair> found = dc::findOverlap(in.discs);
                EXPECT_EQ(found.has_value(), variant == 1) << dc::gen::shapeName(shape);
                if (variant == 1 && found) {
                    EXPECT_EQ(*found, (DiscPair{17, 4'321})) << dc::gen::shapeName(shape);
                }
            }
        }
    }
}

// Generated valid inputs of every shape: no pair, and the filter never claims one (it may
// give up on a crowd and leave it to the sweep).
TEST(Overlap, GeneratedShapesAreDisjoint) {
    for (const dc::gen::Shape shape : dc::gen::allShapes()) {
        const dc::Input in = dc::gen::generate(shape, 7, 0, 20'000);
        EXPECT_FALSE(dc::findOverlap(in.discs)) << dc::gen::shapeName(shape);
        EXPECT_FALSE(dc::detail::sweepCheck(in.discs)) << dc::gen::shapeName(shape);
        DiscPair met;
        EXPECT_NE(dc::detail::gridCheck(in.discs, met), GridVerdict::Met)
            << dc::gen::shapeName(shape);
    }
}

// One disc among 100,000 valid ones changed to meet another: the check names exactly that
// pair, whether the filter or the sweep finds it, in every shape.
TEST(Overlap, OnePairHiddenAmongMany) {
    std::mt19937_64 rng(2019);
    for (const dc::gen::Shape shape : dc::gen::allShapes()) {
        const dc::Input in = dc::gen::generate(shape, 11, 0, 100'000);
        for (int trial = 0; trial < 4; ++trial) {
            std::vector<Disc> discs = in.discs;
            const size_t a = size_t(rng() % discs.size());
            size_t b = size_t(rng() % discs.size());
            if (b == a) b = (a + 1) % discs.size();
            // b becomes a radius-0 or small disc just inside a's circle, or touching it.
            const Disc& da = discs[a];
            const int32_t r = trial % 2 ? 0 : 1;
            const int64_t cx = int64_t{da.cx} + da.r + r - (trial >= 2 ? 1 : 0);
            if (cx > kMax) continue;
            discs[b] = {int32_t(cx), da.cy, r};
            const std::vector<DiscPair> all = allMeetingWith(discs, b);
            if (all.size() != 1) continue;  // the moved disc met a third one too
            const DiscPair want = all.front();
            const std::optional<DiscPair> got = dc::findOverlap(discs);
            ASSERT_TRUE(got) << dc::gen::shapeName(shape);
            EXPECT_EQ(*got, want) << dc::gen::shapeName(shape);
            const std::optional<DiscPair> swept = dc::detail::sweepCheck(discs);
            ASSERT_TRUE(swept) << dc::gen::shapeName(shape);
            EXPECT_EQ(*swept, want) << dc::gen::shapeName(shape);
        }
    }
}

// The inputs that would make a pairwise search quadratic, each of 100,000 discs: all on one
// centre, all one disc, a chain whose every disc touches the next, and their valid variants.
TEST(Overlap, QuadraticShapesAreFound) {
    constexpr int32_t n = 100'000;
    std::vector<Disc> concentric, copies, chain, spacedChain, pointLattice;
    for (int32_t i = 0; i < n; ++i) {
        concentric.push_back({-5, 9, n - i});
        copies.push_back({kMax, kMin, kMax});
        chain.push_back({kMin + 2 * i, 0, 1});        // each touches the next
        spacedChain.push_back({kMin + 3 * i, 0, 1});  // each one apart from the next
        pointLattice.push_back({i % 317, i / 317, 0});
    }
    ASSERT_TRUE(dc::findOverlap(concentric));
    expectRealPair(concentric, *dc::findOverlap(concentric), "concentric");
    ASSERT_TRUE(dc::findOverlap(copies));
    const std::optional<DiscPair> link = dc::findOverlap(chain);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->second, link->first + 1);
    EXPECT_FALSE(dc::findOverlap(spacedChain));
    EXPECT_FALSE(dc::detail::sweepCheck(spacedChain));
    EXPECT_FALSE(dc::findOverlap(pointLattice));
    EXPECT_FALSE(dc::detail::sweepCheck(pointLattice));
    for (const auto* discs : {&concentric, &copies, &chain}) {
        const std::optional<DiscPair> swept = dc::detail::sweepCheck(*discs);
        ASSERT_TRUE(swept);
        expectRealPair(*discs, *swept, "sweepCheck");
    }
}

// Half the discs crowded into a block of one cell's size among discs spread over the plane:
// the filter gives up, and the sweep decides, with and without one overlapping pair there.
TEST(Overlap, CrowdsGoToTheSweep) {
    std::vector<Disc> discs;
    for (int32_t i = 0; i < 20'000; ++i)
        discs.push_back({(i % 141) * 3, (i / 141) * 3, 1});  // one apart
    const dc::Input spread = dc::gen::generate(dc::gen::Shape::Grid, 3, 0, 20'000);
    for (const Disc& d : spread.discs)
        if (std::abs(d.cx) > 10'000'000 || std::abs(d.cy) > 10'000'000) discs.push_back(d);
    DiscPair met;
    EXPECT_EQ(dc::detail::gridCheck(discs, met), GridVerdict::GaveUp);
    EXPECT_FALSE(dc::findOverlap(discs));
    discs[7'777].cx += 1;  // now touching its right-hand neighbour
    const std::optional<DiscPair> got = dc::findOverlap(discs);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, (DiscPair{7'777, 7'778}));
}

// ---- the band check ------------------------------------------------------------------------

// Whether any two discs meet, by the definition: every pair whose x ranges come within reach
// of each other, tested in 128 bits.
bool anyMeetBrute(std::vector<Disc> discs) {
    std::sort(discs.begin(), discs.end(), [](const Disc& a, const Disc& b) { return a.cx < b.cx; });
    int64_t largest = 0;
    for (const Disc& d : discs)
        largest = std::max<int64_t>(largest, d.r);
    for (size_t i = 0; i < discs.size(); ++i)
        for (size_t j = i + 1;
             j < discs.size() && int64_t{discs[j].cx} - discs[i].cx <= discs[i].r + largest; ++j)
            if (meetWide(discs[i], discs[j])) return true;
    return false;
}

// The band check on the discs in order by cy (stable), each with its place in `discs` as its
// id, in every vector form this processor has, against brute force; a pair it names must meet.
void expectBandAgrees(const std::vector<Disc>& discs, const std::string& what) {
    std::vector<dc::ActiveDisc> band(discs.size());
    for (size_t i = 0; i < discs.size(); ++i)
        band[i] = {discs[i].cx, discs[i].cy, discs[i].r, int32_t(i)};
    std::stable_sort(band.begin(), band.end(),
                     [](const dc::ActiveDisc& a, const dc::ActiveDisc& b) { return a.cy < b.cy; });
    const bool any = anyMeetBrute(discs);
    for (const VectorPath path : kPaths) {
        if (!dc::detail::vectorPathAvailable(path)) continue;
        const std::optional<DiscPair> found = dc::detail::bandCheck(band, path);
        ASSERT_EQ(found.has_value(), any) << what << ", path " << int(path);
        if (found) expectRealPair(discs, *found, what);
    }
    const std::optional<DiscPair> found = dc::findOverlapInBand(band);
    ASSERT_EQ(found.has_value(), any) << what;
}

// Random small inputs, as for findOverlap.
TEST(BandCheck, RandomSmallInputsAgreeWithBruteForce) {
    std::mt19937_64 rng(23);
    for (int round = 0; round < 6000; ++round) {
        const std::vector<Disc> discs = dctest::randomDiscs<Disc>(rng, round, false, meetWide);
        expectBandAgrees(discs, describe(discs));
        if (testing::Test::HasFatalFailure()) return;
    }
}

// A staircase of n discs of radius 50, 101 apart in x, each `perRise` discs within 100 (2R)
// below it in y: few enough for the test of a sparse band, or too many.
std::vector<Disc> staircase(int32_t n, int32_t perRise) {
    std::vector<Disc> discs;
    for (int32_t i = 0; i < n; ++i)
        discs.push_back({i * 101, i * (100 / perRise), 50});
    return discs;
}

// Rows of `perRow` discs of radius 50, about `rowsPerRise` rows to 100 (2R) in y, and every
// disc at least 101 from every other; each row in order by cx, or shuffled.
std::vector<Disc> rows(int32_t rowCount, int32_t perRow, int32_t rowsPerRise, bool shuffled,
                       std::mt19937_64& rng) {
    std::vector<Disc> discs;
    for (int32_t t = 0; t < rowCount; ++t) {
        std::vector<Disc> row;
        for (int32_t i = 0; i < perRow; ++i)
            row.push_back(
                {(i * rowsPerRise + t % rowsPerRise) * 101, t * (100 / rowsPerRise + 1), 50});
        if (shuffled) std::shuffle(row.begin(), row.end(), rng);
        discs.insert(discs.end(), row.begin(), row.end());
    }
    return discs;
}

// The layout with disc `which` made a point on the 3-4-5 diagonal from the centre of the disc
// `back` places before it, at distance r + gap (a multiple of 5): inside, on or outside it.
std::vector<Disc> nudged(std::vector<Disc> discs, size_t which, size_t back, int32_t gap) {
    const Disc& a = discs[which - back];
    const int32_t k = (a.r + gap) / 5;
    discs[which] = {a.cx + 3 * k, a.cy + 4 * k, 0};
    return discs;
}

// The layout with disc `which` made a copy of the disc `back` places before it, moved up (or
// right) by 2r + gap: overlapping it, touching it or one away from it.
std::vector<Disc> raised(std::vector<Disc> discs, size_t which, size_t back, int32_t gap,
                         bool right = false) {
    const Disc a = discs[which - back];
    const int32_t by = 2 * a.r + gap;
    discs[which] = right ? Disc{a.cx + by, a.cy, a.r} : Disc{a.cx, a.cy + by, a.r};
    return discs;
}

// Rows 101 apart in y of discs of radius 50 202 apart in x: three rows of 2 and one of 20,
// over and over, the rows of 2 half a step to the right.
std::vector<Disc> mixedRows(int32_t rowCount) {
    std::vector<Disc> discs;
    for (int32_t t = 0; t < rowCount; ++t) {
        const bool wide = t % 4 == 3;
        for (int32_t i = 0; i < (wide ? 20 : 2); ++i)
            discs.push_back({i * 202 + (wide ? 0 : 101), t * 101, 50});
    }
    return discs;
}

// Layouts either side of each way the band check has of testing a band, each valid and with
// one disc made a point inside, on or outside another's circle, or a copy of another raised
// to overlap, touch or just miss it, near the layout's start, halfway and at its end; and in
// strips of few discs and of many in turn, each disc a copy of the disc one or six before it,
// raised (a disc of a strip of many then lies in the strip before its own) or moved right.
TEST(BandCheck, LayoutsAgreeWithBruteForce) {
    std::mt19937_64 rng(31);
    struct Layout {
        std::string what;
        std::vector<Disc> discs;
    };
    std::vector<Layout> layouts;
    for (const int32_t perRise : {1, 3, 4, 5, 8})
        layouts.push_back({"staircase, " + std::to_string(perRise) + " within 2R below",
                           staircase(2500, perRise)});
    for (const int32_t perRow : {1, 4, 8, 9, 16, 17, 40})
        for (const bool shuffled : {false, true})
            layouts.push_back({"rows of " + std::to_string(perRow) + (shuffled ? ", shuffled" : ""),
                               rows(2000 / perRow + 2, perRow, 1, shuffled, rng)});
    for (const int32_t rowsPerRise : {2, 15, 16, 17, 20})
        for (const bool shuffled : {false, true})
            layouts.push_back(
                {std::to_string(rowsPerRise) + " rows a strip" + (shuffled ? ", shuffled" : ""),
                 rows(200, 12, rowsPerRise, shuffled, rng)});
    // Points on one line, a strip of their own, whose order by cx falls by one and by two;
    // the last of the first four repeats the first, or lies one before it.
    for (const int32_t fall : {1, 2})
        for (const int32_t last : {10, 9}) {
            std::vector<Disc> line;
            for (const int32_t x : {10, 10 + 2 * fall, 10 + fall, last})
                line.push_back({x, 0, 0});
            for (int32_t i = 0; i < 20; ++i)
                line.push_back({100 + 2 * i, 0, 0});
            layouts.push_back({"points on a line falling by " + std::to_string(fall) +
                                   ", the fourth at " + std::to_string(last),
                               line});
        }
    for (const Layout& layout : layouts) {
        const size_t n = layout.discs.size();
        expectBandAgrees(layout.discs, layout.what);
        for (const size_t which : {size_t{7}, n / 2, n - 3})
            for (const size_t back : {1, 4, 5, 30})
                for (const int32_t gap : {-5, 0, 5}) {
                    if (back > which) continue;
                    const std::string how = ", disc " + std::to_string(which) + " put " +
                                            std::to_string(gap) + " from the one " +
                                            std::to_string(back) + " before it";
                    expectBandAgrees(nudged(layout.discs, which, back, gap),
                                     layout.what + how + ", a point");
                    expectBandAgrees(raised(layout.discs, which, back, gap / 5),
                                     layout.what + how + ", raised");
                    if (testing::Test::HasFatalFailure()) return;
                }
    }
    const std::vector<Disc> mixed = mixedRows(40);
    expectBandAgrees(mixed, "mixed rows");
    for (size_t which = 1; which < mixed.size(); ++which)
        for (const size_t back : {1, 6})
            for (const int32_t gap : {-1, 0, 1})
                for (const bool right : {false, true}) {
                    if (back > which) continue;
                    expectBandAgrees(raised(mixed, which, back, gap, right),
                                     "mixed rows, disc " + std::to_string(which) + " a copy of " +
                                         std::to_string(back) + " before it" +
                                         (right ? " moved right" : " raised") + ", gap " +
                                         std::to_string(gap));
                    if (testing::Test::HasFatalFailure()) return;
                }
}

// Sparse bands (perRise of 1 to 4 discs within 2R below each) of up to 64 discs of one
// radius at every scale up to about 8e7 (multiples of 5, past 5,005 odd ones of 23 to 27
// bits, so that a float's squares of their distances round), each disc 4R right of the one
// before, the band starting at the corner of int32 (or at the middle of the field) and
// climbing by 2R / perRise a disc; with one disc more at distance 2R from the middle one, on
// a 3-4-5 diagonal (either way up) or straight above it, its radius R - 1, R or R + 1: one
// apart, touching, or a unit of depth inside, where a float test cannot tell them apart past
// a radius of about 2^22 and the exact one must. It lies 1 to 4 places after the disc it nears
// in order by cy (in its window), or 5 (then the band is crowded there).
TEST(BandCheck, SparseBandsAtEveryScale) {
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    for (const int32_t radius : {5, 5'005, 5'242'915, 41'943'085, 83'886'295})
        for (const int32_t perRise : {1, 2, 4})
            for (const int64_t origin : {int64_t{kMin}, int64_t{0}}) {
                const int64_t r = radius;
                const int64_t room = origin == kMin ? int64_t{1} << 32 : int64_t{1} << 31;
                const int64_t n = std::min<int64_t>(64, (room - 2 * r) / (4 * r));
                if (n < 8) continue;
                std::vector<Disc> discs;
                for (int64_t i = 0; i < n; ++i)
                    discs.push_back({static_cast<int32_t>(origin + r + i * 4 * r),
                                     static_cast<int32_t>(origin + r + i * (2 * r / perRise)),
                                     radius});
                const std::string what = "radius " + std::to_string(radius) + ", " +
                                         std::to_string(perRise) + " within 2R below, from " +
                                         std::to_string(origin);
                expectBandAgrees(discs, what);
                const Disc a = discs[static_cast<size_t>(n / 2)];
                const int64_t k = 2 * r / 5;
                const std::pair<int64_t, int64_t> ways[] = {
                    {3 * k, 4 * k}, {4 * k, 3 * k}, {-3 * k, 4 * k}, {0, 5 * k}};
                for (const auto& [dx, dy] : ways)
                    for (const int32_t depth : {-1, 0, 1}) {
                        std::vector<Disc> more = discs;
                        more.push_back({static_cast<int32_t>(a.cx + dx),
                                        static_cast<int32_t>(a.cy + dy), radius + depth});
                        ASSERT_EQ(dc::discsMeet(a, more.back()), depth >= 0);
                        expectBandAgrees(more, what + ", one more at (" + std::to_string(dx) +
                                                   ", " + std::to_string(dy) +
                                                   ") from the middle one, depth " +
                                                   std::to_string(depth));
                        if (testing::Test::HasFatalFailure()) return;
                    }
            }
}

// Radius-1 discs up a line 3 apart, with large discs beside them: the large ones few enough to
// be set aside (at most one in 32) or not, each reaching few or many of the small ones by cy.
// The first large disc either beside the line, or on it in a gap that a small disc above or
// below closes to the end of its reach by cy, with a second line far to the right; touching
// the small one, one apart or one unit inside it.
TEST(BandCheck, LargeDiscsBesideSmallOnes) {
    constexpr int32_t n = 3200;
    for (const int32_t large : {1, n / 32, n / 32 + 1, n / 8})
        for (const int32_t radius : {20, 60, 200, 5000})
            for (const int32_t gap : {-1, 0, 1, 4})
                for (const int side : {0, 1, -1}) {  // beside, on the line closed above or below
                    std::vector<Disc> discs;
                    const int32_t middle = 3 * ((n - large) / 2);
                    for (int32_t i = 0; i < n - large; ++i) {
                        const int32_t y = 3 * i;
                        if (side == 0 || std::abs(y - middle) > radius + 5)
                            discs.push_back({0, y, 1});
                        else
                            discs.push_back({20 * radius, y + 1, 1});
                    }
                    discs.push_back({side == 0 ? 1 + radius + gap : 0, middle, radius});
                    if (side != 0) discs.push_back({0, middle + side * (1 + radius + gap), 1});
                    // The others stacked far to the right of the lines, 2r + 10 apart.
                    for (int32_t k = 1; k < large; ++k)
                        discs.push_back({40 * radius, k * (2 * radius + 10), radius});
                    expectBandAgrees(discs, std::to_string(large) + " large of radius " +
                                                std::to_string(radius) + ", gap " +
                                                std::to_string(gap) + ", side " +
                                                std::to_string(side));
                    if (testing::Test::HasFatalFailure()) return;
                }
}

// Blocks of radius-0 points 3 apart beside discs of radius 1,000: small blocks, blocks so
// crowded that the band check leaves them to the general check, and blocks so large that the
// large discs are fewer than one in 32 of the band; with a point moved onto a large disc's
// circle, one unit inside it or one beyond it.
TEST(BandCheck, CrowdsBesideLargeDiscs) {
    for (const int32_t side : {4, 30, 60})
        for (const int32_t gap : {-1, 0, 1, 2}) {
            std::vector<Disc> discs;
            for (int32_t b = 0; b < 4; ++b) {
                const int32_t x0 = b * 10'000;
                for (int32_t i = 0; i < side * side; ++i)
                    discs.push_back({x0 + 3 * (i % side), 3 * (i / side), 0});
                for (int32_t k = 0; k < 40; ++k)
                    discs.push_back(
                        {x0 + 3 * side + 1'001 + 2'001 * (k % 2), (k / 2) * 2'001 - 20'000, 1'000});
            }
            // The first point of the last block at `gap` from the large disc nearest it: one
            // below it at 3 * side + 1001 in x, moved to its left-hand side.
            if (gap < 2) {
                const Disc& near = discs.back();
                discs.push_back({near.cx - near.r - gap, near.cy, 0});
            }
            expectBandAgrees(discs, "blocks of " + std::to_string(side * side) + " points, gap " +
                                        std::to_string(gap));
            if (testing::Test::HasFatalFailure()) return;
        }
}

}  // namespace
