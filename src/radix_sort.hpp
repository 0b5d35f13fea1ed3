// Stable LSD radix sort of records by an unsigned integer key, 11 bits a pass, through a
// scratch buffer the caller owns.
//
// Why: the sorts here order a few hundred thousand records by integer keys. Each pass streams
// the records once from one buffer to the other with 2,048 write heads that stay in cache, no
// comparisons and no unpredictable branches: several times faster than std::sort. One
// counting pass builds the histograms of all digits first, and a digit that every record
// shares is skipped, so keys that vary over few bits cost few passes. The caller passes the
// scratch so that one buffer can serve several sorts: memory touched is time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

namespace dc {

inline constexpr int kRadixBits = 11;
inline constexpr size_t kRadixBuckets = size_t{1} << kRadixBits;

// Sorts `records` by key(record), an unsigned integer below 2^keyBits, keeping the order of
// equal keys. Constraint: scratch.size() >= records.size(); its contents are overwritten.
template <typename T, typename KeyFn>
void radixSort(std::span<T> records, std::span<T> scratch, KeyFn key, int keyBits) {
    static_assert(std::is_trivially_copyable_v<T>);
    const size_t n = records.size();
    if (n < 2) return;
    const int passes = (keyBits + kRadixBits - 1) / kRadixBits;
    std::vector<std::array<uint32_t, kRadixBuckets>> counts(static_cast<size_t>(passes));
    for (auto& c : counts)
        c.fill(0);
    for (const T& r : records) {
        const uint64_t k = key(r);
        for (int p = 0; p < passes; ++p)
            ++counts[static_cast<size_t>(p)][(k >> (p * kRadixBits)) & (kRadixBuckets - 1)];
    }
    T* from = records.data();
    T* to = scratch.data();
    for (int p = 0; p < passes; ++p) {
        auto& c = counts[static_cast<size_t>(p)];
        const int shift = p * kRadixBits;
        if (c[(key(*from) >> shift) & (kRadixBuckets - 1)] == n) continue;  // digit shared by all
        uint32_t sum = 0;
        for (auto& slot : c) {
            const uint32_t here = slot;
            slot = sum;
            sum += here;
        }
        for (size_t i = 0; i < n; ++i) {
            const T& r = from[i];
            to[c[(key(r) >> shift) & (kRadixBuckets - 1)]++] = r;
        }
        std::swap(from, to);
    }
    if (from != records.data()) std::memcpy(records.data(), from, n * sizeof(T));
}

// A buffer for radix sorts of records of any trivially copyable type, grown on demand and
// reused across sorts.
// reused across sorts. Left uninitialised: a sort writes before it reads.
struct SortScratch {
    std::unique_ptr<uint64_t[]> words;
    size_t capacity = 0;  // in words

    template <typename T>
    std::span<T> as(size_t n) {
        static_assert(std::is_trivially_copyable_v<T> && alignof(T) <= alignof(uint64_t));
        const size_t need = (n * sizeof(T) + sizeof(uint64_t) - 1) / sizeof(uint64_t);
        if (capacity < need) {
            words.reset();
            words.reset(new uint64_t[need]);
            capacity = need;
        }
        return {reinterpret_cast<T*>(words.get()), n};
    }
};

}  // namespace dc
