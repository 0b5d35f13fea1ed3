// Disc events: each disc opens at sweep position cx - r and closes at cx + r + 1, one past its
// right edge, so that it is active exactly while the sweep visits points with
// cx - r <= x <= cx + r. The sweep applies events in order of position, every Close before
// every Open at one position. Positions are 64-bit and cannot overflow.
//
// The queue keeps opens and closes as two sorted lists of packed 64-bit words (position and
// disc), 8 bytes an event, sorted by radix in three passes: O(M), and the sweep reads both
// lists front to back. The closes skip their sort where the opens' order is theirs already,
// as for discs side by side along the sweep. Among events of one kind at one position the disc
// order is that of the active set's positions (centre, then id); only opens onto one centre fail to
// commute, and for those it is id order.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "records.hpp"

namespace dc {

struct EventQueue {
    std::vector<uint64_t> opens;   // packed, ascending
    std::vector<uint64_t> closes;  // packed, ascending
};

// Sweep positions lie in [-2^32 + 1, 2^32 - 1]; offset by 2^32 they take 33 bits, and the
// disc's position (< 2^31, since M is a 32-bit count) the 31 below them.
inline constexpr int kEventDiscBits = 31;
inline constexpr int64_t kSweepOffset = int64_t{1} << 32;

constexpr uint64_t packEvent(int64_t sweepX, int32_t disc) {
    return (static_cast<uint64_t>(sweepX + kSweepOffset) << kEventDiscBits) |
           static_cast<uint32_t>(disc);
}
constexpr int64_t eventSweepX(uint64_t e) {
    return static_cast<int64_t>(e >> kEventDiscBits) - kSweepOffset;
}
constexpr int32_t eventDisc(uint64_t e) {
    return static_cast<int32_t>(e & ((uint64_t{1} << kEventDiscBits) - 1));
}

// The events of `discs`, where a disc's index in the span is what the events name (for the
// sweep: positions in the active set). O(M).
struct SortScratch;
EventQueue makeEventQueue(std::span<const ActiveDisc> discs, SortScratch* scratch = nullptr);

// How far the sweep has got through a queue.
struct EventCursor {
    size_t open = 0;
    size_t close = 0;
};

// The next event due at or before sweep position x, in application order, or false when the
// next one lies beyond x (or there is none). Advances the cursor past the event returned.
inline bool nextDueEvent(const EventQueue& q, EventCursor& c, int64_t x, DiscEvent& out) {
    const bool haveClose = c.close < q.closes.size();
    const bool haveOpen = c.open < q.opens.size();
    // A Close goes first when it is at the same position as the Open.
    const bool takeClose = haveClose && (!haveOpen || (q.closes[c.close] >> kEventDiscBits) <=
                                                          (q.opens[c.open] >> kEventDiscBits));
    if (!takeClose && !haveOpen) return false;
    const uint64_t e = takeClose ? q.closes[c.close] : q.opens[c.open];
    if (eventSweepX(e) > x) return false;
    out = {eventSweepX(e), takeClose ? EventKind::Close : EventKind::Open, eventDisc(e)};
    ++(takeClose ? c.close : c.open);
    return true;
}

}  // namespace dc
