// Stable LSD radix sort of records by an unsigned integer key, 11 bits a pass (8 for arrays
// of more than a few megabytes), through a scratch buffer the caller owns.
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

// Digits of 11 bits while the records fit in a few megabytes; 8 bits beyond. With 2,048
// write heads over a large array every head writes to its own page, and the address
// translations stop fitting the TLB: at ten times the largest input, four 8-bit passes take
// less time than three 11-bit ones.
inline constexpr size_t kWideDigitBytes = size_t{4} << 20;
inline int radixDigitBits(size_t bytes) {
    return bytes > kWideDigitBytes ? 8 : kRadixBits;
}

// Sorts `records` by key(record), an unsigned integer below 2^keyBits, keeping the order of
// equal keys, `digitBits` (1 to kRadixBits; 0: radixDigitBits) bits a pass. Constraint:
// scratch.size() >= records.size(); its contents are overwritten.
template <typename T, typename KeyFn>
void radixSort(std::span<T> records, std::span<T> scratch, KeyFn key, int keyBits,
               int digitBits = 0) {
    static_assert(std::is_trivially_copyable_v<T>);
    const size_t n = records.size();
    if (n < 2) return;
    const int bits = digitBits > 0 ? digitBits : radixDigitBits(records.size_bytes());
    const size_t buckets = size_t{1} << bits;
    const uint64_t mask = buckets - 1;
    const int passes = (keyBits + bits - 1) / bits;
    std::vector<uint32_t> counts(static_cast<size_t>(passes) * buckets, 0);
    for (const T& r : records) {
        const uint64_t k = key(r);
        for (int p = 0; p < passes; ++p)
            ++counts[static_cast<size_t>(p) * buckets + ((k >> (p * bits)) & mask)];
    }
    T* from = records.data();
    T* to = scratch.data();
    for (int p = 0; p < passes; ++p) {
        uint32_t* const c = counts.data() + static_cast<size_t>(p) * buckets;
        const int shift = p * bits;
        if (c[(key(*from) >> shift) & mask] == n) continue;  // digit shared by all
        uint32_t sum = 0;
        for (size_t b = 0; b < buckets; ++b) {
            const uint32_t here = c[b];
            c[b] = sum;
            sum += here;
        }
        for (size_t i = 0; i < n; ++i) {
            const T& r = from[i];
            to[c[(key(r) >> shift) & mask]++] = r;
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
