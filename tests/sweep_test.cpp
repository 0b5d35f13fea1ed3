// The sweep against its plain twin (std::set, six-field events) on arbitrary inputs, where
// overlapping discs and repeated centres make the two-candidate rule visible, and against a
// brute force over all discs on inputs whose discs are disjoint.
#include "sweep.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "generator.hpp"
#include "overlap.hpp"
#include "reference_sweep.hpp"
#include "slabs.hpp"
#include "strategy.hpp"

namespace {

using dc::Disc;
using dc::HitCounts;
using dc::Point;

HitCounts sweep(std::vector<Point> points, const std::vector<Disc>& discs,
                const dc::CountTuning& tuning = {}) {
    dc::Input input{std::move(points), discs};
    return dc::countAll(input, tuning);
}

// Whether any two discs meet, over all pairs.
bool anyTwoMeet(std::span<const Disc> discs) {
    for (size_t i = 0; i < discs.size(); ++i)
        for (size_t j = i + 1; j < discs.size(); ++j)
            if (dc::discsMeet(discs[i], discs[j])) return true;
    return false;
}

// countAll asked for the overlap check as well: the same counts as without it, and a pair
// that really meets exactly where brute force finds one (the all-pairs search only up to a
// few thousand discs; beyond, only that a named pair meets).
HitCounts sweepChecked(std::vector<Point> points, const std::vector<Disc>& discs,
                       const dc::CountTuning& tuning, ::testing::AssertionResult& verdict) {
    dc::Input input{std::move(points), discs};
    std::optional<dc::DiscPair> met = dc::DiscPair{-1, -1};  // must be overwritten
    HitCounts hits = dc::countAll(input, tuning, &met);
    verdict = ::testing::AssertionSuccess();
    if (met) {
        const auto [a, b] = *met;
        if (a < 0 || a >= b || size_t(b) >= discs.size() ||
            !dc::discsMeet(discs[size_t(a)], discs[size_t(b)]))
            verdict = ::testing::AssertionFailure()
                      << "the check names discs " << a << " and " << b << ", which do not meet";
    } else if (discs.size() <= 3000 && anyTwoMeet(discs)) {
        verdict = ::testing::AssertionFailure() << "two discs meet and the check missed them";
    }
    return hits;
}

// How countAll may be asked to count: held to each strategy that this CPU can run, in bands of
// at least one, three and the usual number of discs (the small ones cut the inputs here
// wherever their discs allow), and with a list of two discs, past which the slab sweep gives
// way to the event sweep and the event sweep turns to its bitmap.
std::vector<dc::CountTuning> tunings() {
    std::vector<dc::CountTuning> all;
    for (const dc::Strategy strategy : dc::allStrategies()) {
        if (!dc::strategyRuns(strategy)) continue;
        for (const size_t perBand : {size_t{1}, size_t{3}, dc::kDiscsPerBand})
            all.push_back(dc::tuningFor(strategy, perBand));
        // Bridged bands of three discs wherever free lines leave a band of more than two.
        dc::CountTuning bridged = dc::tuningFor(strategy, 3);
        bridged.bridgedAbove = 2;
        all.push_back(bridged);
    }
    dc::CountTuning small;
    small.sweep.listCapacity = 2;
    all.push_back(small);
    // The slab sweep's overlap filter in its eight-lane form, which the processor's own
    // choice leaves out where it has AVX-512.
    if (dc::strategyRuns(dc::Strategy::Slabs)) {
        dc::CountTuning eight = dc::tuningFor(dc::Strategy::Slabs);
        eight.slabCheck = dc::VectorForm::Avx2;
        all.push_back(eight);
    }
    return all;
}

std::string describe(const dc::CountTuning& t) {
    return "bands of " + std::to_string(t.discsPerBand) +
           (t.bridgedAbove < dc::kBridgedAbove ? " (bridged)" : "") +
           (t.slabs ? ", slabs" : ", events") + ", list of " +
           std::to_string(t.sweep.listCapacity) +
           (t.sweep.wideLists ? " (AVX2 where it runs)" : " (SSE2)") +
           (t.slabCheck == dc::VectorForm::Avx2 ? ", eight-lane slab check" : "");
}

std::string describe(const std::vector<Point>& points, const std::vector<Disc>& discs) {
    std::ostringstream os;
    os << points.size() << " " << discs.size() << "\n";
    for (const Point p : points)
        os << p.x << " " << p.y << "\n";
    for (const Disc& d : discs)
        os << d.cx << " " << d.cy << " " << d.r << "\n";
    return os.str();
}

// countAll's counts under every tuning, against `expected`; on a mismatch, the tuning, the
// first disc whose count differs and (when `withInput`) the input, ready to paste.
::testing::AssertionResult countsUnderEveryTuning(const std::vector<Point>& points,
                                                  const std::vector<Disc>& discs,
                                                  const HitCounts& expected,
                                                  bool withInput = true) {
    for (const dc::CountTuning& t : tunings()) {
        auto verdict = ::testing::AssertionSuccess();
        const HitCounts got = sweepChecked(points, discs, t, verdict);
        if (!verdict) {
            verdict << " (" << describe(t) << ")";
            if (withInput) verdict << "\n" << describe(points, discs);
            return verdict;
        }
        if (got == expected) continue;
        auto failure = ::testing::AssertionFailure() << describe(t);
        if (got.size() != expected.size()) {
            failure << ": " << got.size() << " counts for " << expected.size() << " discs";
        } else {
            const auto at = std::mismatch(got.begin(), got.end(), expected.begin()).first;
            const auto disc = at - got.begin();
            failure << ": disc " << disc << " counted " << *at << ", expected "
                    << expected[static_cast<size_t>(disc)];
        }
        if (withInput) failure << "\n" << describe(points, discs);
        return failure;
    }
    return ::testing::AssertionSuccess();
}

// A named input, for the tables of cases below.
struct NamedInput {
    std::string what;
    std::vector<Disc> discs;
    std::vector<Point> points;
};

// For each case: the reference sweep's counts are brute force's, and countAll's under every
// tuning are the same (the input printed on a mismatch where withInput).
void expectCountsUnderEveryTuning(std::span<const NamedInput> cases, bool withInput = true) {
    for (const NamedInput& c : cases) {
        const HitCounts expected = dc::reference::bruteCounts(c.points, c.discs);
        ASSERT_EQ(dc::reference::sweepCounts(c.points, c.discs), expected) << c.what;
        EXPECT_TRUE(countsUnderEveryTuning(c.points, c.discs, expected, withInput)) << c.what;
    }
}

// Hand-made cases for the two-candidate rule; with overlapping discs the first candidate wins
// and a disc that is not a candidate gets nothing, however much it overlaps.
TEST(Sweep, CandidateRules) {
    struct Case {
        const char* what;
        std::vector<Point> points;
        std::vector<Disc> discs;
        HitCounts expected;
    };
    const Case cases[] = {
        {"smallest run: a point on the circle", {{3, 4}}, {{0, 0, 5}}, {1}},
        {"the centre itself", {{0, 0}}, {{0, 0, 5}}, {1}},
        {"two identical points", {{1, 1}, {1, 1}}, {{0, 0, 5}}, {2}},
        {"report follows input order",
         {{-50, 0}, {50, 0}, {51, 1}},
         {{50, 0, 3}, {-50, 0, 1}},
         {2, 1}},
        {"above every centre: only the last is tested", {{0, 9}}, {{0, 0, 2}, {0, 7, 3}}, {0, 1}},
        {"below every centre: only the first", {{0, -9}}, {{0, 0, 2}, {0, -7, 3}}, {0, 1}},
        {"points left of and between discs count for nobody",
         {{-10, 0}, {5, 0}, {20, 0}},
         {{0, 0, 2}, {10, 0, 2}},
         {0, 0}},
        {"points on the outermost discs' far edges count, those one beyond them do not",
         {{-3, 0}, {-2, 0}, {12, 0}, {13, 0}, {100, 0}},
         {{0, 0, 2}, {10, 0, 2}},
         {1, 1}},
        {"overlap: the lower bound wins over the disc before it",
         {{0, 1}},
         {{0, 0, 5}, {0, 2, 5}},
         {0, 1}},
        {"overlap: a disc that is not a candidate is never credited",
         {{0, 0}},
         {{0, -1, 1}, {0, 5, 100}, {0, 1, 1}},
         {0, 0, 1}},
        // Disc 1 opens first (x = -5) and keeps the centre; disc 0's close at x = 2 empties it.
        {"repeated centre: the first opened holds it, either close empties it",
         {{0, 0}, {4, 0}},
         {{0, 0, 1}, {0, 0, 5}},
         {0, 1}},
        {"rounding margin of a large disc counts",
         {{1'000'000'000, 10}},
         {{0, 0, 1'000'000'000}},
         {1}},
        {"no points", {}, {{0, 0, 1}}, {0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sweep(c.points, c.discs), c.expected) << c.what;
        EXPECT_EQ(dc::reference::sweepCounts(c.points, c.discs), c.expected) << c.what;
    }
}

bool disjoint(const Disc& a, const Disc& b) {
    const int64_t dx = int64_t{a.cx} - b.cx, dy = int64_t{a.cy} - b.cy, rr = int64_t{a.r} + b.r;
    return dx * dx + dy * dy > rr * rr;
}

// Every configuration of two discs with centres in [-2, 2]^2 and radii 0..2, swept over every
// point of [-5, 5]^2: disjoint ones against the brute force, all against the twin.
TEST(Sweep, EveryTinyPairOfDiscs) {
    std::vector<Point> grid;
    for (int32_t x = -5; x <= 5; ++x)
        for (int32_t y = -5; y <= 5; ++y)
            grid.push_back({x, y});
    std::vector<Disc> shapes;
    for (int32_t cx = -2; cx <= 2; ++cx)
        for (int32_t cy = -2; cy <= 2; ++cy)
            for (int32_t r = 0; r <= 2; ++r)
                shapes.push_back({cx, cy, r});
    for (const Disc& a : shapes) {
        for (const Disc& b : shapes) {
            const std::vector<Disc> discs = {a, b};
            const HitCounts got = sweep(grid, discs);
            ASSERT_EQ(got, dc::reference::sweepCounts(grid, discs)) << describe({}, discs);
            if (disjoint(a, b)) {
                ASSERT_EQ(got, dc::reference::bruteCounts(grid, discs)) << describe({}, discs);
            }
        }
    }
}

// Arbitrary random inputs, overlapping and repeated discs included, at several scales: the
// sweep must make exactly the twin's choices.
TEST(Sweep, MatchesTwinOnArbitraryInputs) {
    for (uint64_t seed = 1; seed <= 3000; ++seed) {
        std::mt19937_64 rng(seed);
        const int scaleBits = static_cast<int>(rng() % 31);
        const int64_t span = int64_t{1} << scaleBits;
        auto coord = [&] {
            return static_cast<int32_t>(static_cast<int64_t>(rng() % (2 * span + 1)) - span);
        };
        std::vector<Disc> discs(rng() % 12);
        for (Disc& d : discs)
            d = {coord(), coord(), static_cast<int32_t>(rng() % static_cast<uint64_t>(span + 1))};
        std::vector<Point> points(rng() % 40);
        for (Point& p : points)
            p = {coord(), coord()};
        const HitCounts expected = dc::reference::sweepCounts(points, discs);
        ASSERT_TRUE(countsUnderEveryTuning(points, discs, expected)) << "seed " << seed;
    }
}

// Hundreds of points and discs, overlapping, with centres distinct or repeated: the sweep
// finds ranks a chunk of points at a time and applies the due events of distinct centres
// opens first, so inputs must run across chunk ends with several events due at one point.
TEST(Sweep, MatchesTwinAcrossManyPointsAndEvents) {
    for (uint64_t seed = 1; seed <= 60; ++seed) {
        std::mt19937_64 rng(seed);
        const auto span = static_cast<int64_t>(8 + rng() % 200);
        auto coord = [&] {
            return static_cast<int32_t>(static_cast<int64_t>(rng() % (2 * span + 1)) - span);
        };
        const bool repeatCentres = seed % 3 == 0;
        std::vector<Disc> discs;
        std::vector<std::pair<int32_t, int32_t>> centres;
        const size_t discCount = 20 + rng() % 300;
        while (discs.size() < discCount) {
            const std::pair<int32_t, int32_t> c{coord(), coord()};
            if (!repeatCentres && std::find(centres.begin(), centres.end(), c) != centres.end())
                continue;
            centres.push_back(c);
            discs.push_back({c.first, c.second, static_cast<int32_t>(rng() % 6)});
        }
        std::vector<Point> points(200 + rng() % 1200);
        for (Point& p : points)
            p = {coord(), coord()};
        const HitCounts expected = dc::reference::sweepCounts(points, discs);
        ASSERT_TRUE(countsUnderEveryTuning(points, discs, expected)) << "seed " << seed;
    }
}

// Rows of more discs of one cy than the sort orders by cx: the slab sweep takes them in id
// order, which disjoint discs allow, and must notice discs of one row whose x ranges meet
// (overlapping, or sharing a centre) and count as the twin does after all.
TEST(Sweep, LongRowsOfOneCentreY) {
    for (uint64_t seed = 1; seed <= 120; ++seed) {
        std::mt19937_64 rng(seed);
        const int kind =
            static_cast<int>(seed % 3);  // 0 disjoint, 1 overlapping, 2 a shared centre
        std::vector<Disc> discs;
        const size_t rows = 1 + rng() % 3;
        for (size_t row = 0; row < rows; ++row) {
            const auto cy = static_cast<int32_t>(static_cast<int64_t>(row) * 40 - 40);
            const size_t count = dc::kShortRow + 1 + rng() % 60;
            int32_t x = -2000;
            for (size_t k = 0; k < count; ++k) {
                const auto r = static_cast<int32_t>(1 + rng() % 9);
                x += r;
                discs.push_back({x, cy, r});
                x += r + 1 + static_cast<int32_t>(rng() % 4);
            }
            if (kind == 1) {  // one disc more, across two of the row's
                const Disc& a = discs[discs.size() - 1 - rng() % (count - 1)];
                discs.push_back({a.cx + a.r, cy, a.r + 2});
            } else if (kind == 2) {
                const Disc& a = discs[discs.size() - 1 - rng() % count];
                discs.push_back({a.cx, cy, static_cast<int32_t>(rng() % 12)});
            }
        }
        std::shuffle(discs.begin(), discs.end(), rng);
        std::vector<Point> points(300 + rng() % 700);
        for (Point& p : points)
            p = {static_cast<int32_t>(static_cast<int64_t>(rng() % 3000) - 2100),
                 static_cast<int32_t>(static_cast<int64_t>(rng() % 120) - 60)};
        const HitCounts expected = dc::reference::sweepCounts(points, discs);
        if (kind == 0) {
            ASSERT_EQ(expected, dc::reference::bruteCounts(points, discs)) << "seed " << seed;
        }
        ASSERT_TRUE(countsUnderEveryTuning(points, discs, expected)) << "seed " << seed;
        // The slab sweep itself, on the rows as sortByRow leaves them: it must count the
        // disjoint rows without their order, and decline wherever two discs of a row meet
        // (counting those would credit the wrong disc).
        if (!dc::slabsAvailable()) continue;
        dc::SortScratch scratch;
        std::vector<dc::DiscRow> longRows;
        const std::vector<dc::ActiveDisc> byRow =
            dc::sortByRow(std::vector<Disc>(discs), scratch, longRows);
        ASSERT_EQ(longRows.size(), rows) << "seed " << seed;
        std::vector<int32_t> counts;
        const bool counted =
            dc::countBySlabs(points, byRow, false, 1024, scratch, counts) == dc::SlabCount::Counted;
        ASSERT_EQ(counted, kind == 0) << "seed " << seed;
        if (!counted) continue;
        HitCounts byId(discs.size(), 0);
        for (size_t i = 0; i < byRow.size(); ++i)
            byId[static_cast<size_t>(byRow[i].id)] = counts[i];
        EXPECT_EQ(byId, expected) << "seed " << seed;
    }
}

// Rows of one cy on both sides of the length that the disc sort orders at once (short rows
// in centre order from the start, longer ones left to the sweep or ordered later), their
// discs shuffled: apart, overlapping or sharing centres, where the order within a row and
// among equal centres decides which disc a point is credited to; at the int32 extremes too.
TEST(Sweep, RowsAroundTheShortRowLength) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    for (uint64_t seed = 1; seed <= 60; ++seed) {
        std::mt19937_64 rng(seed);
        const int kind = static_cast<int>(seed % 4);  // apart, overlapping, shared, extremes
        std::vector<Disc> discs;
        std::vector<Point> points;
        const size_t lengths[] = {2, dc::kShortRow - 1, dc::kShortRow, dc::kShortRow + 1};
        for (size_t row = 0; row < 4; ++row) {
            const size_t length = lengths[(row + seed) % 4];
            const int64_t cy = kind == 3 ? (row % 2 ? kMax - 1 - 10 * int64_t(row / 2)
                                                    : kMin + 1 + 10 * int64_t(row / 2))
                                         : static_cast<int64_t>(row) * 13 - 20;
            // At the extremes, rows end at the largest x or start at the least.
            const int64_t start =
                kind != 3 ? -2000
                          : (row % 2 ? int64_t{kMax} - 3 * static_cast<int64_t>(length) - 1
                                     : int64_t{kMin} + 1);
            int64_t x = start;
            for (size_t k = 0; k < length; ++k) {
                const auto r = static_cast<int32_t>(kind == 3 ? 1 : 1 + rng() % 4);
                const int32_t gap = kind == 1 ? -static_cast<int32_t>(rng() % 3) : 1;
                x += r;
                discs.push_back({static_cast<int32_t>(x), static_cast<int32_t>(cy), r});
                if (kind == 2 && rng() % 3 == 0)
                    discs.push_back({static_cast<int32_t>(x), static_cast<int32_t>(cy),
                                     static_cast<int32_t>(rng() % 3)});
                x += r + gap;
            }
            for (int64_t px = start - 1; px <= std::min<int64_t>(x + 1, kMax); ++px)
                for (int64_t dy = -2; dy <= 2; ++dy)
                    if (cy + dy >= kMin && cy + dy <= kMax && rng() % 3 == 0)
                        points.push_back({static_cast<int32_t>(px), static_cast<int32_t>(cy + dy)});
        }
        std::shuffle(discs.begin(), discs.end(), rng);
        std::shuffle(points.begin(), points.end(), rng);
        const HitCounts expected = dc::reference::sweepCounts(points, discs);
        if (kind == 0 || kind == 3) {
            ASSERT_EQ(expected, dc::reference::bruteCounts(points, discs)) << "seed " << seed;
        }
        ASSERT_TRUE(countsUnderEveryTuning(points, discs, expected)) << "seed " << seed;
    }
}

// Points in sweep order, which the slab sweep groups where they lie, and in any order, from
// one point to a few hundred: the sweep reads points eight at a time, and the last few of a
// list of any length must count as the others. Some points lie left of every disc and some
// right of every disc, near them and far off.
TEST(Sweep, PointsInSweepOrderOrNotAndFewOfThem) {
    for (uint64_t seed = 1; seed <= 48; ++seed) {
        std::mt19937_64 rng(seed);
        const auto coord = [&](int64_t span) {
            return static_cast<int32_t>(static_cast<int64_t>(rng() % (2 * span + 1)) - span);
        };
        std::vector<Disc> discs(1 + rng() % 60);
        for (Disc& d : discs)
            d = {coord(40), coord(40), static_cast<int32_t>(rng() % 6)};
        const size_t counts[] = {1, 2, 7, 8, 9, 15, 16, 17, 300};
        std::vector<Point> points(counts[seed % std::size(counts)]);
        for (Point& p : points) {
            const uint64_t where = rng() % 8;
            p = {where == 0   ? coord(1'000'000'000)
                 : where == 1 ? -50 - static_cast<int32_t>(rng() % 5)
                 : where == 2 ? 50 + static_cast<int32_t>(rng() % 5)
                              : coord(46),
                 coord(46)};
        }
        if (seed % 2 == 0) {
            std::sort(points.begin(), points.end(),
                      [](const Point& a, const Point& b) { return a.x < b.x; });
        }
        const HitCounts expected = dc::reference::sweepCounts(points, discs);
        ASSERT_TRUE(countsUnderEveryTuning(points, discs, expected)) << "seed " << seed;
    }
}

// countHits, with the held discs kept in lists of several sizes or in the bitmap alone, must
// count as countAll does, also where discs overlap and many expire unseen between two points.
TEST(Sweep, CountHitsWithClosesMatchesCountAll) {
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        std::mt19937_64 rng(seed);
        const auto span = static_cast<int64_t>(8 + rng() % 300);
        auto coord = [&] {
            return static_cast<int32_t>(static_cast<int64_t>(rng() % (2 * span + 1)) - span);
        };
        std::vector<Disc> discs(rng() % 400);
        for (Disc& d : discs)
            d = {coord(), coord(), static_cast<int32_t>(rng() % 8)};
        std::vector<Point> points(rng() % 1500);
        for (Point& p : points)
            p = {coord(), coord()};
        const dc::ActiveDiscSet empty = dc::makeActiveDiscSet(discs);
        const dc::EventQueue events = dc::makeEventQueue(empty.discs);
        std::vector<Point> sorted = points;
        dc::sortPoints(sorted);
        const HitCounts expected = sweep(points, discs);
        // Held lists of every few sizes make the sweep move its discs between the list and
        // the bitmap within and between chunks; 0 keeps them in the bitmap. Each through the
        // SSE2 passes and, where the CPU has them, the AVX2 ones.
        for (const size_t capacity : {0u, 1u, 2u, 5u, 9u, 16u, 64u}) {
            for (const bool wide : {false, true}) {
                dc::ActiveDiscSet set = empty;
                ASSERT_EQ(dc::countHits(sorted, set, events, {capacity, wide}), expected)
                    << "seed " << seed << " capacity " << capacity << " wide " << wide << "\n"
                    << describe(points, discs);
            }
        }
    }
}

// Valid inputs of every generated shape and many sizes, small radii to 10^9: the sweep must
// equal the brute force over all discs, which the twin must equal too.
TEST(Sweep, MatchesBruteForceOnGeneratedInputs) {
    for (const dc::gen::Shape shape : dc::gen::allShapes()) {
        for (uint64_t seed = 1; seed <= 60; ++seed) {
            const int64_t discs = static_cast<int64_t>(seed * 7 % 97);
            const int64_t points = static_cast<int64_t>(seed * 13 % 301);
            const dc::Input input = dc::gen::generate(shape, seed, points, discs);
            const HitCounts brute = dc::reference::bruteCounts(input.points, input.discs);
            ASSERT_EQ(brute, dc::reference::sweepCounts(input.points, input.discs))
                << dc::gen::shapeName(shape) << " seed " << seed;
            ASSERT_TRUE(countsUnderEveryTuning(input.points, input.discs, brute))
                << dc::gen::shapeName(shape) << " seed " << seed;
        }
    }
}

// One pair that meets among 100,000 disjoint discs of every generated shape (a disc moved to
// touch its neighbour in the list, or put on its place): countAll's check names a pair that
// meets, whichever band or way of counting the pair falls to, and none before the move; the
// counts are those of the run without the check. countAll's own choice at 100,000 discs,
// every other strategy at 10,000.
TEST(Sweep, CheckFindsOnePairHiddenAmongManyDiscs) {
    for (const dc::gen::Shape shape : dc::gen::allShapes()) {
        for (const dc::Strategy strategy : dc::allStrategies()) {
            if (!dc::strategyRuns(strategy)) continue;
            const bool chosen = strategy == dc::Strategy::Chosen;
            const dc::Input valid =
                dc::gen::generate(shape, 5, chosen ? 20'000 : 2'000, chosen ? 100'000 : 10'000);
            const size_t k = valid.discs.size() / 3, j = k + 1;
            std::vector<Disc> touching = valid.discs;
            touching[k].cx = static_cast<int32_t>(std::clamp<int64_t>(
                int64_t{valid.discs[j].cx} + valid.discs[j].r + valid.discs[k].r,
                std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
            touching[k].cy = valid.discs[j].cy;
            std::vector<Disc> repeated = valid.discs;
            repeated[k] = repeated[j];
            const dc::CountTuning tuning = dc::tuningFor(strategy);
            struct Variant {
                const char* what;
                const std::vector<Disc>& discs;
                bool meet;
            };
            const Variant variants[] = {{"valid", valid.discs, false},
                                        {"one disc moved to touch another", touching, true},
                                        {"one disc on another's place", repeated, true}};
            for (const Variant& v : variants) {
                if (!chosen && !v.meet) continue;
                SCOPED_TRACE(std::string(dc::gen::shapeName(shape)) + " by " +
                             std::string(dc::strategyName(strategy)) + ", " + v.what);
                dc::Input input{valid.points, v.discs};
                std::optional<dc::DiscPair> met;
                const HitCounts counts = dc::countAll(input, tuning, &met);
                if (chosen && &v.discs == &touching) {
                    EXPECT_EQ(counts, sweep(valid.points, v.discs, tuning));
                }
                if (!v.meet) {
                    EXPECT_FALSE(met);
                    continue;
                }
                ASSERT_TRUE(met);
                EXPECT_LT(met->first, met->second);
                EXPECT_TRUE(
                    dc::discsMeet(v.discs[size_t(met->first)], v.discs[size_t(met->second)]));
            }
        }
    }
}

// Every centre, the four points where each circle meets its axes, one just outside each
// disc, and `spread` more anywhere in the discs' bounding box.
std::vector<Point> pointsAround(const std::vector<Disc>& discs, size_t spread, uint64_t seed) {
    std::vector<Point> points;
    int32_t x0 = std::numeric_limits<int32_t>::max(), x1 = std::numeric_limits<int32_t>::min();
    int32_t y0 = x0, y1 = x1;
    for (const Disc& d : discs) {
        points.insert(points.end(), {{d.cx, d.cy},
                                     {d.cx - d.r, d.cy},
                                     {d.cx + d.r, d.cy},
                                     {d.cx, d.cy - d.r},
                                     {d.cx, d.cy + d.r},
                                     {d.cx + d.r + 1, d.cy}});
        x0 = std::min(x0, d.cx - d.r);
        x1 = std::max(x1, d.cx + d.r);
        y0 = std::min(y0, d.cy - d.r);
        y1 = std::max(y1, d.cy + d.r);
    }
    std::mt19937_64 rng(seed);
    std::uniform_int_distribution<int32_t> x(x0, x1), y(y0, y1);
    for (size_t i = 0; i < spread; ++i)
        points.push_back({x(rng), y(rng)});
    return points;
}

// A square lattice of radius-10 discs 21 apart, n by n, a radius-3 disc in the middle of each
// gap (14.1 from the four around it) and one disc of radius 40 to the right: the radius-10
// discs are the large ones of the split, and every small disc has dozens of them in reach.
std::vector<Disc> latticeWithGaps(int32_t n) {
    std::vector<Disc> discs;
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) {
            discs.push_back({21 * i, 21 * j, 10});
            if (i + 1 < n && j + 1 < n) discs.push_back({21 * i + 10, 21 * j + 10, 3});
        }
    discs.push_back({21 * n + 60, 10 * n, 40});
    return discs;
}

// A lattice of 150 x 20 radius-1 discs 6 apart with 30 radius-12 discs among them in place of
// the small ones they would meet: every large disc reaches the small discs of a strip across
// the lattice, so the walk by cy is too long, and the small discs far outnumber the large.
std::vector<Disc> fewLargeAmongSmall() {
    std::vector<Disc> large;
    for (int32_t k = 0; k < 30; ++k)
        large.push_back({15 + 29 * k, 20 + 21 * (k % 4), 12});
    std::vector<Disc> discs = large;
    for (int32_t i = 0; i < 150; ++i)
        for (int32_t j = 0; j < 20; ++j) {
            const Disc small{6 * i, 6 * j, 1};
            if (std::none_of(large.begin(), large.end(),
                             [&](const Disc& l) { return dc::discsMeet(l, small); }))
                discs.push_back(small);
        }
    return discs;
}

// Two lines of eight radius-1000 discs, `pitch` apart, along y = oy and y = oy + 6,000 from
// x = ox, each disc with a patch of 7 x 7 discs of radius `small` (0 or 1) 3 apart just to its
// right: each patch crowds one cell of the cell count, and every small disc lies within
// reach of a line of large ones in y.
std::vector<Disc> patchesInLines(int32_t pitch, int32_t small = 1, int32_t ox = 0, int32_t oy = 0) {
    std::vector<Disc> discs;
    for (const int32_t y : {oy, oy + 6'000})
        for (int32_t k = 0; k < 8; ++k) {
            const int32_t x = ox + k * pitch;
            discs.push_back({x, y, 1000});
            for (int32_t i = 0; i < 7; ++i)
                for (int32_t j = 0; j < 7; ++j)
                    discs.push_back({x + 1005 + 3 * i, y + 3 * j - 9, small});
        }
    return discs;
}

// Bands of two sizes of disc that crowd the cell count's cells are counted in two parts by
// size, each checked as it is counted, after the small discs are tested against the large
// ones they may reach: by a walk by cy where it takes few tests (a column of large discs
// across a row of small ones, whose runs the walk finds by cursors at 2,000 discs and by
// bisection at 20,000), else by a grid of the large discs (blocks of large discs with
// clusters of small ones between; large discs far apart in lines, which widen its cells, and
// near), which gives up where the large discs near the small ones are too many to test (small
// discs in the gaps of a lattice of large ones; the band is then checked whole). In each, one
// small disc moved to touch only one of the largest discs, above, below, left or right of it
// (the last in the list with room there), and one unit further, where it meets none: the
// check names that pair, or none; the counts are brute force's where the discs are disjoint
// and those of the run without the check where they meet. The unmoved discs under every
// tuning, against the reference sweep.
TEST(Sweep, CheckFindsASmallDiscTouchingOnlyALargeOne) {
    struct Case {
        std::string what;
        dc::Input input;
    };
    const auto generated = [](dc::gen::Shape shape, int64_t parameter, int64_t discs) {
        return dc::gen::generate({shape, parameter, dc::gen::Order::Shuffled}, 3, 10'000, discs);
    };
    const auto around = [](std::vector<Disc> discs) {
        std::vector<Point> points = pointsAround(discs, 5'000, 11);
        return dc::Input{std::move(points), std::move(discs)};
    };
    const Case cases[] = {
        {"a column of large discs across a row of 2,000",
         generated(dc::gen::Shape::SubBucket, 0, 2'000)},
        {"a column of large discs across a row of 20,000",
         generated(dc::gen::Shape::SubBucket, 0, 20'000)},
        {"blocks of large discs, clusters of 33 small ones between",
         generated(dc::gen::Shape::CellFill, 33, 3'000)},
        {"small discs in the gaps of a lattice of large ones", around(latticeWithGaps(30))},
        {"a few large discs among many small ones", around(fewLargeAmongSmall())},
        {"large discs far apart in lines, patches of small ones", around(patchesInLines(125'000))},
        {"large discs near in lines, patches of small ones", around(patchesInLines(2'100))},
        {"large discs near in lines, patches of radius-0 ones", around(patchesInLines(2'100, 0))},
        {"large discs in lines at the ends of int32, patches of small ones",
         around(patchesInLines(2'100, 1, std::numeric_limits<int32_t>::max() - 20'000,
                               std::numeric_limits<int32_t>::min() + 1'010))},
    };
    struct Side {
        const char* what;
        int64_t dx, dy;
    };
    const Side sides[] = {{"above", 0, 1}, {"below", 0, -1}, {"left", -1, 0}, {"right", 1, 0}};
    for (const Case& c : cases) {
        const std::vector<Disc>& valid = c.input.discs;
        EXPECT_TRUE(countsUnderEveryTuning(
            c.input.points, valid, dc::reference::sweepCounts(c.input.points, valid), false))
            << c.what;
        int32_t largest = 0;
        for (const Disc& d : valid)
            largest = std::max(largest, d.r);
        size_t k = 0;  // a small disc
        while (valid[k].r >= largest / 4)
            ++k;
        // The discs that meet disc k of `discs`.
        const auto meeting = [k](const std::vector<Disc>& discs) {
            std::vector<size_t> meets;
            for (size_t i = 0; i < discs.size(); ++i)
                if (i != k && dc::discsMeet(discs[i], discs[k])) meets.push_back(i);
            return meets;
        };
        for (const Side& side : sides) {
            // Disc k moved to `gap` beyond touching disc i on this side.
            const auto movedTo = [&](size_t i, int64_t gap) {
                std::vector<Disc> moved = valid;
                const int64_t d = int64_t{valid[i].r} + valid[k].r + gap;
                moved[k].cx = static_cast<int32_t>(valid[i].cx + side.dx * d);
                moved[k].cy = static_cast<int32_t>(valid[i].cy + side.dy * d);
                return moved;
            };
            size_t big = valid.size();
            for (size_t i = valid.size(); i-- > 0 && big == valid.size();)
                if (valid[i].r == largest && meeting(movedTo(i, 0)) == std::vector<size_t>{i} &&
                    meeting(movedTo(i, 1)).empty())
                    big = i;
            ASSERT_LT(big, valid.size()) << c.what << ": no room " << side.what;
            for (const int64_t gap : {0, 1}) {
                const std::vector<Disc> moved = movedTo(big, gap);
                // Brute force, or past a few thousand discs the reference sweep (which
                // equals it on disjoint discs).
                const HitCounts expected = gap == 0 ? HitCounts{}
                                           : moved.size() <= 3'000
                                               ? dc::reference::bruteCounts(c.input.points, moved)
                                               : dc::reference::sweepCounts(c.input.points, moved);
                for (const dc::Strategy strategy :
                     {dc::Strategy::Chosen, dc::Strategy::Cells, dc::Strategy::Split}) {
                    SCOPED_TRACE(c.what + ", " + side.what + ", gap " + std::to_string(gap) + ", " +
                                 std::string(dc::strategyName(strategy)));
                    const dc::CountTuning tuning = dc::tuningFor(strategy);
                    dc::Input input{c.input.points, moved};
                    std::optional<dc::DiscPair> met;
                    const HitCounts counts = dc::countAll(input, tuning, &met);
                    if (gap == 0) {
                        EXPECT_EQ(counts, sweep(c.input.points, moved, tuning));
                        ASSERT_TRUE(met);
                        EXPECT_EQ(*met, (dc::DiscPair{static_cast<int32_t>(std::min(k, big)),
                                                      static_cast<int32_t>(std::max(k, big))}));
                    } else {
                        EXPECT_EQ(counts, expected);
                        EXPECT_FALSE(met);
                    }
                }
            }
        }
    }
}

// One larger input per shape, where the set holds thousands of discs and buckets fill up;
// shuffled, in sweep order (points by x, discs by cx - r) and in its reverse, which the
// point sort and the event queue take without their radix passes where they can.
TEST(Sweep, MatchesTwinOnLargerGeneratedInputs) {
    for (const dc::gen::Shape shape : dc::gen::allShapes()) {
        for (const dc::gen::Order order :
             {dc::gen::Order::Shuffled, dc::gen::Order::Sorted, dc::gen::Order::Reversed}) {
            const dc::gen::ShapeChoice choice{shape, dc::gen::defaultParameter(shape), order};
            const dc::Input input = dc::gen::generate(choice, 99, 20'000, 5'000);
            const HitCounts expected = dc::reference::sweepCounts(input.points, input.discs);
            ASSERT_TRUE(countsUnderEveryTuning(input.points, input.discs, expected, false))
                << dc::gen::choiceName(choice);
        }
    }
}

// sortPoints orders by x and keeps every point, the points of one x in any order: on points
// in any order, on points already in that order (equal x in any y order) or in its reverse
// (x descending, equal x in any y order), and on such points with one step back (forward) at
// the end or at the start.
TEST(Sweep, SortPointsSortsByX) {
    std::mt19937_64 rng(7);
    std::vector<Point> any(5000);
    for (Point& p : any)
        p = {static_cast<int32_t>(rng() % 100) - 50, static_cast<int32_t>(rng())};
    const auto byX = [](const Point& a, const Point& b) { return a.x < b.x; };
    const auto byXThenY = [](const Point& a, const Point& b) {
        return std::pair(a.x, a.y) < std::pair(b.x, b.y);
    };
    std::vector<Point> inOrder = any;
    std::stable_sort(inOrder.begin(), inOrder.end(), byX);
    std::vector<Point> backAtEnd = inOrder;
    backAtEnd.push_back({-51, 0});
    std::vector<Point> backAtStart = inOrder;
    backAtStart.insert(backAtStart.begin(), {50, 1});
    std::vector<Point> reversed(inOrder.rbegin(), inOrder.rend());
    std::vector<Point> onAtEnd = reversed;
    onAtEnd.push_back({51, 0});
    std::vector<Point> onAtStart = reversed;
    onAtStart.insert(onAtStart.begin(), {-51, 1});
    for (const std::vector<Point>& points :
         {any, inOrder, backAtEnd, backAtStart, reversed, onAtEnd, onAtStart}) {
        std::vector<Point> sorted = points;
        dc::sortPoints(sorted);
        EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(), byX));
        std::vector<Point> expected = points;
        std::sort(expected.begin(), expected.end(), byXThenY);
        std::sort(sorted.begin(), sorted.end(), byXThenY);
        EXPECT_EQ(sorted, expected);
    }
}

// Every integer spot of the box [x0, x1] x [y0, y1].
void addSpots(std::vector<Point>& points, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
    for (int32_t x = x0; x <= x1; ++x)
        for (int32_t y = y0; y <= y1; ++y)
            points.push_back({x, y});
}

// `count` discs of radius 2 stacked on x = cx from y0 up, 5 apart: all cross the lines
// cx - 2 to cx + 2, and no two are closer than the clearance.
void addColumn(std::vector<Disc>& discs, int32_t cx, int32_t y0, size_t count) {
    for (size_t j = 0; j < count; ++j)
        discs.push_back({cx, y0 + 5 * static_cast<int32_t>(j), 2});
}

// The counts on both sides of every threshold the sweep keeps, under every strategy: the
// held lists' capacities (how many discs may cross one vertical line before the list gives
// way to the bitmap, and the slab sweep to the event sweep), the point at which the bitmap
// hands its discs back to a list, a column closing where the next opens (the list holds
// both for a moment), the rows that the disc sort leaves unordered, the buckets of the
// rank index that take a search, or an index, of their own, and the held discs that the
// bitmap sweep copies out while they stand still.
TEST(Sweep, BothSidesOfEveryThreshold) {
    std::vector<NamedInput> cases;
    const auto column = [&](size_t count) {
        NamedInput c{"a column of " + std::to_string(count) + " discs", {}, {}};
        addColumn(c.discs, 0, 0, count);
        addSpots(c.points, -3, 3, -3, 5 * static_cast<int32_t>(count));
        cases.push_back(std::move(c));
    };
    // Columns side by side, each closing where the next opens, of the given heights; the
    // points cover each column's box, a few hundred of them a column at least, so that the
    // sweep's chunks of points end inside columns of either height.
    const auto columns = [&](const std::vector<size_t>& heights, const std::string& what) {
        NamedInput c{what, {}, {}};
        int32_t x = 0;
        for (const size_t h : heights) {
            addColumn(c.discs, x, 2 * (x % 2), h);
            addSpots(c.points, x - 2, x + 2, -2, 5 * static_cast<int32_t>(h));
            x += 5;
        }
        cases.push_back(std::move(c));
    };
    // The slab sweep credits a slab's points by lane permutes over lists of up to 16, 32 and
    // 64 entries, and one by one past that.
    for (const size_t count : {16, 17, 32, 33, 64, 65})
        column(count);
    for (const size_t capacity : {dc::kHeldListCapacity, dc::kWideHeldListCapacity}) {
        for (const size_t count : {capacity - 1, capacity, capacity + 1})
            column(count);
        const std::string of = " (list of " + std::to_string(capacity) + ")";
        columns({capacity / 2, capacity / 2}, "a column closing where an equal one opens" + of);
        columns({capacity / 2 + 1, capacity / 2 + 1},
                "a column closing where an equal one opens, one more each" + of);
        columns({capacity + 1, capacity / 2, capacity + 1, capacity / 2, capacity + 1},
                "columns past the list and of half of it, in turn" + of);
        columns({capacity + 1, capacity / 2 + 1, capacity + 1, capacity / 2 + 1},
                "columns past the list and of one more than half of it, in turn" + of);
    }
    // Rows of one cy, up to and past the length that the disc sort orders, and a row in one
    // bucket of the rank index, beside discs spread far apart in y so that the index's
    // buckets are wide: up to and past the keys a bucket searches without bisection, and
    // past those it searches without an index of its own.
    for (const size_t length : {dc::kShortRow, dc::kShortRow + 1, dc::kKeyPad, dc::kKeyPad + 1,
                                dc::kCrowded, dc::kCrowded + 1}) {
        NamedInput c{
            "a row of " + std::to_string(length) + " discs of one cy among spread discs", {}, {}};
        for (int32_t j = 0; j < 40; ++j)
            c.discs.push_back({7 * j, (j - 20) * 1'000'000 + 500'000, 3});
        for (size_t k = 0; k < length; ++k)
            c.discs.push_back({5 * static_cast<int32_t>(k), 0, 2});
        addSpots(c.points, -3, 5 * static_cast<int32_t>(length) + 2, -3, 3);
        addSpots(c.points, -3, 290, 499'996, 500'004);
        cases.push_back(std::move(c));
    }
    // The same row with a disc far out on its cy: the row's keys then share one bucket of
    // that bucket's own index, up to and past the keys that take an index of their own again.
    for (const size_t length : {dc::kCrowded, dc::kCrowded + 1, size_t{300}}) {
        NamedInput c{
            "a row of " + std::to_string(length) + " discs of one cy beside a disc far out on it",
            {},
            {}};
        for (int32_t j = 0; j < 40; ++j)
            c.discs.push_back({7 * j, (j - 20) * 1'000'000 + 500'000, 3});
        c.discs.push_back({-1'000'000'000, 0, 2});
        for (size_t k = 0; k < length; ++k)
            c.discs.push_back({5 * static_cast<int32_t>(k), 0, 2});
        addSpots(c.points, -3, 5 * static_cast<int32_t>(length) + 2, -3, 3);
        addSpots(c.points, -1'000'000'003, -999'999'997, -3, 3);
        addSpots(c.points, -3, 290, 499'996, 500'004);
        cases.push_back(std::move(c));
    }
    // Every point on the line x = 2 through two columns side by side that leave no line
    // free, so that after the first chunk of points the held discs stand still: for as many
    // points as the bitmap sweep waits before it copies them out and one fewer, with held
    // discs up to and past as many as it copies.
    for (const size_t heldCount : {size_t{300}, dc::kQuietCapacity, dc::kQuietCapacity + 1}) {
        for (const size_t still : {2 * heldCount - 1, 2 * heldCount}) {
            NamedInput c{std::to_string(heldCount) + " discs held still for " +
                             std::to_string(still) + " points",
                         {},
                         {}};
            const size_t left = (heldCount + 1) / 2;
            addColumn(c.discs, 0, 0, left);
            addColumn(c.discs, 4, 2, heldCount - left);
            const auto top = static_cast<int32_t>(5 * left);
            for (size_t k = 0; k < dc::kRankChunk + still; ++k)
                c.points.push_back({2, static_cast<int32_t>(k * 7 % static_cast<size_t>(top))});
            cases.push_back(std::move(c));
        }
    }
    // Discs split by size where some are under a quarter of the largest radius (40 here): at
    // 9 and 10 across the line, and discs of four sizes, each under a quarter of the next,
    // which take more splits than the count makes; packed in a block that the points cover.
    for (const std::vector<int32_t>& radii :
         {std::vector<int32_t>{40, 9}, {40, 10}, {400, 90, 20, 4}, {400, 100, 25, 6}}) {
        NamedInput c{"a block of discs of radii", {}, {}};
        for (const int32_t r : radii)
            c.what.append(1, ' ').append(std::to_string(r));
        int32_t y = 0;
        for (const int32_t r : radii) {
            for (int32_t k = 0; k < 12; ++k)
                c.discs.push_back({k * (2 * r + 1), y + r, r});
            y += 2 * r + 1;
        }
        const int32_t step = radii[0] / 30 + 1;  // a few tens of thousands of points
        for (int32_t x = -5; x <= 12 * (2 * radii[0] + 1); x += step)
            for (int32_t py = -5; py <= y + 5; py += step)
                c.points.push_back({x, py});
        cases.push_back(std::move(c));
    }
    ASSERT_NO_FATAL_FAILURE(expectCountsUnderEveryTuning(cases, false));
}

// `passes` passes over `spots`, each spot `run` times in a row in each: a spot's runs are
// separated in input order by the other spots, and after the sort by x by those of its x.
std::vector<Point> repeated(const std::vector<Point>& spots, size_t passes, size_t run = 1) {
    std::vector<Point> points;
    for (size_t k = 0; k < passes; ++k)
        for (const Point p : spots)
            points.insert(points.end(), run, p);
    return points;
}

// Copies of one point earn what the first one did, however they lie in sweep order: next to
// each other, between other points of their x, at an x where discs open and close, on a
// disc's circle and one step outside it, and all points at one spot among few discs and
// among more than a held list takes, past chunks of points and the bitmap sweep's copy of
// its still discs.
TEST(Sweep, RepeatedPoints) {
    std::vector<NamedInput> cases;
    const std::vector<Disc> pair = {{0, 0, 5}, {20, 3, 5}};
    cases.push_back({"adjacent copies, in, on and outside a disc", pair, [] {
                         std::vector<Point> p;
                         for (const Point q : {Point{1, 1}, Point{3, 4}, Point{4, 4}, Point{20, 3},
                                               Point{-5, 0}, Point{-6, 0}, Point{100, 0}})
                             p.insert(p.end(), 37, q);
                         return p;
                     }()});
    cases.push_back({"copies between other points of their x", pair,
                     repeated({{3, 4}, {3, -4}, {3, 5}, {3, 0}, {3, 4}, {3, -5}}, 9)});
    // The second disc opens at x = 15 (cx - r), where the first has closed (it closes after
    // x = 5); a third opens at x = 5 where the first still holds its edge.
    cases.push_back({"copies at an x where discs open and close, interleaved with others",
                     {{0, 0, 5}, {20, 3, 5}, {11, 20, 6}, {11, -20, 6}},
                     repeated({{5, 0},
                               {5, 20},
                               {5, -20},
                               {5, 1},
                               {15, 3},
                               {15, 20},
                               {15, -3},
                               {17, 20},
                               {17, -14},
                               {6, 0},
                               {25, 3},
                               {26, 3}},
                              5, 3)});
    // Every point at one spot: on the circle of a disc of a column, at its centre, between
    // two discs, and below them all; columns shorter than the list, and longer than either
    // list's capacity, so that the bitmap sweep holds them still past its wait.
    for (const size_t count : {size_t{1}, size_t{3}, size_t{40}, size_t{300}}) {
        for (const Point spot : {Point{0, 2}, Point{0, 5 * static_cast<int32_t>(count / 2)},
                                 Point{1, 8}, Point{0, -3}}) {
            NamedInput c{"3,000 points at (" + std::to_string(spot.x) + ", " +
                             std::to_string(spot.y) + ") in a column of " + std::to_string(count),
                         {},
                         std::vector<Point>(3000, spot)};
            addColumn(c.discs, 0, 0, count);
            cases.push_back(std::move(c));
        }
    }
    // Columns in turn past the list's capacity and of half of it, each closing where the next
    // opens, with each spot of their boxes three times, in three passes: copies at every
    // x where discs open and close, in the list and in the bitmap.
    for (const size_t capacity : {dc::kHeldListCapacity, dc::kWideHeldListCapacity}) {
        NamedInput c{"copies across columns past the list of " + std::to_string(capacity) +
                         " and of half of it",
                     {},
                     {}};
        std::vector<Point> spots;
        int32_t x = 0;
        for (const size_t h : {capacity + 1, capacity / 2, capacity + 1}) {
            addColumn(c.discs, x, 2 * (x % 2), h);
            addSpots(spots, x - 2, x + 2, -2, 5 * static_cast<int32_t>(h));
            x += 5;
        }
        c.points = repeated(spots, 2, 3);
        cases.push_back(std::move(c));
    }
    ASSERT_NO_FATAL_FAILURE(expectCountsUnderEveryTuning(cases, false));
}

// Random inputs whose points are copies of a few spots, in random order, against the twin:
// overlapping discs and shared centres included, where the first candidate must still win.
TEST(Sweep, MatchesTwinOnCopiesOfFewSpots) {
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        std::mt19937_64 rng(seed);
        const auto span = static_cast<int64_t>(8 + rng() % 60);
        auto coord = [&] {
            return static_cast<int32_t>(static_cast<int64_t>(rng() % (2 * span + 1)) - span);
        };
        std::vector<Disc> discs(20 + rng() % 300);
        for (Disc& d : discs)
            d = {coord(), coord(), static_cast<int32_t>(rng() % 6)};
        std::vector<Point> spots(1 + rng() % 30);
        for (Point& p : spots)
            p = {coord() / 4, coord()};
        std::vector<Point> points(300 + rng() % 1500);
        for (Point& p : points)
            p = spots[rng() % spots.size()];
        const HitCounts expected = dc::reference::sweepCounts(points, discs);
        ASSERT_TRUE(countsUnderEveryTuning(points, discs, expected)) << "seed " << seed;
    }
}

// Centres, radii and points at the ends of int32, under every strategy. The held discs'
// containment forms bound |dy| so that the sum of squares cannot wrap: a point 2^32 - 1
// below a disc of radius 2^31 - 1 centred on the top line, with dx = 100,000, would wrap to a
// sum within the radius without it. The two discs here keep the clearance: their centres
// are 2^32 - 1 apart, the sum of their radii plus one.
TEST(Sweep, CoordinatesAtTheEndsOfInt32) {
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    const Disc top{0, kMax, kMax};
    const Disc bottom{0, kMin, kMax};
    // Points along the bottom line to the right of the centres (the top disc comes first
    // after them in centre order), and along the top line to the left (the bottom disc comes
    // last before them), at x offsets whose squares wrap with (2^32 - 1)^2.
    std::vector<Point> far;
    for (int32_t k = 0; k < 64; ++k) {
        far.push_back({100'000 + 1'000 * k, kMin});
        far.push_back({-100'000 - 1'000 * k, kMax});
    }
    std::vector<Point> corners = {{0, kMax},    {0, kMin},    {kMax, kMax}, {kMin, kMax},
                                  {kMax, kMin}, {kMin, kMin}, {kMin, 0},    {kMax, 0},
                                  {0, 0},       {1, 0},       {0, -1}};
    std::vector<Point> all = far;
    all.insert(all.end(), corners.begin(), corners.end());
    const NamedInput cases[] = {
        {"the top disc alone, points 2^32 - 1 below its centre", {top}, far},
        {"the bottom disc alone, points 2^32 - 1 above its centre", {bottom}, far},
        {"both discs, each point's first candidate the far one", {top, bottom}, all},
        {"both discs and discs on the left and right ends",
         {top, bottom, {kMax, 0, 5}, {kMin, 0, 5}},
         [] {
             std::vector<Point> p = {{kMax, 5},     {kMax, -5},    {kMin, 5},     {kMin, -5},
                                     {kMax - 5, 0}, {kMin + 5, 0}, {kMax - 6, 0}, {kMin + 6, 0}};
             return p;
         }()},
        {"both discs and a column of 40 small ones between them at the right end",
         [&] {
             std::vector<Disc> d = {top, bottom};
             addColumn(d, kMax - 3, -100, 40);
             return d;
         }(),
         [&] {
             std::vector<Point> p = all;
             addSpots(p, kMax - 6, kMax - 1, -103, 100);
             return p;
         }()},
        {"a disc of the largest radius on the far corner",
         {{kMax, kMax, kMax}},
         {{kMin, kMin}, {0, 0}, {1, 1}, {kMax, 0}, {0, kMax}, {kMax, kMin + 1}}},
    };
    ASSERT_NO_FATAL_FAILURE(expectCountsUnderEveryTuning(cases));
    // Of the far points, those on the bottom line lie in the bottom disc (64) and those on
    // the top line in the top disc (64); none in the other.
    EXPECT_EQ(sweep(far, {top, bottom}), (HitCounts{64, 64}));
    EXPECT_EQ(sweep(far, {top}), (HitCounts{64}));
    EXPECT_EQ(sweep(far, {bottom}), (HitCounts{64}));
}

// The slab sweep's check in each of its vector forms on pairs at the edge of meeting: touching
// (at exactly r1 + r2, along an axis and along a 3-4-5 diagonal, never in a row of one cy) and a
// unit of radius or of distance short of it, with radii of 0, of about 1e9 and summing past 2^31,
// where a float test cannot tell the two apart and the exact one must; alone, and opening beside
// columns of 20, 44 and 100 wide discs that cross the same lines, so that the pair's entries lie
// past the list's first sixteen, in the upper half of a step of either form, and in lists of
// every length up to and past 64. The check names the pair exactly where it meets; the counts
// of the disjoint ones are brute force's.
class SlabCheckForms : public ::testing::TestWithParam<dc::VectorForm> {};

TEST_P(SlabCheckForms, FindsExactlyThePairsThatMeet) {
    const dc::VectorForm form = GetParam();
    if (!dc::strategyRuns(dc::Strategy::Slabs))
        GTEST_SKIP() << "the slab sweep needs AVX2, which this processor lacks";
    if (form == dc::VectorForm::Avx512 && !dc::cpuHas(dc::CpuFeature::Avx512F))
        GTEST_SKIP() << "the sixteen-lane form needs AVX-512 F, which this processor lacks";
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    struct PairCase {
        const char* what;
        Disc a, b;
        bool meet;
        bool small;  // fits above the column
    };
    const PairCase pairs[] = {
        {"touching along y", {0, 0, 3}, {0, 7, 4}, true, true},
        {"a unit apart along y", {0, 0, 3}, {0, 8, 4}, false, true},
        {"a radius-0 disc on the rim", {0, 0, 5}, {3, 4, 0}, true, true},
        {"a radius-0 disc just outside the rim", {0, 0, 5}, {3, 5, 0}, false, true},
        {"two radius-0 discs a unit apart", {0, 0, 0}, {0, 1, 0}, false, true},
        {"radius-1 discs at squared distance 5", {0, 0, 1}, {1, 2, 1}, false, true},
        {"touching on a 3-4-5 diagonal, radii about 1e9",
         {-600'000'000, -800'000'000, 500'000'000},
         {600'000'000, 800'000'000, 1'500'000'000},
         true,
         false},
        {"a unit of radius short of that",
         {-600'000'000, -800'000'000, 500'000'000},
         {600'000'000, 800'000'000, 1'499'999'999},
         false,
         false},
        {"touching on a 3-4-5 diagonal, an odd step of 27 bits",
         {0, 0, 167'772'590},
         {251'658'885, 335'545'180, 251'658'885},
         true,
         false},
        {"a unit of radius short of that",
         {0, 0, 167'772'590},
         {251'658'885, 335'545'180, 251'658'884},
         false,
         false},
        {"touching on a 3-4-5 diagonal, radii summing to 4e9",
         {-1'200'000'000, -1'600'000'000, 2'000'000'000},
         {1'200'000'000, 1'600'000'000, 2'000'000'000},
         true,
         false},
        {"a unit of radius short of that",
         {-1'200'000'000, -1'600'000'000, 2'000'000'000},
         {1'200'000'000, 1'600'000'000, 1'999'999'999},
         false,
         false},
        {"the largest radii, touching across the field",
         {0, kMin + 1, kMax},
         {0, kMax, kMax},
         true,
         false},
        {"the largest radii, a unit apart across the field",
         {0, kMin, kMax},
         {0, kMax, kMax},
         false,
         false},
    };
    dc::CountTuning tuning = dc::tuningFor(dc::Strategy::Slabs);
    tuning.slabCheck = form;
    for (const PairCase& c : pairs) {
        ASSERT_EQ(dc::discsMeet(c.a, c.b), c.meet) << c.what;
        for (const int32_t column : {0, 20, 44, 100}) {
            if (column > 0 && !c.small) continue;
            SCOPED_TRACE(std::string(c.what) + ", beside a column of " + std::to_string(column));
            // Discs of radius 50 on x = 0, 101 apart; the pair above them, 20 to the right, so
            // that both open in a slab where the whole column is held.
            std::vector<Disc> discs;
            for (int32_t j = 0; j < column; ++j)
                discs.push_back({0, 100 + 101 * j, 50});
            const int32_t right = column > 0 ? 20 : 0;
            const int32_t lift = column > 0 ? 20'000 : 0;
            const Disc a{c.a.cx + right, c.a.cy + lift, c.a.r};
            const Disc b{c.b.cx + right, c.b.cy + lift, c.b.r};
            discs.push_back(a);
            discs.push_back(b);
            // Points at both ends of the x range, on a line that the discs cross (so that the
            // slabs span every disc), and so few that the slabs are a quarter of the column's
            // width or wider.
            const std::vector<Point> points = {
                {kMin, a.cy}, {kMax, a.cy}, {a.cx, a.cy}, {b.cx, b.cy}};
            dc::Input input{points, discs};
            std::optional<dc::DiscPair> met;
            const HitCounts counts = dc::countAll(input, tuning, &met);
            const auto ia = static_cast<int32_t>(discs.size() - 2);
            ASSERT_EQ(met.has_value(), c.meet);
            if (met) {
                EXPECT_EQ(*met, (dc::DiscPair{ia, ia + 1}));
            } else {
                EXPECT_EQ(counts, dc::reference::bruteCounts(points, discs));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, SlabCheckForms,
                         ::testing::Values(dc::VectorForm::Avx2, dc::VectorForm::Avx512),
                         [](const ::testing::TestParamInfo<dc::VectorForm>& info) {
                             return std::string(info.param == dc::VectorForm::Avx2
                                                    ? "EightLanes"
                                                    : "SixteenLanes");
                         });

// Each strategy on its own, so that one this processor cannot run shows as skipped rather
// than being left out of the tables above in silence: crowds of every kind the strategies
// hold differently (a few discs across a line, a column past the lists, stacked rows), in
// bands of one and of the usual size, against brute force.
class EachStrategy : public ::testing::TestWithParam<dc::Strategy> {};

TEST_P(EachStrategy, CountsGeneratedCrowdsAsBruteForceDoes) {
    const dc::Strategy strategy = GetParam();
    if (!dc::strategyRuns(strategy))
        GTEST_SKIP() << dc::strategyName(strategy) << " needs AVX2, which this processor lacks";
    for (const char* shape : {"crowd-4", "crowd-200", "column", "rows-40", "stagger"}) {
        const std::optional<dc::gen::ShapeChoice> choice = dc::gen::parseShapeName(shape);
        ASSERT_TRUE(choice) << shape;
        const dc::Input input = dc::gen::generate(*choice, 3, 3'000, 1'500);
        const HitCounts brute = dc::reference::bruteCounts(input.points, input.discs);
        for (const size_t perBand : {size_t{1}, dc::kDiscsPerBand}) {
            dc::Input copy = input;
            EXPECT_EQ(dc::countAll(copy, dc::tuningFor(strategy, perBand)), brute)
                << shape << ", bands of " << perBand;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Strategies, EachStrategy, ::testing::ValuesIn(dc::allStrategies()),
                         [](const ::testing::TestParamInfo<dc::Strategy>& info) {
                             std::string name(dc::strategyName(info.param));
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
