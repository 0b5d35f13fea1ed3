// floor: the least work any program must do on file.in - map it and parse every decimal
// integer in it - timed by bench/run.py as the lower bound that disc-count is compared with.
// It keeps no numbers, only a checksum (the sum of value * position, modulo 2^64) and the
// count, which it prints so that the parse cannot be optimised away. It assumes well-formed
// input (numbers of an optional sign and digits, separated by white space) and checks nothing
// but that the file can be opened and mapped.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define FLOOR_WIDE 1
#include <immintrin.h>
#else
#define FLOOR_WIDE 0
#endif

#include <bit>
#include <cstdint>
#include <cstdio>

namespace {

inline bool isDigit(char c) {
    return static_cast<unsigned char>(c - '0') < 10;
}

// The digits from p on, one by one: for numbers too long for the fast path, and the whole
// parse where SSE2 is missing.
inline uint64_t slowDigits(const char* p, const char* end) {
    uint64_t v = 0;
    for (; p < end && isDigit(*p); ++p)
        v = v * 10 + static_cast<uint64_t>(*p - '0');
    return v;
}

struct Sum {
    uint64_t checksum = 0;
    uint64_t count = 0;
    void add(bool negative, uint64_t magnitude) {
        ++count;
        checksum += (negative ? 0 - magnitude : magnitude) * count;
    }
};

#if defined(__SSE2__)

// Bit i set when byte i of [p, p + 64) is part of a number: in well-formed input, any byte
// above ' ' (white space and the zero padding are at or below it).
inline uint64_t tokenBytes(const char* p) {
    uint64_t mask = 0;
    for (int i = 0; i < 4; ++i) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        const __m128i token = _mm_cmpgt_epi8(v, _mm_set1_epi8(' '));
        mask |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(token))} << (16 * i);
    }
    return mask;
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
constexpr KeepMasks kKeep;

// The value of the `len` (0..16) digits that end just before `e`: the 16 bytes before e with
// everything ahead of the digits cleared, combined pairwise into 2-, 4- and 8-digit lanes.
inline uint64_t digitsEndingAt(const char* e, int len) {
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

// Numbers are found 64 bytes at a time from a bitmap of where digits and signs are, and each
// is converted knowing its length, so that no parse depends on the one before it, no branch
// depends on a number's length, and the processor can overlap several numbers.
// Constraint: the 16 bytes before p and the 128 after end are readable.
Sum parse(const char* const p, const char* const end, Sum sum = {}) {
    uint64_t token = tokenBytes(p);
    bool inToken = false;  // the byte before this block belongs to a number
    for (const char* block = p; block < end; block += 64) {
        const uint64_t next = tokenBytes(block + 64);
        uint64_t starts = token & ~((token << 1) | uint64_t{inToken});
        if (end - block < 64) starts &= (uint64_t{1} << (end - block)) - 1;
        for (; starts; starts &= starts - 1) {
            const int i = std::countr_zero(starts);
            const uint64_t run = (token >> i) | (next << 1 << (63 - i));
            const int len = std::countr_zero(~run);
            const char* const q = block + i;
            const bool negative = *q == '-';
            const bool sign = negative || *q == '+';
            const int digits = len - sign;
            sum.add(negative,
                    digits <= 16 ? digitsEndingAt(q + len, digits) : slowDigits(q + sign, end));
        }
        inToken = (token >> 63) != 0;
        token = next;
    }
    return sum;
}

#else

Sum parse(const char* p, const char* const end, Sum sum = {}) {
    while (p < end) {
        if (!isDigit(*p) && *p != '-' && *p != '+') {
            ++p;
            continue;
        }
        const bool negative = *p == '-';
        p += negative || *p == '+';
        sum.add(negative, slowDigits(p, end));
        while (p < end && isDigit(*p))
            ++p;
    }
    return sum;
}

#endif

#if FLOOR_WIDE
// GCC 12 warns that the undefined register its AVX-512 intrinsics start from may be used
// uninitialized; it is not (every lane is written).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

// Where the processor has AVX-512 VBMI2 and BMI2: as disc-count's own fastest reader does,
// 64-byte windows of up to eight numbers each, their digits moved into the 8-byte lanes of
// one register by byte permutes and converted all at once; the window advances past the last
// number taken. Stops where fewer than 64 bytes are left, or before a number of more than
// eleven bytes, and returns where it stopped; parse() reads the rest.
__attribute__((target("avx512f,avx512bw,avx512vl,avx512dq,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt")))
const char*
parseWindows(const char* p, const char* const end, Sum& sum) {
    struct alignas(64) Tables {
        int8_t offsets[64] = {}, laneOfByte[64] = {}, fromEnd[64] = {};
        int64_t lanes[8] = {};
        constexpr Tables() {
            for (int k = 0; k < 64; ++k) {
                offsets[k] = static_cast<int8_t>(k);
                laneOfByte[k] = static_cast<int8_t>(k / 8);
                fromEnd[k] = static_cast<int8_t>(k % 8 - 8);
            }
            for (int j = 0; j < 8; ++j)
                lanes[j] = j + 1;
        }
    };
    static constexpr Tables t;
    const __m512i offsets = _mm512_load_si512(t.offsets);
    const __m512i laneOfByte = _mm512_load_si512(t.laneOfByte);
    const __m512i fromEnd = _mm512_load_si512(t.fromEnd);
    const __m512i ordinals = _mm512_load_si512(t.lanes);
    __m512i checksums = _mm512_setzero_si512();
    uint64_t count = sum.count;
    while (end - p >= 64) {
        const __m512i w = _mm512_loadu_si512(p);
        const uint64_t token = _mm512_cmpgt_epi8_mask(w, _mm512_set1_epi8(' '));
        const uint64_t starts = token & ~(token << 1);
        const uint64_t ends = ~token & (token << 1);
        // Twelve token bytes in a row: a number too long for the lanes.
        const uint64_t t2 = token & (token >> 1), t4 = t2 & (t2 >> 2), t8 = t4 & (t4 >> 4);
        if (t8 & (t4 >> 8)) break;
        const uint64_t eighth = _pdep_u64(uint64_t{1} << 7, ends);
        const uint64_t takenEnds = ends & ((eighth << 1) - 1);
        if (takenEnds == 0) {
            if (starts == 0) {
                p += 64;
                continue;
            }
            if ((starts & 1) != 0) break;
            p += std::countr_zero(starts);
            continue;
        }
        const auto taken = static_cast<unsigned>(std::popcount(takenEnds));
        const auto lastEnd = static_cast<unsigned>(std::bit_width(takenEnds) - 1);
        const uint64_t takenStarts = starts & ((uint64_t{2} << lastEnd) - 1);
        const __m512i startAt =
            _mm512_permutexvar_epi8(laneOfByte, _mm512_maskz_compress_epi8(takenStarts, offsets));
        const __m512i endAt =
            _mm512_permutexvar_epi8(laneOfByte, _mm512_maskz_compress_epi8(takenEnds, offsets));
        const __m512i values = _mm512_subs_epu8(w, _mm512_set1_epi8('0'));
        const __m512i lowAt = _mm512_add_epi8(endAt, fromEnd);
        const __m512i highAt = _mm512_sub_epi8(lowAt, _mm512_set1_epi8(8));
        const __m512i low =
            _mm512_maskz_permutexvar_epi8(_mm512_cmpge_epi8_mask(lowAt, startAt), lowAt, values);
        const __m512i high =
            _mm512_maskz_permutexvar_epi8(_mm512_cmpge_epi8_mask(highAt, startAt), highAt, values);
        const __m512i negative = _mm512_permutexvar_epi8(
            startAt, _mm512_movm_epi8(_mm512_cmpeq_epi8_mask(w, _mm512_set1_epi8('-'))));
        const __m512i pairs = _mm512_set1_epi16(0x010A);
        const __m512i lowFours =
            _mm512_madd_epi16(_mm512_maddubs_epi16(low, pairs), _mm512_set1_epi32(0x00010064));
        const __m512i lowValue = _mm512_add_epi64(
            _mm512_mul_epu32(lowFours, _mm512_set1_epi64(10'000)), _mm512_srli_epi64(lowFours, 32));
        const __m512i highValue = _mm512_srli_epi64(_mm512_maddubs_epi16(high, pairs), 48);
        __m512i value =
            _mm512_add_epi64(_mm512_mul_epu32(highValue, _mm512_set1_epi64(100'000'000)), lowValue);
        value = _mm512_sub_epi64(_mm512_xor_si512(value, negative), negative);
        const __m512i position =
            _mm512_add_epi64(ordinals, _mm512_set1_epi64(static_cast<int64_t>(count)));
        checksums = _mm512_mask_add_epi64(checksums, static_cast<__mmask8>((1u << taken) - 1),
                                          checksums, _mm512_mullo_epi64(value, position));
        count += taken;
        p += lastEnd + 1;
    }
    sum.checksum += static_cast<uint64_t>(_mm512_reduce_add_epi64(checksums));
    sum.count = count;
    return p;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

bool windowsAvailable() {
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq") &&
           __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2") &&
           __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
           __builtin_cpu_supports("popcnt");
}
#endif

}  // namespace

int main() {
    const int fd = ::open("file.in", O_RDONLY);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        std::perror("floor: file.in");
        return 2;
    }
    const size_t size = static_cast<size_t>(st.st_size);
    // Reserve the file's pages with a zero page on each side, then lay the file over the
    // middle: the parse may read a little before and after the file.
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    const size_t span = (size + page - 1) / page * page + 2 * page;
    char* const area =
        static_cast<char*>(::mmap(nullptr, span, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (area == MAP_FAILED ||
        (size > 0 && ::mmap(area + page, size, PROT_READ, MAP_PRIVATE | MAP_FIXED | MAP_POPULATE,
                            fd, 0) == MAP_FAILED)) {
        std::perror("floor: mmap file.in");
        return 2;
    }
    const char* const p = area + page;
#if FLOOR_WIDE
    Sum sum;
    const char* rest = p;
    if (windowsAvailable()) rest = parseWindows(p, p + size, sum);
    sum = parse(rest, p + size, sum);
#else
    const Sum sum = parse(p, p + size);
#endif
    std::printf("%llu %llu\n", static_cast<unsigned long long>(sum.count),
                static_cast<unsigned long long>(sum.checksum));
    return 0;
}
