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

// Fills `closes` with the closes in the order of `opens`, as long as that order is the closes'
// own: true if it is throughout, false at the first close out of order. Discs that lie side
// by side along the sweep (a row of discs) leave one after the other in the order they came,
// and then the closes need no sort; other inputs stop after a few discs.
bool closesFollowOpens(std::span<const ActiveDisc> discs, std::span<const uint64_t> opens,
                       std::vector<uint64_t>& closes) {
    closes.resize(opens.size());
    uint64_t last = 0;
    for (size_t k = 0; k < opens.size(); ++k) {
        const auto disc = eventDisc(opens[k]);
        const uint64_t e = packEvent(closeAt(discs[static_cast<size_t>(disc)]), disc);
        if (e < last) return false;
        closes[k] = last = e;
    }
    return true;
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
    sortEvents(discs, opens, buffer, q.opens, openAt);
    if (!closesFollowOpens(discs, q.opens, q.closes))
        sortEvents(discs, closes, buffer, q.closes, closeAt);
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
