#include "events.hpp"

#include <algorithm>

#include "radix_sort.hpp"

namespace dc {

namespace {

// Lambdas rather than functions, so that the sort's loops inline them.
constexpr auto openAt = [](const ActiveDisc& d) { return int64_t{d.cx} - d.r; };
constexpr auto closeAt = [](const ActiveDisc& d) { return int64_t{d.cx} + d.r + 1; };
constexpr auto eventKey = [](uint64_t e) { return e >> kEventDiscBits; };
// A position as the histograms count it: the packed event's key.
constexpr auto placeKey = [](int64_t sweepX) {
    return static_cast<uint64_t>(sweepX + kSweepOffset);
};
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

// Fills `out` with the events at position(disc) of the discs in the order of `order` (packed
// events of the other kind), as long as that order is theirs: true if it is throughout, false
// at the first event out of order. Discs that lie side by side along the sweep (a row of
// discs) leave one after the other in the order they came, and then the closes need no sort
// after the opens, nor the opens after the closes; other inputs stop after a few discs.
template <typename Position>
bool followOrder(std::span<const ActiveDisc> discs, std::span<const uint64_t> order,
                 Position position, std::vector<uint64_t>& out) {
    out.resize(order.size());
    uint64_t last = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        const auto disc = eventDisc(order[k]);
        const uint64_t e = packEvent(position(discs[static_cast<size_t>(disc)]), disc);
        if (e < last) return false;
        out[k] = last = e;
    }
    return true;
}

// How the discs' ids may run, as a pass in position order can tell: forward, the opens in
// the order of the ids, as discs that came in the order of their opens (a file written in
// sweep order) give them; backward, the closes in the reverse of it, as a file written in
// the reverse of sweep order (by where the discs close, last first) gives them. Either needs
// the ids to be 0 to n - 1, and of every two discs next to each other the one whose open (or
// close) comes later to have the greater id (or the lesser): an event at the same place as
// the other's comes later, its position being greater. Discs in any other order fail both
// within a few discs, where the pass stops.
struct IdOrder {
    bool forward = false;
    bool backward = false;
};

IdOrder idOrderOf(std::span<const ActiveDisc> discs) {
    const size_t n = discs.size();
    if (n == 0) return {};
    IdOrder order{true, true};
    int32_t top = discs[0].id;
    for (size_t k = 1; k < n && (order.forward || order.backward); ++k) {
        const ActiveDisc& a = discs[k - 1];
        const ActiveDisc& b = discs[k];
        const bool up = b.id > a.id;
        order.forward &= (openAt(b) >= openAt(a)) == up;
        order.backward &= (closeAt(b) >= closeAt(a)) != up;
        top = std::max(top, b.id);
    }
    if (static_cast<size_t>(top) + 1 != n) return {};
    return order;
}

// The events at position(disc), placed by id (by n - 1 - id where `reversed`): true if that is
// their sorted order throughout (the packed events ascend), false otherwise, when `events`
// must be sorted after all. A pass that writes and one that reads, where the sort takes a
// pass that counts and three that write.
template <typename Position>
bool eventsById(std::span<const ActiveDisc> discs, bool reversed, Position position,
                std::vector<uint64_t>& events) {
    const size_t n = discs.size();
    events.resize(n);
    const size_t last = n - 1;
    for (size_t k = 0; k < n; ++k) {
        const auto id = static_cast<size_t>(discs[k].id);
        events[reversed ? last - id : id] = packEvent(position(discs[k]), static_cast<int32_t>(k));
    }
    return std::is_sorted(events.begin(), events.end());
}

// The events at position(disc), sorted, with a counting pass of their own.
template <int Bits, int Passes, typename Position>
void sortAlone(std::span<const ActiveDisc> discs, Position position, SortScratch& scratch,
               std::vector<uint64_t>& out) {
    RadixHistogram<Bits, Passes> h;
    for (const ActiveDisc& d : discs)
        h.add(placeKey(position(d)));
    sortEvents(discs, h, scratch.as<uint64_t>(discs.size()), out, position);
}

// Where the ids run forward, the opens are placed by id, and where they run backward the
// closes are, and the other kind follows them or is sorted alone. Otherwise both lists'
// histograms come from one pass over the discs, and the closes are sorted only where the
// opens' order is not theirs.
template <int Bits, int Passes>
EventQueue makeQueue(std::span<const ActiveDisc> discs, SortScratch& scratch) {
    static_assert(Bits * Passes >= kEventKeyBits);
    EventQueue q;
    const IdOrder order = idOrderOf(discs);
    if (order.forward && eventsById(discs, false, openAt, q.opens)) {
        if (!followOrder(discs, q.opens, closeAt, q.closes))
            sortAlone<Bits, Passes>(discs, closeAt, scratch, q.closes);
        return q;
    }
    if (order.backward && eventsById(discs, true, closeAt, q.closes)) {
        if (!followOrder(discs, q.closes, openAt, q.opens))
            sortAlone<Bits, Passes>(discs, openAt, scratch, q.opens);
        return q;
    }
    const std::span<uint64_t> buffer = scratch.as<uint64_t>(discs.size());
    RadixHistogram<Bits, Passes> opens;
    RadixHistogram<Bits, Passes> closes;
    for (const ActiveDisc& d : discs) {
        opens.add(placeKey(openAt(d)));
        closes.add(placeKey(closeAt(d)));
    }
    sortEvents(discs, opens, buffer, q.opens, openAt);
    if (!followOrder(discs, q.opens, closeAt, q.closes))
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
