// Stable LSD radix sort of records by an unsigned integer key, 11 bits a pass (8 for arrays
// of more than a few megabytes), through a scratch buffer the caller owns.
//
// Why: the sorts here order a few hundred thousand records by integer keys. Each pass streams
// the records once from one buffer to the other with 2,048 write heads that stay in cache, no
// comparisons and no unpredictable branches: several times faster than std::sort. One
// counting pass builds the histograms of all digits first, and a digit that every record
// shares is skipped, so keys that vary over few bits cost few passes. The caller passes the
// scratch so that one buffer can serve several sorts: memory touched is time.
//
// The usual widths (11 and 8 bits, up to 33 and 32 key bits) run loops whose shifts, masks
// and pass count are constants, with the counts in fixed arrays: a pass then costs a handful
// of instructions a record. Other widths take a plain loop with the same results.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>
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

// The counts of every digit of a set of keys, Bits bits a digit, Passes digits. Used in
// three steps: findVarying (which digits need a pass), optionally narrow (with the keys'
// least and greatest, fewer may do), then startOffsets (each bucket's first output position
// in place of its count).
template <int Bits, int Passes>
struct RadixHistogram {
    static constexpr size_t kBuckets = size_t{1} << Bits;
    static constexpr uint64_t kMask = kBuckets - 1;
    std::array<std::array<uint32_t, kBuckets>, Passes> counts{};
    std::array<bool, Passes> varies{};
    int passes = 0;         // digits that vary
    int top = -1;           // the highest of them
    uint64_t topFirst = 0;  // the bucket of the top digit that comes first in the output

    void add(uint64_t key) {
        [&]<int... P>(std::integer_sequence<int, P...>) {
            (++counts[P][(key >> (P * Bits)) & kMask], ...);
        }
        (std::make_integer_sequence<int, Passes>{});
    }

    // `sample` is any one of the n keys: a digit varies unless its bucket holds all n.
    void findVarying(size_t n, uint64_t sample) {
        passes = 0;
        top = -1;
        topFirst = 0;
        for (int p = 0; p < Passes; ++p) {
            const size_t b = (sample >> (p * Bits)) & kMask;
            varies[static_cast<size_t>(p)] = counts[static_cast<size_t>(p)][b] != n;
            if (!varies[static_cast<size_t>(p)]) continue;
            ++passes;
            top = p;
        }
    }

    // Whether the keys' least and greatest might let narrow() drop a pass: the top varying
    // digit takes just two values, as keys do when they straddle a digit boundary in a short
    // range (coordinates near 0, offset to unsigned).
    bool mayNarrow() const {
        if (passes < 2) return false;
        int used = 0;
        for (const uint32_t c : counts[static_cast<size_t>(top)])
            used += c != 0;
        return used <= 2;
    }

    // With lo and hi the least and greatest key: when the keys shifted right by digit p's
    // offset span fewer than kBuckets values, digit p, counted from lo's value of it around
    // the circle of buckets, orders them as well as all the digits from p up; the digits
    // above p need no pass.
    void narrow(uint64_t lo, uint64_t hi) {
        for (int p = 0; p < top; ++p) {
            if ((hi >> (p * Bits)) - (lo >> (p * Bits)) >= kBuckets) continue;
            // Digit p varies: were it shared, so would be the digits above it.
            for (int q = p + 1; q <= top; ++q) {
                passes -= varies[static_cast<size_t>(q)];
                varies[static_cast<size_t>(q)] = false;
            }
            top = p;
            topFirst = (lo >> (p * Bits)) & kMask;
            return;
        }
    }

    void startOffsets() {
        for (int p = 0; p < Passes; ++p) {
            if (!varies[static_cast<size_t>(p)]) continue;
            std::array<uint32_t, kBuckets>& c = counts[static_cast<size_t>(p)];
            const uint64_t first = p == top ? topFirst : 0;
            uint32_t sum = 0;
            for (size_t i = 0; i < kBuckets; ++i) {
                uint32_t& here = c[(first + i) & kMask];
                const uint32_t count = here;
                here = sum;
                sum += count;
            }
        }
    }
};

namespace radix_detail {

// One pass: record i, source(i), goes to the next slot of its digit, heads[digit]. Unrolled
// by four: the loop's own counting is then a small share of its instructions.
template <int Shift, uint64_t Mask, typename T, typename Source, typename KeyFn>
inline void scatter(size_t n, Source source, KeyFn key, T** heads) {
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const T a = source(i);
        const T b = source(i + 1);
        const T c = source(i + 2);
        const T d = source(i + 3);
        *heads[(key(a) >> Shift) & Mask]++ = a;
        *heads[(key(b) >> Shift) & Mask]++ = b;
        *heads[(key(c) >> Shift) & Mask]++ = c;
        *heads[(key(d) >> Shift) & Mask]++ = d;
    }
    for (; i < n; ++i) {
        const T a = source(i);
        *heads[(key(a) >> Shift) & Mask]++ = a;
    }
}

}  // namespace radix_detail

// Runs the varying passes of `h` (after startOffsets) over n records whose unsorted order is
// source(0), ..., source(n - 1): the first pass reads them from `source` and writes `first`,
// the next `second`, then `first` again and so on. Returns the buffer holding the sorted
// records, or nullptr when no digit varies (they are sorted as they come). `source` must not
// read from a buffer that the first pass writes.
template <int Bits, int Passes, typename T, typename Source, typename KeyFn>
T* radixScatter(size_t n, Source source, KeyFn key, RadixHistogram<Bits, Passes>& h, T* first,
                T* second) {
    T* const buffers[2] = {first, second};
    int done = 0;
    const auto pass = [&]<int P>(std::integral_constant<int, P>) {
        if (!h.varies[P]) return;
        // Write heads as pointers rather than offsets: a record then costs one instruction
        // less to place.
        constexpr size_t buckets = RadixHistogram<Bits, Passes>::kBuckets;
        T* heads[buckets];
        T* const to = buffers[done & 1];
        for (size_t b = 0; b < buckets; ++b)
            heads[b] = to + h.counts[P][b];
        constexpr uint64_t mask = buckets - 1;
        if (done == 0) {
            radix_detail::scatter<P * Bits, mask>(n, source, key, heads);
        } else {
            const T* const from = buffers[(done - 1) & 1];
            radix_detail::scatter<P * Bits, mask>(
                n, [from](size_t i) { return from[i]; }, key, heads);
        }
        ++done;
    };
    [&]<int... P>(std::integer_sequence<int, P...>) {
        (pass(std::integral_constant<int, P>{}), ...);
    }
    (std::make_integer_sequence<int, Passes>{});
    return done == 0 ? nullptr : buffers[(done - 1) & 1];
}

// Readies `h`, which holds the counts of the n keys key(source(0)), ..., key(source(n - 1)),
// for radixScatter: finds the digits that vary, narrows them with the keys' least and
// greatest when that may drop a pass, and turns the counts into offsets. Constraint: n > 0.
template <int Bits, int Passes, typename Source, typename KeyFn>
void prepareOffsets(RadixHistogram<Bits, Passes>& h, size_t n, Source source, KeyFn key) {
    h.findVarying(n, key(source(0)));
    if (h.mayNarrow()) {
        uint64_t lo = key(source(0));
        uint64_t hi = lo;
        for (size_t i = 1; i < n; ++i) {
            const uint64_t k = key(source(i));
            lo = k < lo ? k : lo;
            hi = k > hi ? k : hi;
        }
        h.narrow(lo, hi);
    }
    h.startOffsets();
}

// Sorts the n records source(0), ..., source(n - 1) stably by key into `out`, through
// `scratch` (room for n records each), with `h` holding the counts of their keys. The first
// pass reads the records from `source` as it places them, and the buffers are chosen so that
// the last pass lands in `out`: nothing is copied in beforehand or back afterwards.
// Constraint: `source` reads neither `out` nor `scratch`.
template <int Bits, int Passes, typename T, typename Source, typename KeyFn>
void radixSortInto(size_t n, Source source, KeyFn key, RadixHistogram<Bits, Passes>& h, T* out,
                   T* scratch) {
    if (n == 0) return;
    prepareOffsets(h, n, source, key);
    if (h.passes == 0) {  // one key for all: source order
        for (size_t i = 0; i < n; ++i)
            out[i] = source(i);
        return;
    }
    const bool odd = h.passes % 2 == 1;
    radixScatter(n, source, key, h, odd ? out : scratch, odd ? scratch : out);
}

namespace radix_detail {

template <int Bits, int Passes, typename T, typename KeyFn>
void sortFixed(std::span<T> records, std::span<T> scratch, KeyFn key) {
    const size_t n = records.size();
    const T* const data = records.data();
    RadixHistogram<Bits, Passes> h;
    for (size_t i = 0; i < n; ++i)
        h.add(key(data[i]));
    const auto inPlace = [data](size_t i) { return data[i]; };
    prepareOffsets(h, n, inPlace, key);
    // The first pass reads the records in place, so it writes the scratch.
    const T* const sorted = radixScatter(n, inPlace, key, h, scratch.data(), records.data());
    if (sorted == scratch.data()) std::memcpy(records.data(), sorted, n * sizeof(T));
}

template <typename T, typename KeyFn>
void sortAnyWidth(std::span<T> records, std::span<T> scratch, KeyFn key, int keyBits, int bits) {
    const size_t n = records.size();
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

}  // namespace radix_detail

// Sorts `records` by key(record), an unsigned integer below 2^keyBits, keeping the order of
// equal keys, `digitBits` (1 to kRadixBits; 0: radixDigitBits) bits a pass. Constraint:
// scratch.size() >= records.size(); its contents are overwritten.
template <typename T, typename KeyFn>
void radixSort(std::span<T> records, std::span<T> scratch, KeyFn key, int keyBits,
               int digitBits = 0) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (records.size() < 2) return;
    const int bits = digitBits > 0 ? digitBits : radixDigitBits(records.size_bytes());
    const int passes = (keyBits + bits - 1) / bits;
    using radix_detail::sortFixed;
    if (bits == 11 && passes <= 3) {
        if (passes == 3) return sortFixed<11, 3>(records, scratch, key);
        if (passes == 2) return sortFixed<11, 2>(records, scratch, key);
        return sortFixed<11, 1>(records, scratch, key);
    }
    if (bits == 8 && passes <= 4) {
        if (passes == 4) return sortFixed<8, 4>(records, scratch, key);
        if (passes == 3) return sortFixed<8, 3>(records, scratch, key);
        if (passes == 2) return sortFixed<8, 2>(records, scratch, key);
        return sortFixed<8, 1>(records, scratch, key);
    }
    radix_detail::sortAnyWidth(records, scratch, key, keyBits, bits);
}

// A buffer for radix sorts of records of any trivially copyable type, grown on demand and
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
