// Disc events: each disc becomes an Open event at sweep position cx - r and a Close event at
// cx + r + 1, one past its right edge, so that a disc is active exactly while the sweep visits
// points with cx - r <= x <= cx + r. Positions are 64-bit and cannot overflow. O(M log M).
#pragma once

#include <span>
#include <vector>

#include "records.hpp"

namespace dc {

// The Open and Close events of disc `id`, in that order.
inline void appendDiscEvents(std::vector<DiscEvent>& events, const Disc& d, int32_t id) {
    events.push_back({int64_t{d.cx} - d.r, EventKind::Open, id});
    events.push_back({int64_t{d.cx} + d.r + 1, EventKind::Close, id});
}

// The order in which the sweep applies events: by sweepX, Close before Open at one position,
// then by id. The id makes the order total; for valid input it cannot change a result.
inline bool eventBefore(const DiscEvent& a, const DiscEvent& b) {
    if (a.sweepX != b.sweepX) return a.sweepX < b.sweepX;
    if (a.kind != b.kind) return a.kind < b.kind;
    return a.id < b.id;
}

// Both events of every disc, ordered by eventBefore.
std::vector<DiscEvent> orderedEvents(std::span<const Disc> discs);

}  // namespace dc
