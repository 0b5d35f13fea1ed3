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

// Whether the opens may be the discs in the order of their ids (forward) or in its reverse
// (backward), as a pass in position order can tell: the ids are 0 to n - 1, and of every two
// discs next to each other the one whose open comes later (an open at the same place comes
// later, its position being greater) has the greater id, or the lesser. Discs that came in
// the order of their opens (a file written in sweep order) pass forward, those that came in
// the reverse of it pass backward where the opens keep the closes' order, and discs in any
// other order fail both within a few discs, where the pass stops.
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
        const bool later = openAt(discs[k]) >= openAt(discs[k - 1]);
        const bool up = discs[k].id > discs[k - 1].id;
        order.forward &= later == up;
        order.backward &= later != up;
        top = std::max(top, discs[k].id);
    }
    if (static_cast<size_t>(top) + 1 != n) return {};
    return order;
}

// The opens of discs whose ids run as `order` found, placed by id: true if that is their
// sorted order throughout (the packed events ascend), false otherwise, when `opens` must be
// sorted after all. A pass that writes and one that reads, where the sort takes a pass that
// counts and three that write.
bool opensById(std::span<const ActiveDisc> discs, IdOrder order, std::vector<uint64_t>& opens) {
    const size_t n = discs.size();
    opens.resize(n);
    const size_t last = n - 1;
    for (size_t k = 0; k < n; ++k) {
        const auto id = static_cast<size_t>(discs[k].id);
        opens[order.forward ? id : last - id] =
            packEvent(openAt(discs[k]), static_cast<int32_t>(k));
    }
    return std::is_sorted(opens.begin(), opens.end());
}

// Both lists' histograms come from one pass over the discs, or only the closes' where the
// opens are placed by id; the closes are sorted only where the opens' order is not theirs.
template <int Bits, int Passes>
EventQueue makeQueue(std::span<const ActiveDisc> discs, SortScratch& scratch) {
    static_assert(Bits * Passes >= kEventKeyBits);
    const auto key = [](int64_t sweepX) { return static_cast<uint64_t>(sweepX + kSweepOffset); };
    EventQueue q;
    const IdOrder order = idOrderOf(discs);
    const bool opensPlaced = (order.forward || order.backward) && opensById(discs, order, q.opens);
    if (opensPlaced && closesFollowOpens(discs, q.opens, q.closes)) return q;
    const std::span<uint64_t> buffer = scratch.as<uint64_t>(discs.size());
    RadixHistogram<Bits, Passes> closes;
    if (opensPlaced) {
        for (const ActiveDisc& d : discs)
            closes.add(key(closeAt(d)));
    } else {
        RadixHistogram<Bits, Passes> opens;
        for (const ActiveDisc& d : discs) {
            opens.add(key(openAt(d)));
            closes.add(key(closeAt(d)));
        }
        sortEvents(discs, opens, buffer, q.opens, openAt);
        if (closesFollowOpens(discs, q.opens, q.closes)) return q;
    }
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
