// Disc events: their positions, the order the sweep applies them in, and when a disc is
// active for the sweep.
#include "events.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <ostream>
#include <random>
#include <tuple>
#include <vector>

#include "sweep.hpp"

namespace dc {
void PrintTo(const DiscEvent& e, std::ostream* os) {
    *os << (e.kind == EventKind::Open ? "Open" : "Close") << "(x=" << e.sweepX << ", disc=" << e.id
        << ")";
}
}  // namespace dc

namespace {

using dc::ActiveDisc;
using dc::DiscEvent;
using dc::EventKind;

// Every event of the queue, in the order the sweep applies them.
std::vector<DiscEvent> drain(const dc::EventQueue& q) {
    std::vector<DiscEvent> out;
    dc::EventCursor cursor;
    DiscEvent e;
    while (dc::nextDueEvent(q, cursor, std::numeric_limits<int32_t>::max(), e))
        out.push_back(e);
    return out;
}

// Every event of the queue, however far out.
std::vector<DiscEvent> drainAll(const dc::EventQueue& q) {
    std::vector<DiscEvent> out;
    dc::EventCursor cursor;
    DiscEvent e;
    while (dc::nextDueEvent(q, cursor, std::numeric_limits<int64_t>::max() / 2, e))
        out.push_back(e);
    return out;
}

TEST(Events, PositionsAreOneDiscWideAndCannotOverflow) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    const std::vector<ActiveDisc> discs = {{10, 0, 3, 0}, {kMax, 0, kMax, 1}, {kMin, 5, kMax, 2}};
    const std::vector<DiscEvent> expected = {
        {int64_t{kMin} - kMax, EventKind::Open, 2},
        {0, EventKind::Close, 2},  // kMin + kMax + 1, before the Open at the same place
        {0, EventKind::Open, 1},
        {7, EventKind::Open, 0},
        {14, EventKind::Close, 0},
    };
    // The last Close, at kMax + kMax + 1, lies beyond every int32 point: it is never due.
    EXPECT_EQ(drain(dc::makeEventQueue(discs)), expected);
}

TEST(Events, DueOnlyUpToTheGivenPosition) {
    const std::vector<ActiveDisc> discs = {{5, 0, 2, 0}, {0, 0, 2, 1}};
    const dc::EventQueue q = dc::makeEventQueue(discs);
    dc::EventCursor cursor;
    DiscEvent e;
    ASSERT_TRUE(dc::nextDueEvent(q, cursor, -2, e));
    EXPECT_EQ(e, (DiscEvent{-2, EventKind::Open, 1}));
    EXPECT_FALSE(dc::nextDueEvent(q, cursor, 2, e));  // nothing more until x = 3
    // At 3 the first disc's Close (0 + 2 + 1) comes before the second's Open (5 - 2).
    ASSERT_TRUE(dc::nextDueEvent(q, cursor, 3, e));
    EXPECT_EQ(e, (DiscEvent{3, EventKind::Close, 1}));
    ASSERT_TRUE(dc::nextDueEvent(q, cursor, 3, e));
    EXPECT_EQ(e, (DiscEvent{3, EventKind::Open, 0}));
    EXPECT_FALSE(dc::nextDueEvent(q, cursor, 7, e));
    ASSERT_TRUE(dc::nextDueEvent(q, cursor, 8, e));
    EXPECT_EQ(e, (DiscEvent{8, EventKind::Close, 0}));
}

TEST(Events, NoDiscsNoEvents) {
    EXPECT_TRUE(drain(dc::makeEventQueue({})).empty());
}

// All events of `discs` sorted by (position, Close before Open, disc), a disc named by its
// index in `discs`, as the queue names it.
std::vector<DiscEvent> plainOrder(const std::vector<ActiveDisc>& discs) {
    std::vector<DiscEvent> events;
    for (size_t i = 0; i < discs.size(); ++i) {
        const ActiveDisc& d = discs[i];
        events.push_back({int64_t{d.cx} - d.r, EventKind::Open, static_cast<int32_t>(i)});
        events.push_back({int64_t{d.cx} + d.r + 1, EventKind::Close, static_cast<int32_t>(i)});
    }
    std::sort(events.begin(), events.end(), [](const DiscEvent& a, const DiscEvent& b) {
        return std::tie(a.sweepX, a.kind, a.id) < std::tie(b.sweepX, b.kind, b.id);
    });
    return events;
}

// The queue against the plain order: all events sorted by (position, Close before Open,
// disc), over a table of disc sets: random ones whose positions collide often, one position
// for all (no radix pass at all), positions that differ in one radix digit only, positions
// across the whole range, and a set large enough for the sort's narrow digits.
TEST(Events, MatchesASortOfAllEvents) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    struct Shape {
        const char* name;
        size_t maxDiscs;
        ActiveDisc (*make)(std::mt19937_64&);
    };
    const auto small = [](std::mt19937_64& rng) {
        return ActiveDisc{static_cast<int32_t>(rng() % 40) - 20, 0,
                          static_cast<int32_t>(rng() % 10), 0};
    };
    const auto samePlace = [](std::mt19937_64&) { return ActiveDisc{-7, 3, 5, 0}; };
    const auto oneDigit = [](std::mt19937_64& rng) {  // bits 11 to 21 of the position vary
        return ActiveDisc{static_cast<int32_t>(rng() % 2048) << 11, 0, 0, 0};
    };
    const auto wide = [](std::mt19937_64& rng) {
        const auto r = static_cast<int32_t>(rng() % (uint64_t{kMax} + 1));
        return ActiveDisc{static_cast<int32_t>(static_cast<uint32_t>(rng())), 0, r, 0};
    };
    const Shape shapes[] = {{"small", 3000, small},
                            {"same place", 3000, samePlace},
                            {"one digit", 3000, oneDigit},
                            {"wide", 3000, wide},
                            {"narrow digits", 600'000, wide}};
    for (const Shape& shape : shapes) {
        for (uint64_t seed = 0; seed < (shape.maxDiscs > 3000 ? 1 : 20); ++seed) {
            std::mt19937_64 rng(seed);
            std::vector<ActiveDisc> discs(shape.maxDiscs > 3000 ? shape.maxDiscs
                                                                : rng() % shape.maxDiscs);
            for (size_t i = 0; i < discs.size(); ++i) {
                discs[i] = shape.make(rng);
                discs[i].id = static_cast<int32_t>(i);
            }
            ASSERT_EQ(drainAll(dc::makeEventQueue(discs)), plainOrder(discs))
                << shape.name << ", seed " << seed;
        }
    }
}

// Discs side by side along the sweep leave in the order they came, and their closes are
// taken in the opens' order unsorted; a disc that spoils that order, first, last or in the
// middle, must send them through the sort.
TEST(Events, ClosesInTheOpensOrderOrNot) {
    for (const int spoiler : {-1, 0, 500, 999}) {
        for (uint64_t seed = 0; seed < 10; ++seed) {
            std::mt19937_64 rng(seed);
            std::vector<ActiveDisc> discs(1000);
            int32_t left = -1'000'000;
            for (size_t i = 0; i < discs.size(); ++i) {
                const auto r = static_cast<int32_t>(rng() % 50);
                discs[i] = {left + r, 0, r, static_cast<int32_t>(i)};
                left += 2 * r + static_cast<int32_t>(rng() % 3);  // touching, or a gap
            }
            if (spoiler >= 0) discs[static_cast<size_t>(spoiler)].r = 300;  // over a few others
            ASSERT_EQ(drainAll(dc::makeEventQueue(discs)), plainOrder(discs))
                << "spoiler " << spoiler << ", seed " << seed;
        }
    }
}

// Discs in centre order whose ids give the order of their opens, as a file written in sweep
// order gives them (by cx - r, then cy and cx), or the reverse of the order of their closes,
// as a file written in the reverse of it gives them: the opens, or the closes, are placed by
// id. Ids that nearly do (the ties at one place in the wrong order, two discs far apart
// swapped, ids that are not 0 to n - 1) must send them through the sort; discs of equal
// radius, whose other events keep the same order, and ones of other radii.
TEST(Events, EventsInTheOrderOfTheIdsOrNot) {
    enum class Ids { Forward, Backward, TiesTurned, FarSwap, Gaps };
    for (const Ids ids : {Ids::Forward, Ids::Backward, Ids::TiesTurned, Ids::FarSwap, Ids::Gaps}) {
        for (uint64_t seed = 0; seed < 24; ++seed) {
            std::mt19937_64 rng(seed);
            const bool equalRadii = seed % 2 == 0;
            const bool byClose = seed % 4 >= 2;  // the ids follow the closes, else the opens
            std::vector<ActiveDisc> discs;
            for (int32_t cy = 0; cy < 30; ++cy)
                for (int32_t k = 0; k < 20; ++k)
                    if (rng() % 4)
                        discs.push_back({10 * k + static_cast<int32_t>(rng() % 3) + cy % 2, cy,
                                         equalRadii ? 4 : static_cast<int32_t>(rng() % 5), 0});
            const size_t n = discs.size();
            // The discs by where their events lie, then by centre: the order of their ids.
            const auto placeOf = [&](size_t i) {
                return byClose ? int64_t{discs[i].cx} + discs[i].r
                               : int64_t{discs[i].cx} - discs[i].r;
            };
            std::vector<size_t> byPlace(n);
            for (size_t i = 0; i < n; ++i)
                byPlace[i] = i;
            std::sort(byPlace.begin(), byPlace.end(), [&](size_t a, size_t b) {
                return std::tuple(placeOf(a), discs[a].cy, discs[a].cx) <
                       std::tuple(placeOf(b), discs[b].cy, discs[b].cx);
            });
            if (ids == Ids::TiesTurned) {  // events at one place in the reverse of centre order
                for (size_t k = 0; k < n;) {
                    size_t end = k + 1;
                    while (end < n && placeOf(byPlace[end]) == placeOf(byPlace[k]))
                        ++end;
                    std::reverse(byPlace.begin() + static_cast<std::ptrdiff_t>(k),
                                 byPlace.begin() + static_cast<std::ptrdiff_t>(end));
                    k = end;
                }
            }
            if (ids == Ids::FarSwap) std::swap(byPlace[n / 5], byPlace[4 * n / 5]);
            // By close, the ids run from the last to close to the first, as in such a file.
            const bool reversed = byClose != (ids == Ids::Backward);
            for (size_t k = 0; k < n; ++k) {
                const size_t id = reversed ? n - 1 - k : k;
                discs[byPlace[k]].id = static_cast<int32_t>(ids == Ids::Gaps ? 2 * id : id);
            }
            ASSERT_EQ(drainAll(dc::makeEventQueue(discs)), plainOrder(discs))
                << "ids " << static_cast<int>(ids) << ", seed " << seed;
        }
    }
}

// A disc is active for points with cx - r <= x <= cx + r, and for no others: checked through
// the whole computation with points on the disc's horizontal diameter and just beyond.
TEST(Events, ActiveFromLeftEdgeToRightEdge) {
    struct Case {
        int32_t x;
        int32_t expected;
    };
    const Case cases[] = {{92, 0}, {93, 1}, {100, 1}, {107, 1}, {108, 0}};
    for (const Case& c : cases) {
        dc::Input input{{{c.x, 50}}, {{100, 50, 7}}};
        EXPECT_EQ(dc::countAll(input)[0], c.expected) << "x=" << c.x;
    }
    // A disc closing exactly where the next one opens: a point there belongs to the second.
    dc::Input touching{{{2, 0}, {3, 0}}, {{0, 0, 2}, {6, 0, 3}}};  // 0 + 2 + 1 == 6 - 3
    EXPECT_EQ(dc::countAll(touching), (dc::HitCounts{1, 1}));
}

}  // namespace
