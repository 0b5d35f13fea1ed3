// floor: the least work any program must do on file.in - map it and parse every decimal
// integer in it - timed by bench/run.py as the lower bound that disc-count is compared with.
// It keeps no numbers, only a checksum (the sum of value * position, modulo 2^64) and the
// count, which it prints so that the parse cannot be optimised away. It assumes well-formed
// input (optional '-', then digits, numbers separated by anything else) and checks nothing
// but that the file can be opened and mapped.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint64_t kOnes = 0x0101010101010101ull;

// Bytes [p, p + 8) as a word, the first byte lowest.
inline uint64_t load8(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// One bit set (bit 7 of the byte) for each byte of w that is not an ASCII digit. Valid for
// bytes below 0xf0, which covers all ASCII.
inline uint64_t nonDigitBytes(uint64_t w) {
    const uint64_t hi = (w & (0xf0 * kOnes)) ^ (0x30 * kOnes);
    const uint64_t hi6 = ((w + 0x06 * kOnes) & (0xf0 * kOnes)) ^ (0x30 * kOnes);
    const uint64_t bad = hi | hi6;  // a non-zero high nibble marks a non-digit
    return ((bad | (bad << 1) | (bad << 2) | (bad << 3)) & (0x80 * kOnes));
}

// The value of the first `len` (1..8) digits of w.
inline uint64_t digitsValue(uint64_t w, int len) {
    uint64_t v = (w & (0x0f * kOnes)) << (8 * (8 - len));
    v = (v * 2561) >> 8;
    v = ((v & 0x00ff00ff00ff00ffull) * 6553601) >> 16;
    v = ((v & 0x0000ffff0000ffffull) * 42949672960001ull) >> 32;
    return v;
}

inline bool isDigit(char c) {
    return static_cast<unsigned char>(c - '0') < 10;
}

}  // namespace

int main() {
    const int fd = ::open("file.in", O_RDONLY);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        std::perror("floor: file.in");
        return 2;
    }
    const size_t size = static_cast<size_t>(st.st_size);
    // Reserve the file's pages plus one zero page, then lay the file over the start: every
    // 8-byte load that begins inside the file stays in mapped, zero-padded memory.
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    const size_t span = (size + page - 1) / page * page + page;
    void* area = ::mmap(nullptr, span, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED ||
        (size > 0 && ::mmap(area, size, PROT_READ, MAP_PRIVATE | MAP_FIXED | MAP_POPULATE, fd, 0) ==
                         MAP_FAILED)) {
        std::perror("floor: mmap file.in");
        return 2;
    }
    const char* p = static_cast<const char*>(area);
    const char* const end = p + size;

    uint64_t checksum = 0;
    uint64_t count = 0;
    for (;;) {
        while (p < end && !isDigit(*p) && *p != '-')
            ++p;
        if (p >= end) break;
        const bool negative = *p == '-';
        p += negative;
        const uint64_t w = load8(p);
        const uint64_t stops = nonDigitBytes(w);
        const int len = stops ? std::countr_zero(stops) >> 3 : 8;
        uint64_t v = len ? digitsValue(w, len) : 0;
        p += len;
        if (len == 8)
            while (p < end && isDigit(*p))
                v = v * 10 + static_cast<uint64_t>(*p++ - '0');
        ++count;
        checksum += (negative ? 0 - v : v) * count;
    }
    std::printf("%llu %llu\n", static_cast<unsigned long long>(count),
                static_cast<unsigned long long>(checksum));
    return 0;
}
