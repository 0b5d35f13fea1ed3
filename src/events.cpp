#include "events.hpp"

#include "radix_sort.hpp"

namespace dc {

EventQueue makeEventQueue(std::span<const ActiveDisc> discs, SortScratch* scratch) {
    EventQueue q;
    q.opens.reserve(discs.size());
    q.closes.reserve(discs.size());
    for (size_t i = 0; i < discs.size(); ++i) {
        const ActiveDisc& d = discs[i];
        q.opens.push_back(packEvent(int64_t{d.cx} - d.r, static_cast<int32_t>(i)));
        q.closes.push_back(packEvent(int64_t{d.cx} + d.r + 1, static_cast<int32_t>(i)));
    }
    // Built in disc order, so the stable sort by position alone leaves ties in disc order.
    SortScratch own;
    SortScratch& buffer = scratch ? *scratch : own;
    const auto position = [](uint64_t e) { return e >> kEventDiscBits; };
    radixSort(std::span(q.opens), buffer.as<uint64_t>(discs.size()), position, 64 - kEventDiscBits);
    radixSort(std::span(q.closes), buffer.as<uint64_t>(discs.size()), position,
              64 - kEventDiscBits);
    return q;
}

EventQueue makeOpenQueue(std::span<const ActiveDisc> discs, SortScratch* scratch) {
    EventQueue q;
    q.opens.reserve(discs.size());
    for (size_t i = 0; i < discs.size(); ++i)
        q.opens.push_back(packEvent(int64_t{discs[i].cx} - discs[i].r, static_cast<int32_t>(i)));
    SortScratch own;
    SortScratch& buffer = scratch ? *scratch : own;
    radixSort(
        std::span(q.opens), buffer.as<uint64_t>(discs.size()),
        [](uint64_t e) { return e >> kEventDiscBits; }, 64 - kEventDiscBits);
    return q;
}

}  // namespace dc
