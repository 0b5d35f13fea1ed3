// The reader's view of 64 bytes at once - which are white space, newlines, digits and signs, one
// bit per byte (bit i for byte i) - and the value of a digit string of known length. With these the
// reader finds where every number of a block starts and ends without walking its bytes, and
// converts each without a branch on its length, so the parses of neighbouring numbers do not wait
// on each other. Each has two versions that give the same results: SSE2 (baseline on x86-64, 16
// bytes per instruction) and a portable one; the plain names pick one at compile time.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dc::blocks {

struct BlockMasks {
    uint64_t space = 0;    // ' ', '\t', '\n', '\v', '\f', '\r'
    uint64_t newline = 0;  // '\n'
    uint64_t digit = 0;    // '0' to '9'
    uint64_t sign = 0;     // '-', '+'
    friend bool operator==(const BlockMasks&, const BlockMasks&) = default;
};

inline BlockMasks blockMasksScalar(const char* p) {
    BlockMasks m;
    for (int i = 0; i < 64; ++i) {
        const auto c = static_cast<unsigned char>(p[i]);
        // '\t' to '\r' are 9 to 13.
        const bool space = c == ' ' || static_cast<unsigned char>(c - 9) <= 4;
        m.space |= uint64_t{space} << i;
        m.newline |= uint64_t{c == '\n'} << i;
        m.digit |= uint64_t{static_cast<unsigned char>(c - '0') <= 9} << i;
        m.sign |= uint64_t{c == '-' || c == '+'} << i;
    }
    return m;
}

// The value of the `len` (1 to 16) digits that end just before `e`, one at a time.
inline uint64_t digitsEndingAtScalar(const char* e, int len) {
    uint64_t v = 0;
    for (const char* p = e - len; p < e; ++p)
        v = v * 10 + static_cast<uint64_t>(*p - '0');
    return v;
}

#if defined(__SSE2__)
inline BlockMasks blockMasksSse2(const char* p) {
    // "c - k <= n" unsigned as "max(c - k, n) == n": SSE2 has no unsigned byte compare.
    const auto within = [](__m128i x, char k, char n) {
        const __m128i top = _mm_set1_epi8(n);
        return _mm_cmpeq_epi8(_mm_max_epu8(_mm_sub_epi8(x, _mm_set1_epi8(k)), top), top);
    };
    const auto bits = [](__m128i b) {
        return uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(b))};
    };
    BlockMasks m;
    for (int i = 0; i < 4; ++i) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        const __m128i space = _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(' ')), within(x, 9, 4));
        m.space |= bits(space) << (16 * i);
        m.newline |= bits(_mm_cmpeq_epi8(x, _mm_set1_epi8('\n'))) << (16 * i);
        m.digit |= bits(within(x, '0', 9)) << (16 * i);
        const __m128i sign = _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('-')),
                                          _mm_cmpeq_epi8(x, _mm_set1_epi8('+')));
        m.sign |= bits(sign) << (16 * i);
    }
    return m;
}

// keep[len]: 0x0f in the last len of 16 bytes, 0 before them.
struct KeepMasks {
    alignas(16) uint8_t bytes[17][16]{};
    constexpr KeepMasks() {
        for (int len = 0; len <= 16; ++len)
            for (int b = 0; b < 16; ++b)
                bytes[len][b] = b >= 16 - len ? 0x0f : 0;
    }
};
inline constexpr KeepMasks kKeep;

// The 16 bytes before e with everything ahead of the digits cleared, combined pairwise into
// 2-, 4- and 8-digit lanes. Reads [e - 16, e), so those bytes must be readable.
inline uint64_t digitsEndingAtSse2(const char* e, int len) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(e - 16));
    x = _mm_and_si128(x, _mm_load_si128(reinterpret_cast<const __m128i*>(kKeep.bytes[len])));
    const __m128i pairs =
        _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(x, _mm_set1_epi16(0x00ff)), _mm_set1_epi16(10)),
                      _mm_srli_epi16(x, 8));
    const __m128i quads = _mm_madd_epi16(pairs, _mm_set1_epi32((1 << 16) | 100));
    const __m128i packed = _mm_packs_epi32(quads, quads);
    const __m128i octs = _mm_madd_epi16(packed, _mm_set1_epi32((1 << 16) | 10000));
    const uint64_t hi = static_cast<uint32_t>(_mm_cvtsi128_si32(octs));
    const uint64_t lo = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(octs, 4)));
    return hi * 100'000'000 + lo;
}
#endif

inline BlockMasks blockMasks(const char* p) {
#if defined(__SSE2__)
    return blockMasksSse2(p);
#else
    return blockMasksScalar(p);
#endif
}

// Reads [e - 16, e) with SSE2, [e - len, e) without.
inline uint64_t digitsEndingAt(const char* e, int len) {
#if defined(__SSE2__)
    return digitsEndingAtSse2(e, len);
#else
    return digitsEndingAtScalar(e, len);
#endif
}

}  // namespace dc::blocks
