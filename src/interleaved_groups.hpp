// Stable grouping of records by key with the records taken in a few interleaved parts: the
// points by band (bands.cpp) and by cell of a grid of few cells (cells.cpp).
//
// The records are counted key by key and then placed key by key, as in a counting sort, but
// cut into kInterleavedParts consecutive parts that are counted and placed side by side, each
// part with counts and write heads of its own. Within a key a part's records come before the
// next part's, so every key keeps its records in input order. Why: where records come in long
// runs of one key (points in sweep order, one band or one cell after another), each count and
// each head waited on the store of the one before; the parts' chains overlap.
#pragma once

#include <cstddef>
#include <vector>

#include "inlining.hpp"

namespace dc {

inline constexpr size_t kInterleavedParts = 4;

// Offset: the type of counts and places. Used in two steps, count and then place, between
// which the caller may make room for the `count` records it returned.
template <typename Offset>
class InterleavedGroups {
  public:
    // Counts records 0 to n - 1 by key, firstKey(i) in [0, keys] (keys: in no group, left out),
    // and writes each group's first place into start[0, keys) and the count of records placed
    // into start[keys], which it returns.
    template <typename KeyFn>
    DC_ALWAYS_INLINE Offset count(size_t n, size_t keys, KeyFn firstKey, Offset* start) {
        n_ = n;
        keys_ = keys;
        heads_.assign(kInterleavedParts * (keys + 1), 0);
        forEach([&](Offset* own, size_t i) DC_ALWAYS_INLINE { ++own[firstKey(i)]; });
        Offset placed = 0;
        for (size_t c = 0; c < keys; ++c) {
            start[c] = placed;
            for (size_t k = 0; k < kInterleavedParts; ++k) {
                Offset& own = heads_[k * (keys + 1) + c];
                const Offset here = own;
                own = placed;
                placed += here;
            }
        }
        start[keys] = placed;
        return placed;
    }

    // Calls put(i, place) for each record counted in a group, its key keyAgain(i) being the
    // one firstKey gave it.
    template <typename KeyFn, typename PutFn>
    DC_ALWAYS_INLINE void place(KeyFn keyAgain, PutFn put) {
        // In a local: through the object it would be read again after every head's store.
        const size_t keys = keys_;
        forEach([&](Offset* own, size_t i) DC_ALWAYS_INLINE {
            const size_t c = keyAgain(i);
            if (c < keys) put(i, own[c]++);
        });
    }

  private:
    // visit(part's counts or heads, i) for every record, the parts side by side; the last part
    // also takes the n % kInterleavedParts records past the whole steps.
    template <typename Visit>
    DC_ALWAYS_INLINE void forEach(Visit visit) {
        Offset* own[kInterleavedParts];
        for (size_t k = 0; k < kInterleavedParts; ++k)
            own[k] = heads_.data() + k * (keys_ + 1);
        const size_t n = n_;
        const size_t part = n / kInterleavedParts;
        for (size_t i = 0; i < part; ++i)
            for (size_t k = 0; k < kInterleavedParts; ++k)
                visit(own[k], k * part + i);
        for (size_t i = kInterleavedParts * part; i < n; ++i)
            visit(own[kInterleavedParts - 1], i);
    }

    size_t n_ = 0;
    size_t keys_ = 0;
    std::vector<Offset> heads_;  // part k's counts, then heads, from k * (keys_ + 1)
};

}  // namespace dc
