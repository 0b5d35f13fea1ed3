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
// packs each disc's event as it scatters it, so the unsorted list is never stored, and it
// writes whichever of `out` and the scratch makes the last pass land in `out`. Packed in disc
// order, so the stable sort by position alone leaves ties in disc order.
template <int Bits, int Passes, typename Position>
void sortEvents(std::span<const ActiveDisc> discs, RadixHistogram<Bits, Passes>& h,
                std::span<uint64_t> scratch, std::vector<uint64_t>& out, Position position) {
    const size_t n = discs.size();
    out.resize(n);
    if (n == 0) return;
    const auto event = [discs, position](size_t i) {
        return packEvent(position(discs[i]), static_cast<int32_t>(i));
    };
    h.findVarying(n, eventKey(event(0)));
    if (h.mayNarrow()) {
        int64_t lo = position(discs[0]);
        int64_t hi = lo;
        for (const ActiveDisc& d : discs) {
            lo = std::min(lo, position(d));
            hi = std::max(hi, position(d));
        }
        h.narrow(eventKey(packEvent(lo, 0)), eventKey(packEvent(hi, 0)));
    }
    h.startOffsets();
    if (h.passes == 0) {  // one position for all: disc order
        for (size_t i = 0; i < n; ++i)
            out[i] = event(i);
        return;
    }
    const bool odd = h.passes % 2 == 1;
    radixScatter(n, event, eventKey, h, odd ? out.data() : scratch.data(),
                 odd ? scratch.data() : out.data());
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
