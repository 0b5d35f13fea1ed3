// Disc events: their positions, their order, and when a disc is active for the sweep.
#include "events.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "sweep.hpp"

namespace {

using dc::Disc;
using dc::DiscEvent;
using dc::EventKind;

}  // namespace

namespace dc {
void PrintTo(const DiscEvent& e, std::ostream* os) {
    *os << (e.kind == EventKind::Open ? "Open" : "Close") << "(x=" << e.sweepX << ", id=" << e.id
        << ")";
}
}  // namespace dc

namespace {

TEST(Events, PositionsAreOneDiscWideAndCannotOverflow) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    const std::vector<Disc> discs = {{10, 0, 3}, {kMax, 0, kMax}, {kMin, 5, kMax}};
    const std::vector<DiscEvent> events = dc::orderedEvents(discs);
    const std::vector<DiscEvent> expected = {
        {int64_t{kMin} - kMax, EventKind::Open, 2},
        {0, EventKind::Close, 2},  // kMin + kMax + 1, before the Open at the same place
        {0, EventKind::Open, 1},
        {7, EventKind::Open, 0},
        {14, EventKind::Close, 0},
        {int64_t{kMax} + kMax + 1, EventKind::Close, 1},
    };
    EXPECT_EQ(events, expected);
}

TEST(Events, CloseComesBeforeOpenAtOnePosition) {
    // The first disc closes at 0 + 2 + 1 = 3, where the second (cx 5, r 2) opens.
    const std::vector<Disc> discs = {{5, 0, 2}, {0, 0, 2}};
    const std::vector<DiscEvent> events = dc::orderedEvents(discs);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[1], (DiscEvent{3, EventKind::Close, 1}));
    EXPECT_EQ(events[2], (DiscEvent{3, EventKind::Open, 0}));
}

TEST(Events, NoDiscsNoEvents) { EXPECT_TRUE(dc::orderedEvents({}).empty()); }

// A disc is active for points with cx - r <= x <= cx + r, and for no others: checked through
// the whole sweep with points on the disc's horizontal diameter and just beyond.
TEST(Events, ActiveFromLeftEdgeToRightEdge) {
    const std::vector<Disc> discs = {{100, 50, 7}};
    struct Case {
        int32_t x;
        int32_t expected;
    };
    const Case cases[] = {{92, 0}, {93, 1}, {100, 1}, {107, 1}, {108, 0}};
    for (const Case& c : cases) {
        std::vector<dc::Point> points = {{c.x, 50}};
        EXPECT_EQ(dc::countHits(points, discs, dc::orderedEvents(discs))[0], c.expected)
            << "x=" << c.x;
    }
    // A disc closing exactly where the next one opens: a point there belongs to the second.
    const std::vector<Disc> touching = {{0, 0, 2}, {6, 0, 3}};  // 0 + 2 + 1 == 6 - 3
    std::vector<dc::Point> points = {{2, 0}, {3, 0}};
    const auto hits = dc::countHits(points, touching, dc::orderedEvents(touching));
    EXPECT_EQ(hits, (dc::HitCounts{1, 1}));
}

}  // namespace
