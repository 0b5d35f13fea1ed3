#include "events.hpp"

#include <algorithm>

#include "radix_sort.hpp"

namespace dc {

namespace {

// Lambdas rather than functions, so that the sort's loops inline them.
constexpr auto openAt = [](const ActiveDisc& d) { return int64_t{d.cx} - d.r; };
constexpr auto closeAt = [](const ActiveDisc& d) { return int64_t{d.cx} + d.r + 1; };
constexpr auto eventKey = [](uint64_t e) { return e >> kEventDiscBits; };
constexpr int kEventKeyBits = 64 - kEventDiscBits;

// One event per disc at position(disc), sorted by position, into `out`. The first radix pass
// packs each disc's event as it places it, so the unsorted list is never stored. Packed in
// disc order, so the stable sort by position alone leaves ties in disc order.
template <int Bits, int Passes, typename Position>
void sortEvents(std::span<const ActiveDisc> discs, RadixHistogram<Bits, Passes>& h,
                std::span<uint64_t> scratch, std::vector<uint64_t>& out, Position position) {
    const size_t n = discs.size();
    out.resize(n);
    if (n == 0) return;
    const auto event = [discs, position](size_t i) {
        return packEvent(position(discs[i]), static_cast<int32_t>(i));
    };
    radixSortInto(n, event, eventKey, h, out.data(), scratch.data());
}

// Both lists' histograms come from one pass over the discs.
template <int Bits, int Passes>
EventQueue makeQueue(std::span<const ActiveDisc> discs, SortScratch& scratch) {
    static_assert(Bits * Passes >= kEventKeyBits);
    const auto key = [](int64_t sweepX) { return static_cast<uint64_t>(sweepX + kSweepOffset); };
    EventQueue q;
    const std::span<uint64_t> buffer = scratch.as<uint64_t>(discs.size());
    RadixHistogram<Bits, Passes> opens;
    RadixHistogram<Bits, Passes> closes;
    for (const ActiveDisc& d : discs) {
        opens.add(key(openAt(d)));
        closes.add(key(closeAt(d)));
    }
    sortEvents(discs, closes, buffer, q.closes, closeAt);
    sortEvents(discs, opens, buffer, q.opens, openAt);
    return q;
}

}  // namespace

EventQueue makeEventQueue(std::span<const ActiveDisc> discs, SortScratch* scratch) {
    SortScratch own;
    SortScratch& buffer = scratch ? *scratch : own;
    if (radixDigitBits(discs.size() * sizeof(uint64_t)) == 11)
        return makeQueue<11, 3>(discs, buffer);
    return makeQueue<8, 5>(discs, buffer);
}

}  // namespace dc
