#include "events.hpp"

#include <algorithm>

namespace dc {

std::vector<DiscEvent> orderedEvents(std::span<const Disc> discs) {
    std::vector<DiscEvent> events;
    events.reserve(2 * discs.size());
    for (size_t j = 0; j < discs.size(); ++j)
        appendDiscEvents(events, discs[j], static_cast<int32_t>(j));
    std::sort(events.begin(), events.end(), eventBefore);
    return events;
}

}  // namespace dc
