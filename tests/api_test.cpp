// Tests of the library's interface, <disc_count/disc_count.hpp>, through that header alone
// (plus the generator, for valid inputs, and the test helpers that run the built program):
// count against a brute force over holds on generated and random inputs, the caller's data
// left as it was, negative radii, overlapping discs, the rounding rule at its thresholds,
// findOverlap against a 128-bit brute force, and reading, whose diagnostics must be the program's
// own, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <disc_count/disc_count.hpp>
#include <filesystem>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "generator.hpp"
#include "random_discs.hpp"
#include "test_support.hpp"

namespace {

using disc_count::Disc;
using disc_count::Point;
using disc_count::ReadError;

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// For each disc, every point that it holds: the count for disjoint discs.
std::vector<int32_t> bruteForce(const std::vector<Point>& points, const std::vector<Disc>& discs) {
    std::vector<int32_t> counts;
    for (const Disc& d : discs)
        counts.push_back(static_cast<int32_t>(std::count_if(
            points.begin(), points.end(), [&](const Point& p) { return holds(d, p); })));
    return counts;
}

disc_count::Records generated(dc::gen::Shape shape, uint64_t seed, int64_t points, int64_t discs) {
    const dc::Input input = dc::gen::generate(shape, seed, points, discs);
    disc_count::Records records;
    for (const dc::Point& p : input.points)
        records.points.push_back({p.x, p.y});
    for (const dc::Disc& d : input.discs)
        records.discs.push_back({d.cx, d.cy, d.r});
    return records;
}

// The header's promises about its types: aggregates of these fields in this order.
static_assert(sizeof(Point) == 8 && sizeof(Disc) == 12);
static_assert(std::is_aggregate_v<Point> && std::is_aggregate_v<Disc>);
static_assert(Point{1, 2}.y == 2 && Disc{1, 2, 3}.r == 3);

TEST(Api, VersionIsTheProjects) {
    EXPECT_EQ(disc_count::kVersionMajor, DISC_COUNT_VERSION_MAJOR);
    EXPECT_EQ(disc_count::kVersionMinor, DISC_COUNT_VERSION_MINOR);
    EXPECT_EQ(disc_count::kVersionPatch, DISC_COUNT_VERSION_PATCH);
}

// The rounding rule on both sides of each of its thresholds, at the centre, at radius 0 and
// negative radii, and at the ends of the 32-bit range (where a naive squared distance
// overflows).
TEST(Api, HoldsTable) {
    struct Case {
        Disc disc;
        Point point;
        bool held;
    };
    // From the centre (0, 0), the point (r, y) is at squared distance r^2 + y^2.
    const Case cases[] = {
        {{0, 0, 5}, {3, 4}, true},    // on the circle
        {{0, 0, 5}, {3, 5}, false},   // just outside
        {{0, 0, 5}, {0, 0}, true},    // the centre
        {{7, 7, 0}, {7, 7}, true},    // radius 0 holds its centre
        {{7, 7, 0}, {7, 8}, false},   // and nothing else
        {{7, 7, -1}, {7, 7}, false},  // a negative radius holds nothing, not even its centre
        {{0, 0, kMin}, {0, 0}, false},
        {{0, 0, 67'108'863}, {67'108'863, 1}, false},        // r^2 + 1 below 2^26: exact
        {{0, 0, 67'108'864}, {67'108'864, 1}, true},         // r^2 + 1 at 2^26: counted
        {{0, 0, 1'000'000'000}, {1'000'000'000, 10}, true},  // r^2 + 100
        {{0, 0, 1'000'000'000}, {999'999'999, 44'721}, true},
        {{0, 0, kMax}, {kMax, 0}, true},
        {{kMin, kMin, 0}, {kMax, kMax}, false},  // s2 near 2^65 does not wrap into the disc
        {{kMin, kMin, kMax}, {kMax, kMax}, false},
        {{kMin, 0, kMax}, {-1, 0}, true},  // distance exactly r
        {{kMin, 0, kMax}, {0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "disc (" << c.disc.cx << ", " << c.disc.cy << ", " << c.disc.r
                     << "), point (" << c.point.x << ", " << c.point.y << ")");
        EXPECT_EQ(disc_count::holds(c.disc, c.point), c.held);
    }
    // For r = 10^9 the last squared distance that counts is r^2 + 119: (r, y) with y^2 in
    // [0, 130] passes exactly for y^2 <= 119, i.e. y <= 10.
    for (int32_t y = 0; y <= 12; ++y)
        EXPECT_EQ(disc_count::holds({0, 0, 1'000'000'000}, {1'000'000'000, y}), y <= 10) << y;
}

// Every generator shape at a few sizes, including no points and no discs, against the brute
// force. The shapes put points on, just inside and just outside circles of every scale.
TEST(Api, CountMatchesBruteForceOnGeneratedInputs) {
    const int64_t sizes[][2] = {{0, 5}, {7, 0}, {1, 1}, {300, 40}, {3000, 500}};
    uint64_t seed = 1;
    for (dc::gen::Shape shape : dc::gen::allShapes()) {
        for (const auto& size : sizes) {
            SCOPED_TRACE(::testing::Message() << dc::gen::shapeName(shape) << " " << size[0]
                                              << " points, " << size[1] << " discs");
            const disc_count::Records r = generated(shape, seed++, size[0], size[1]);
            EXPECT_EQ(disc_count::count(r.points, r.discs), bruteForce(r.points, r.discs));
        }
    }
}

// The records are copied: unsorted points and discs, repeated points, come back exactly as
// they were given, from vectors and from plain arrays alike.
TEST(Api, CountLeavesTheCallersDataAsItWas) {
    disc_count::Records r = generated(dc::gen::Shape::Random, 99, 2000, 300);
    std::shuffle(r.points.begin(), r.points.end(), std::mt19937_64(5));
    r.points.push_back(r.points.front());
    const disc_count::Records before = r;
    const std::vector<int32_t> counts = disc_count::count(r.points, r.discs);
    EXPECT_EQ(r, before);
    EXPECT_EQ(counts, bruteForce(r.points, r.discs));
    EXPECT_EQ(disc_count::count(r.points, r.discs), counts);  // and again, from the same data

    const Point points[] = {{3, 4}, {3, 4}, {100, 100}};
    const Disc discs[] = {{100, 100, 0}, {0, 0, 5}};
    EXPECT_EQ(disc_count::count(points, discs), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(disc_count::count({}, discs), (std::vector<int32_t>{0, 0}));
    EXPECT_TRUE(disc_count::count(points, {}).empty());
}

// A disc of negative radius counts 0 and leaves the others' counts as without it, wherever it
// stands in the list (first, last, in a run), however large its radius's magnitude, and
// whether or not it shares a centre with a real disc.
TEST(Api, NegativeRadiusHoldsNothing) {
    const disc_count::Records r = generated(dc::gen::Shape::Grid, 3, 4000, 400);
    const std::vector<int32_t> expected = bruteForce(r.points, r.discs);
    std::mt19937_64 rng(11);
    for (int trial = 0; trial < 20; ++trial) {
        std::vector<Disc> discs;
        std::vector<int32_t> want;
        auto addNegative = [&] {
            const Disc& twin = r.discs[rng() % r.discs.size()];
            const int32_t radius = trial % 3 == 0 ? kMin : -1 - static_cast<int32_t>(rng() % 1000);
            // Half the time on a real disc's centre, else on one of the points.
            const Point& p = r.points[rng() % r.points.size()];
            discs.push_back(rng() % 2 ? Disc{twin.cx, twin.cy, radius} : Disc{p.x, p.y, radius});
            want.push_back(0);
        };
        if (trial % 2 == 0) addNegative();
        for (size_t i = 0; i < r.discs.size(); ++i) {
            discs.push_back(r.discs[i]);
            want.push_back(expected[i]);
            if (rng() % 8 == 0) addNegative();
        }
        addNegative();
        SCOPED_TRACE(trial);
        EXPECT_EQ(disc_count::count(r.points, discs), want);
    }
    const Point centre[] = {{0, 0}};
    const Disc onlyNegative[] = {{0, 0, -1}, {0, 0, kMin}};
    EXPECT_EQ(disc_count::count(centre, onlyNegative), (std::vector<int32_t>{0, 0}));
}

// Overlapping, nested and repeated discs: each point still counts at most once, and only for
// a disc that holds it.
TEST(Api, OverlappingDiscsCountEachPointAtMostOnce) {
    std::mt19937_64 rng(7);
    for (int trial = 0; trial < 200; ++trial) {
        auto coord = [&](int span) { return static_cast<int32_t>(rng() % span) - span / 2; };
        std::vector<Disc> discs(1 + rng() % 12);
        for (Disc& d : discs)
            d = {coord(40), coord(40), static_cast<int32_t>(rng() % 15)};
        if (trial % 4 == 0) discs.push_back(discs.front());
        std::vector<Point> points(rng() % 60);
        for (Point& p : points)
            p = {coord(60), coord(60)};
        SCOPED_TRACE(trial);
        const std::vector<int32_t> counts = disc_count::count(points, discs);
        const std::vector<int32_t> held = bruteForce(points, discs);
        ASSERT_EQ(counts.size(), discs.size());
        int64_t inSome = 0;
        for (const Point& p : points)
            inSome +=
                std::any_of(discs.begin(), discs.end(), [&](const Disc& d) { return holds(d, p); });
        int64_t total = 0;
        for (size_t i = 0; i < discs.size(); ++i) {
            EXPECT_GE(counts[i], 0);
            EXPECT_LE(counts[i], held[i]) << "disc " << i;
            total += counts[i];
        }
        EXPECT_LE(total, inSome);
    }
}

// Whether two discs share a point, exactly in 128 bits; a negative radius holds nothing.
bool shareAPoint(const Disc& a, const Disc& b) {
    __extension__ typedef unsigned __int128 U128;
    if (a.r < 0 || b.r < 0) return false;
    const auto gap = [](int32_t u, int32_t v) {
        return static_cast<U128>(u >= v ? int64_t{u} - v : int64_t{v} - u);
    };
    const U128 dx = gap(a.cx, b.cx), dy = gap(a.cy, b.cy);
    const U128 reach = static_cast<U128>(int64_t{a.r} + b.r);
    return dx * dx + dy * dy <= reach * reach;
}

// Every pair that shares a point, first position first.
std::vector<disc_count::DiscPair> allSharing(const std::vector<Disc>& discs) {
    std::vector<disc_count::DiscPair> pairs;
    for (size_t i = 0; i < discs.size(); ++i)
        for (size_t j = i + 1; j < discs.size(); ++j)
            if (shareAPoint(discs[i], discs[j])) pairs.push_back({i, j});
    return pairs;
}

// findOverlap names a pair exactly when brute force finds one, and the pair it names is one.
void expectOverlapAsBruteForce(const std::vector<Disc>& discs) {
    const std::vector<disc_count::DiscPair> all = allSharing(discs);
    const std::optional<disc_count::DiscPair> found = disc_count::findOverlap(discs);
    ASSERT_EQ(found.has_value(), !all.empty());
    if (found) {
        EXPECT_NE(std::find(all.begin(), all.end(), *found), all.end());
    }
}

// Pairs on both sides of the boundary (touching, one apart), nested, repeated, radius 0,
// negative radii and values at the ends of the 32-bit range, where a 64-bit sum of squares
// would wrap. Each input has at most one pair that shares a point.
TEST(Api, FindOverlapTable) {
    struct Case {
        const char* what;
        std::vector<Disc> discs;
        std::optional<disc_count::DiscPair> pair;
    };
    const Case cases[] = {
        {"no discs", {}, std::nullopt},
        {"one disc", {{kMin, kMax, kMax}}, std::nullopt},
        {"touching, 3-4-5", {{0, 0, 2}, {3, 4, 3}}, disc_count::DiscPair{0, 1}},
        {"one unit squared too far", {{0, 0, 1}, {1, 1, 0}}, std::nullopt},
        {"touching on an axis", {{9, 0, 5}, {50, 50, 1}, {0, 0, 4}}, disc_count::DiscPair{0, 2}},
        {"one apart on an axis", {{0, 0, 4}, {10, 0, 5}}, std::nullopt},
        {"nested", {{0, 0, 100}, {3, -2, 1}}, disc_count::DiscPair{0, 1}},
        {"concentric", {{5, 5, 7}, {5, 5, 1}}, disc_count::DiscPair{0, 1}},
        {"repeated", {{-7, 3, 2}, {40, 3, 2}, {-7, 3, 2}}, disc_count::DiscPair{0, 2}},
        {"two radius-0 discs on one point", {{1, 1, 0}, {1, 1, 0}}, disc_count::DiscPair{0, 1}},
        {"two radius-0 discs one apart", {{1, 1, 0}, {1, 2, 0}}, std::nullopt},
        {"radius 0 on a circle", {{0, 0, 5}, {3, 4, 0}}, disc_count::DiscPair{0, 1}},
        {"radius 0 just outside", {{0, 0, 5}, {3, 5, 0}}, std::nullopt},
        {"a negative radius on a disc's centre", {{0, 0, 5}, {0, 0, -1}}, std::nullopt},
        {"negative radii repeated", {{0, 0, kMin}, {0, 0, kMin}, {0, 0, -1}}, std::nullopt},
        {"a pair behind negative radii",
         {{0, 0, -3}, {0, 0, 5}, {1, 1, kMin}, {3, 4, 0}},
         disc_count::DiscPair{1, 3}},
        {"opposite corners, largest radii", {{kMin, kMin, kMax}, {kMax, kMax, kMax}}, std::nullopt},
        {"ends of x touching", {{kMin + 1, 0, kMax}, {kMax, 0, kMax}}, disc_count::DiscPair{0, 1}},
        {"ends of x one apart", {{kMin, 0, kMax}, {kMax, 0, kMax}}, std::nullopt},
        {"diagonal where dx^2 + dy^2 passes 2^64",
         {{kMin + 1, kMin + 1, kMax}, {kMax, kMax, kMax}},
         std::nullopt},
        {"diagonal just inside",
         {{-1'518'500'249, -1'518'500'249, kMax}, {1'518'500'249, 1'518'500'249, kMax}},
         disc_count::DiscPair{0, 1}},
        {"diagonal just outside",
         {{-1'518'500'250, -1'518'500'250, kMax}, {1'518'500'250, 1'518'500'250, kMax}},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<disc_count::DiscPair> all = allSharing(c.discs);
        ASSERT_EQ(all, c.pair ? std::vector{*c.pair} : std::vector<disc_count::DiscPair>{})
            << "(the table itself)";
        EXPECT_EQ(disc_count::findOverlap(c.discs), c.pair);
    }
}

// Many random small inputs of several kinds against brute force (see random_discs.hpp), some
// with negative radii.
TEST(Api, FindOverlapMatchesBruteForceOnRandomInputs) {
    std::mt19937_64 rng(1919);
    int withPair = 0;
    constexpr int kRounds = 6000;
    for (int round = 0; round < kRounds; ++round) {
        const std::vector<Disc> discs = dctest::randomDiscs<Disc>(rng, round, true, shareAPoint);
        SCOPED_TRACE(::testing::Message() << "round " << round << ", " << discs.size() << " discs");
        withPair += !allSharing(discs).empty();
        expectOverlapAsBruteForce(discs);
        if (::testing::Test::HasFatalFailure()) return;
    }
    // Both answers were asked for often.
    EXPECT_GT(withPair, kRounds / 6);
    EXPECT_LT(withPair, kRounds * 5 / 6);
}

// Valid inputs of 100,000 discs of every generated shape: no pair, also with discs of negative
// radius spread among them on real discs' centres. Then one disc moved to touch or enter
// another (as a radius-0 or radius-1 disc): exactly that pair, in the caller's positions.
TEST(Api, FindOverlapFindsOnePairHiddenAmongMany) {
    std::mt19937_64 rng(2019);
    int hidden = 0;
    for (dc::gen::Shape shape : dc::gen::allShapes()) {
        SCOPED_TRACE(dc::gen::shapeName(shape));
        const disc_count::Records r = generated(shape, 11, 0, 100'000);
        ASSERT_EQ(disc_count::findOverlap(r.discs), std::nullopt);
        std::vector<Disc> withNegative;
        for (const Disc& d : r.discs) {
            if (rng() % 16 == 0) withNegative.push_back({d.cx, d.cy, -1});
            withNegative.push_back(d);
        }
        EXPECT_EQ(disc_count::findOverlap(withNegative), std::nullopt);
        for (int trial = 0; trial < 4; ++trial) {
            std::vector<Disc> discs = trial % 2 ? withNegative : r.discs;
            const size_t a = rng() % discs.size();
            const size_t b = (a + 1 + rng() % (discs.size() - 1)) % discs.size();
            const Disc& da = discs[a];
            if (da.r < 0) continue;
            const int32_t radius = trial < 2 ? 0 : 1;
            const int64_t cx = int64_t{da.cx} + da.r + radius - (trial == 3);
            if (cx > kMax) continue;
            discs[b] = {static_cast<int32_t>(cx), da.cy, radius};
            // The moved disc must meet a alone.
            const size_t others =
                static_cast<size_t>(std::count_if(discs.begin(), discs.end(), [&](const Disc& d) {
                    return shareAPoint(d, discs[b]);
                }));
            if (others != 2) continue;  // itself and a
            EXPECT_EQ(disc_count::findOverlap(discs),
                      (disc_count::DiscPair{std::min(a, b), std::max(a, b)}))
                << "trial " << trial;
            ++hidden;
        }
    }
    EXPECT_GE(hidden, 12);  // most trials made a single pair
}

// Calls from several threads at once share nothing: each gives what one call alone gives.
TEST(Api, CountFromSeveralThreadsAtOnce) {
    std::vector<disc_count::Records> inputs;
    std::vector<std::vector<int32_t>> expected;
    for (dc::gen::Shape shape : dc::gen::allShapes()) {
        inputs.push_back(generated(shape, 77, 20000, 3000));
        expected.push_back(disc_count::count(inputs.back().points, inputs.back().discs));
    }
    std::vector<std::vector<int32_t>> got(inputs.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < inputs.size(); ++i)
        threads.emplace_back([&, i] {
            for (int repeat = 0; repeat < 3; ++repeat)
                got[i] = disc_count::count(inputs[i].points, inputs[i].discs);
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(got, expected);
}

// count gives the program's report: the same input through the built program and through
// parse, count and formatReport.
TEST(Api, CountAndFormatReportAreTheProgramsReport) {
    for (dc::gen::Shape shape : dc::gen::allShapes()) {
        const dc::Input input = dc::gen::generate(shape, 42, 5000, 700);
        const std::string text = dc::gen::formatInput(input);
        const dc::test::RunResult run = dc::test::runOnInput(text);
        ASSERT_EQ(run.status, 0) << run.describe(text);
        const disc_count::ReadResult read = disc_count::parse(text);
        ASSERT_TRUE(read.ok());
        EXPECT_EQ(
            disc_count::formatReport(disc_count::count(read.records.points, read.records.discs)),
            run.out)
            << dc::gen::shapeName(shape);
    }
    EXPECT_EQ(disc_count::formatReport(std::vector<int32_t>{0, 12, kMax}), "0\n12\n2147483647\n");
    EXPECT_EQ(disc_count::formatReport({}), "");
}

TEST(Api, ParseGivesTheRecordsInInputOrder) {
    const disc_count::ReadResult read = disc_count::parse(
        "3 2 5 -6\n+7 8\r\n-2147483648 2147483647\n"
        "1 2 3\t0 0 0 trailing junk");
    ASSERT_TRUE(read.ok()) << read.error->diagnostic();
    EXPECT_EQ(read.records.points, (std::vector<Point>{{5, -6}, {7, 8}, {kMin, kMax}}));
    EXPECT_EQ(read.records.discs, (std::vector<Disc>{{1, 2, 3}, {0, 0, 0}}));
    const disc_count::ReadResult none = disc_count::parse("-5 0\n");
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none.records.points.empty() && none.records.discs.empty());
}

// Reading a bad input gives the program's own line on standard error and its exit status,
// from parse and from readFile alike, and no records.
TEST(Api, ReadErrorsAreTheProgramsMessages) {
    const char* const inputs[] = {
        "",
        "2 1\n0 0\n",
        "1 1\nabc 0\n0 0 1\n",
        "1 1\n0 1.5\n0 0 1\n",
        "1 1\n0 0\n0 2147483648 1\n",
        "1 2\n0 0\n0 0 1\n5 5\n-3\n",
        "0 1 4 4 -2147483648",
        "2000000000 1\n1 2\n",
    };
    for (const char* input : inputs) {
        SCOPED_TRACE(input);
        const dc::test::RunResult run = dc::test::runOnInput(input);
        ASSERT_EQ(run.status, 1) << run.describe(input);

        const disc_count::ReadResult parsed = disc_count::parse(input);
        ASSERT_FALSE(parsed.ok());
        EXPECT_EQ(parsed.error->kind, ReadError::Kind::Malformed);
        EXPECT_EQ(parsed.error->diagnostic() + "\n", run.err);
        EXPECT_EQ(parsed.error->exitStatus(), run.status);
        EXPECT_TRUE(parsed.records.points.empty() && parsed.records.discs.empty());

        const dc::test::TempDir dir;
        const std::string path = dir.write("file.in", input).string();
        const disc_count::ReadResult read = disc_count::readFile(path);
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error->source, path);
        EXPECT_EQ(read.error->line, parsed.error->line);
        EXPECT_EQ(read.error->message, parsed.error->message);
    }
    const disc_count::ReadResult named = disc_count::parse("1 1\n0 0\n0 0 -1\n", "other.in");
    ASSERT_FALSE(named.ok());
    EXPECT_EQ(named.error->diagnostic(),
              "disc-count: other.in:3: disc 1 of 1 has a negative radius (-1)");
}

TEST(Api, ReadFileSystemErrors) {
    const dc::test::TempDir dir;
    const std::filesystem::path missing = dir.path() / "file.in";
    disc_count::ReadResult read = disc_count::readFile(missing.string());
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error->kind, ReadError::Kind::System);
    EXPECT_EQ(read.error->exitStatus(), 2);
    EXPECT_EQ(read.error->diagnostic(),
              "disc-count: " + missing.string() + ": cannot open: No such file or directory");
    EXPECT_EQ(dc::test::runProgramIn(dir.path()).err,
              "disc-count: file.in: cannot open: No such file or directory\n");

    std::filesystem::create_directory(missing);
    read = disc_count::readFile(missing.string());
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error->kind, ReadError::Kind::System);
    EXPECT_EQ(read.error->line, 0);
    EXPECT_EQ(read.error->message, "cannot read: Is a directory");
}

TEST(Api, ReadFileGivesWhatParseGives) {
    const dc::Input input = dc::gen::generate(dc::gen::Shape::Edge, 8, 20000, 3000);
    const std::string text = dc::gen::formatInput(input);  // well over one read buffer
    const dc::test::TempDir dir;
    const disc_count::ReadResult read = disc_count::readFile(dir.write("file.in", text).string());
    ASSERT_TRUE(read.ok()) << read.error->diagnostic();
    EXPECT_EQ(read.records, disc_count::parse(text).records);
    EXPECT_EQ(read.records.points.size(), 20000u);
    EXPECT_EQ(read.records.discs.size(), 3000u);
}

}  // namespace
