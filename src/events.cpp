#include "events.hpp"

#include "radix_sort.hpp"

namespace dc {

namespace {

int64_t openAt(const ActiveDisc& d) {
    return int64_t{d.cx} - d.r;
}
int64_t closeAt(const ActiveDisc& d) {
    return int64_t{d.cx} + d.r + 1;
}

// One event per disc at position(disc), packed and sorted. Built in disc order, so the stable
// sort by position alone leaves ties in disc order.
template <typename Position>
std::vector<uint64_t> sortedEvents(std::span<const ActiveDisc> discs, SortScratch& scratch,
                                   Position position) {
    std::vector<uint64_t> events;
    events.reserve(discs.size());
    for (size_t i = 0; i < discs.size(); ++i)
        events.push_back(packEvent(position(discs[i]), static_cast<int32_t>(i)));
    radixSort(
        std::span(events), scratch.as<uint64_t>(discs.size()),
        [](uint64_t e) { return e >> kEventDiscBits; }, 64 - kEventDiscBits);
    return events;
}

}  // namespace

EventQueue makeEventQueue(std::span<const ActiveDisc> discs, SortScratch* scratch) {
    SortScratch own;
    SortScratch& buffer = scratch ? *scratch : own;
    return {sortedEvents(discs, buffer, openAt), sortedEvents(discs, buffer, closeAt)};
}

EventQueue makeOpenQueue(std::span<const ActiveDisc> discs, SortScratch* scratch) {
    SortScratch own;
    return {sortedEvents(discs, scratch ? *scratch : own, openAt), {}};
}

}  // namespace dc
