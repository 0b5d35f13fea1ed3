#include "reader.hpp"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#include "cpu.hpp"
#include "inlining.hpp"

// The record loop has vector forms (SSSE3, and AVX-512 with BMI2) where the compiler can target
// them in one function each and ask the CPU whether it has them; elsewhere only the portable
// one.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define DC_VECTOR_NUMBERS 1
#include <immintrin.h>
#else
#define DC_VECTOR_NUMBERS 0
#endif

namespace dc {

ByteSource sourceFromMemory(std::string_view bytes) {
    ByteSource s;
    s.next = bytes.data();
    s.end = bytes.data() + bytes.size();
    return s;
}

ByteSource sourceFromFd(int fd) {
    ByteSource s;
    s.fd = fd;
    return s;
}

namespace {

constexpr int kEof = -1;
constexpr int kReadFailed = -2;

// The fast path parses a number only when this many bytes are in view, enough for any white
// space it skips in one go plus the longest token it accepts (sign, 10 digits, separator).
constexpr ptrdiff_t kWindow = 64;
constexpr ptrdiff_t kLongestFastToken = 24;

// The scanning state for one input: the source, the current line and the last system error.
struct Scanner {
    ByteSource& src;
    int64_t line = 1;
    int readErrno = 0;
    std::string badToken;  // the token a failed scan stopped at, for messages
};

// For an fd source: moves the unread tail to the front of the buffer and reads until the
// buffer is full or the file ends. Returns false when nothing new arrived.
bool topUp(Scanner& sc) {
    ByteSource& s = sc.src;
    if (s.fd < 0 || s.ended || sc.readErrno) return false;
    const size_t tail = s.next ? static_cast<size_t>(s.end - s.next) : 0;
    if (tail) std::memmove(s.buffer.data(), s.next, tail);
    size_t filled = tail;
    bool grew = false;
    while (filled < s.buffer.size()) {
        const ssize_t n = ::read(s.fd, s.buffer.data() + filled, s.buffer.size() - filled);
        if (n > 0) {
            filled += static_cast<size_t>(n);
            grew = true;
            continue;
        }
        if (n == 0) {
            s.ended = true;
        } else if (errno == EINTR) {
            continue;
        } else {
            sc.readErrno = errno;
        }
        break;
    }
    s.next = s.buffer.data();
    s.end = s.buffer.data() + filled;
    return grew;
}

// The next byte without consuming it, or kEof / kReadFailed.
inline int peek(Scanner& sc) {
    if (sc.src.next == sc.src.end && !topUp(sc)) return sc.readErrno ? kReadFailed : kEof;
    return static_cast<unsigned char>(*sc.src.next);
}

inline bool isSpace(int c) {
    return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// isSpace for one byte by table: the fast path asks it for most bytes of the file.
struct SpaceTable {
    bool space[256] = {};
    constexpr SpaceTable() {
        for (const unsigned char c : {' ', '\n', '\t', '\r', '\v', '\f'})
            space[c] = true;
    }
};
inline constexpr SpaceTable kSpaces;
inline bool isSpaceByte(char c) {
    return kSpaces.space[static_cast<unsigned char>(c)];
}

// Eight bytes as they lie in memory, first byte lowest, whatever the machine's byte order.
inline uint64_t loadLittle(const char* p) {
    uint64_t v = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&v, p, sizeof v);
    } else {
        for (int i = 0; i < 8; ++i)
            v |= uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
    }
    return v;
}

// A byte of the result is non-zero where that byte of `v` is not an ASCII digit (0x30 to
// 0x39: high nibble 3, and still 3 after adding 6). Adding 6 to a byte above 0xF9 carries into
// the next one, so bytes after the first non-digit may be wrong: only the lowest non-zero
// byte of the result is used.
inline uint64_t nonDigitBytes(uint64_t v) {
    constexpr uint64_t kHigh = 0xF0F0F0F0F0F0F0F0, kThrees = 0x3030303030303030;
    const uint64_t bad = ((v & kHigh) ^ kThrees) | (((v + 0x0606060606060606) & kHigh) ^ kThrees);
    return bad;
}

// The value of the first `len` (1 to 8) digits of `v`, eight digits at a time: the digits are
// moved to the top, zeros fill the bottom, and three multiplies combine them pairwise.
inline uint64_t digitsValue(uint64_t v, int len) {
    if (len < 8) v = (v << (8 * (8 - len))) | (0x3030303030303030 >> (8 * len));
    v -= 0x3030303030303030;
    v = v * 10 + (v >> 8);
    v = (((v & 0x000000FF000000FF) * 0x000F424000000064) +
         (((v >> 16) & 0x000000FF000000FF) * 0x0000271000000001)) >>
        32;
    return v;
}

inline bool isDigit(int c) {
    return c >= '0' && c <= '9';
}

enum class Scan { Ok, End, Junk, OutOfRange, ReadFailed };

// Up to this many bytes of a bad token are quoted in the message.
constexpr size_t kQuoteLimit = 24;

struct Token {
    int32_t value = 0;
    int64_t line = 0;
};

void remember(Scanner& sc, int c) {
    if (sc.badToken.size() <= kQuoteLimit) sc.badToken.push_back(static_cast<char>(c));
}

constexpr uint64_t kMagnitudeLimit = uint64_t{std::numeric_limits<int32_t>::max()} + 1;

// Numbers of up to 10 digits with enough bytes in view, parsed straight from the buffer with
// no per-byte bounds checks: nearly every number of a real input. Returns false, with any
// white space it skipped consumed, when the slow path must decide.
inline bool scanFast(Scanner& sc, Token& t) {
    for (;;) {
        if (sc.src.end - sc.src.next < kWindow &&
            !(topUp(sc) && sc.src.end - sc.src.next >= kWindow))
            return false;
        const char* s = sc.src.next;
        const char* const stop = sc.src.end - kLongestFastToken;
        while (s < stop && isSpaceByte(*s)) {
            sc.line += *s == '\n';
            ++s;
        }
        sc.src.next = s;
        if (s == stop) continue;  // a long run of white space: look further
        const bool negative = *s == '-';
        const char* q = s + (*s == '-' || *s == '+');
        // Up to 10 digits, read as one or two 8-byte words; all lie before `stop` + 24.
        uint64_t v = 0;
        const uint64_t first = loadLittle(q);
        if (const uint64_t bad = nonDigitBytes(first)) {
            const int len = std::countr_zero(bad) / 8;
            if (len == 0) return false;  // no digit: the slow path names what it found
            v = digitsValue(first, len);
            q += len;
        } else {
            const uint64_t second = loadLittle(q + 8);
            const uint64_t bad2 = nonDigitBytes(second);
            const int len = bad2 ? std::countr_zero(bad2) / 8 : 8;
            if (len > 2) return false;  // more than 10 digits: leading zeros, or out of range
            v = digitsValue(first, 8);
            // The ninth and tenth digits one by one: cheaper than a third word conversion.
            if (len > 0) v = v * 10 + (second & 0x0F);
            if (len > 1) v = v * 10 + ((second >> 8) & 0x0F);
            q += 8 + len;
        }
        if (!isSpaceByte(*q) || v > kMagnitudeLimit - !negative) return false;
        t.value =
            negative ? static_cast<int32_t>(-static_cast<int64_t>(v)) : static_cast<int32_t>(v);
        t.line = sc.line;
        // The separator is consumed here, so that the next scan usually starts on its token.
        sc.line += *q == '\n';
        sc.src.next = q + 1;
        return true;
    }
}

// Consumes the rest of a bad token so that the message can quote it.
void swallowToken(Scanner& sc) {
    for (int c = peek(sc); c >= 0 && !isSpace(c); c = peek(sc)) {
        remember(sc, c);
        ++sc.src.next;
    }
}

// Reads one white-space-delimited decimal integer, byte by byte with bounds checks: the end
// of the input, tokens across a buffer refill, long runs of leading zeros and every kind of
// bad token. The magnitude saturates one past the int32 range so that long digit strings
// cannot overflow while being classified.
Scan scanSlow(Scanner& sc, Token& t) {
    int c = peek(sc);
    while (c >= 0 && isSpace(c)) {
        if (c == '\n') ++sc.line;
        ++sc.src.next;
        c = peek(sc);
    }
    t.line = sc.line;
    sc.badToken.clear();
    if (c == kReadFailed) return Scan::ReadFailed;
    if (c == kEof) return Scan::End;

    const bool negative = c == '-';
    if (c == '-' || c == '+') {
        remember(sc, c);
        ++sc.src.next;
        c = peek(sc);
    }
    uint64_t magnitude = 0;
    bool anyDigit = false;
    while (c >= 0 && isDigit(c)) {
        remember(sc, c);
        magnitude = std::min(magnitude * 10 + static_cast<uint64_t>(c - '0'), kMagnitudeLimit + 1);
        anyDigit = true;
        ++sc.src.next;
        c = peek(sc);
    }
    if (c == kReadFailed) return Scan::ReadFailed;
    if (!anyDigit || (c >= 0 && !isSpace(c))) {
        swallowToken(sc);
        return sc.readErrno ? Scan::ReadFailed : Scan::Junk;
    }
    if (magnitude > kMagnitudeLimit - !negative) return Scan::OutOfRange;
    t.value = negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude))
                       : static_cast<int32_t>(magnitude);
    return Scan::Ok;
}

// The bad token in quotes, bytes outside printable ASCII written as \xNN, cut at kQuoteLimit.
std::string quote(const std::string& text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "'";
    for (size_t i = 0; i < text.size() && i < kQuoteLimit; ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b >= 0x20 && b < 0x7f && b != '\\' && b != '\'') {
            out.push_back(static_cast<char>(b));
        } else {
            out += "\\x";
            out.push_back(kHex[b >> 4]);
            out.push_back(kHex[b & 15]);
        }
    }
    out += text.size() > kQuoteLimit ? "'..." : "'";
    return out;
}

// Names the number being read, for messages; the text is built only when one is needed.
struct Field {
    const char* name;   // "the x coordinate of"
    const char* noun;   // "point", or nullptr for a header count
    int64_t index = 0;  // 0-based record index
    int32_t count = 0;  // records announced

    std::string describe() const {
        std::string s = name;
        if (noun)
            s += std::string(" ") + noun + " " + std::to_string(index + 1) + " of " +
                 std::to_string(count);
        return s;
    }
};

struct Reader {
    Scanner sc;
    InputError& error;

    // Reads the next number; false after filling error.
    bool next(int32_t& out, const Field& field, int64_t* lineOut = nullptr) {
        Token t;
        if (scanFast(sc, t)) [[likely]] {
            out = t.value;
            if (lineOut) *lineOut = t.line;
            return true;
        }
        return nextSlow(out, field, lineOut);
    }

    bool nextSlow(int32_t& out, const Field& field, int64_t* lineOut) {
        Token t;
        switch (scanSlow(sc, t)) {
            case Scan::Ok:
                out = t.value;
                if (lineOut) *lineOut = t.line;
                return true;
            case Scan::End:
                return fail(InputError::Kind::Malformed, t.line,
                            "expected " + field.describe() + ", found end of file");
            case Scan::Junk:
                return fail(InputError::Kind::Malformed, t.line,
                            "expected " + field.describe() + " as a decimal integer, found " +
                                quote(sc.badToken));
            case Scan::OutOfRange:
                return fail(InputError::Kind::Malformed, t.line,
                            field.describe() + " " + quote(sc.badToken) +
                                " is out of range (-2147483648 to 2147483647)");
            case Scan::ReadFailed:
                break;
        }
        return fail(InputError::Kind::System, 0,
                    std::string("cannot read: ") + std::strerror(sc.readErrno));
    }

    bool fail(InputError::Kind kind, int64_t line, std::string message) {
        error.kind = kind;
        error.line = line;
        error.message = std::move(message);
        return false;
    }
};

// Capacity to reserve for `count` records of at least `minBytes` bytes each.
size_t reserveFor(int32_t count, int64_t sizeHint, int64_t minBytes) {
    if (count <= 0 || sizeHint <= 0) return 0;
    return static_cast<size_t>(std::min<int64_t>(count, sizeHint / minBytes + 1));
}

// What the record loop needs to know of a record kind: its fields, as the messages name them.
template <class Record>
struct Layout;

template <>
struct Layout<Point> {
    static constexpr int kFields = 2;
    static constexpr int64_t kMinBytes = 4;  // "1 2 "
    static constexpr const char* kNoun = "point";
    static constexpr const char* kNames[kFields] = {"the x coordinate of", "the y coordinate of"};
    static int32_t& at(Point& p, int f) { return f == 0 ? p.x : p.y; }
};

template <>
struct Layout<Disc> {
    static constexpr int kFields = 3;
    static constexpr int64_t kMinBytes = 6;  // "1 2 3 "
    static constexpr const char* kNoun = "disc";
    static constexpr const char* kNames[kFields] = {"the centre x of", "the centre y of",
                                                    "the radius of"};
    static int32_t& at(Disc& d, int f) { return f == 0 ? d.cx : f == 1 ? d.cy : d.r; }
};

// Separator classes for the record loop: 0 for white space, 1 for a newline (so that adding
// the class counts lines), the top bit for every byte that cannot end a number.
struct SeparatorTable {
    uint8_t cls[256] = {};
    constexpr SeparatorTable() {
        for (uint8_t& c : cls)
            c = 0x80;
        for (const unsigned char c : {' ', '\t', '\r', '\v', '\f'})
            cls[c] = 0;
        cls[static_cast<unsigned char>('\n')] = 1;
    }
};
inline constexpr SeparatorTable kSeparators;
constexpr uint8_t kNotSeparator = 0x80;

// The value of eight digit bytes already reduced to 0..9, the first digit lowest: neighbours
// combine into pairs, pairs into fours, fours into the whole. Leading zero bytes are leading
// zero digits. The masks and the last multiplier are parameters so that the record loop can
// pass them in as opaque values (see opaque).
struct DigitConstants {
    uint64_t pairs = 0x00FF00FF00FF00FF;
    uint64_t fours = 0x0000FFFF0000FFFF;
    uint64_t join = 10000 * (uint64_t{1} << 32) + 1;
};
inline uint64_t eightDigits(uint64_t v, const DigitConstants& k = {}) {
    v = (v * 2561) >> 8;
    v = ((v & k.pairs) * 6553601) >> 16;
    return ((v & k.fours) * k.join) >> 32;
}

// The value itself, hidden from the optimiser: when registers run short, compilers rebuild a
// known 64-bit constant at each use (one more instruction every time); an unknown value stays
// in a register or in a stack slot that instructions read directly.
inline uint64_t opaque(uint64_t v) {
#if defined(__GNUC__) || defined(__clang__)
    __asm__("" : "+r"(v));
#endif
    return v;
}

// The record loop reads no further than this from the first byte of a number: an optional
// '-', an 8-byte word, then the ninth and tenth digits and the separator byte by byte. A
// number it accepts, with its separator, is at most kLongestPlainNumber bytes long.
constexpr ptrdiff_t kNumberReach = 12;
constexpr ptrdiff_t kLongestPlainNumber = 12;

// Reads whole records straight from the bytes in view into out[0, want), with the cursor and
// the line count in locals, while every number is plain: an optional '-', 1 to 10 digits in
// range and one white-space byte (further white space is skipped too). It stops before the
// first number it does not take (anything else, a negative radius, or too few bytes left in
// view to read a whole record unchecked) with the scanner just before that number, so that
// the per-number path reads it and the messages are the same. Returns the records completed;
// `fieldsDone` fields of out[result] are filled when it stopped inside a record.
template <class Record>
DC_NOINLINE size_t readPlainRecords(Scanner& sc, Record* out, size_t want, int& fieldsDone) {
    using L = Layout<Record>;
    // Every number of a record may start up to kLongestPlainNumber bytes after the previous
    // one unless white space intervenes, and white space is only skipped while before `stop`.
    constexpr ptrdiff_t kMargin = kNumberReach + kLongestPlainNumber * (L::kFields - 1);
    fieldsDone = 0;
    const char* s = sc.src.next;
    if (!s || sc.src.end - s <= kMargin) return 0;
    const char* const stop = sc.src.end - kMargin;
    int64_t line = sc.line;
    const uint64_t kZeros = opaque(0x3030303030303030), kNines = opaque(0x7676767676767676),
                   kTops = opaque(0x8080808080808080);
    const DigitConstants kDigits{opaque(DigitConstants{}.pairs), opaque(DigitConstants{}.fours),
                                 opaque(DigitConstants{}.join)};

    // One number into `out`; false leaves `s` and `line` at the number (after any white space
    // before it) for the per-number path.
    const auto number = [&](int32_t& result, bool radius) DC_ALWAYS_INLINE {
        for (;;) {
            const auto lead = static_cast<unsigned char>(*s);
            const bool negative = lead == '-';
            const char* const q = s + negative;
            // Digit bytes become 0..9, and the lowest byte with its top bit set in `bad` is
            // the first non-digit (see nonDigitBytes).
            const uint64_t low = loadLittle(q) ^ kZeros;
            const uint64_t bad = (low | (low + kNines)) & kTops;
            uint64_t value;
            ptrdiff_t len;
            if (bad) [[likely]] {
                const int bit = std::countr_zero(bad);  // 8 * len + 7
                if (bit == 7) {
                    // No digit: white space is skipped here, anything else left alone.
                    if (kSeparators.cls[lead] & kNotSeparator) return false;
                    do {
                        line += kSeparators.cls[static_cast<unsigned char>(*s)];
                        if (++s >= stop) return false;
                    } while (!(kSeparators.cls[static_cast<unsigned char>(*s)] & kNotSeparator));
                    continue;
                }
                len = bit >> 3;
                value = eightDigits(low << (71 - bit), kDigits);
            } else {
                // Eight digits in `low`; a ninth and a tenth byte by byte, which is cheaper
                // than a second word when the number ends there anyway.
                value = eightDigits(low, kDigits);
                len = 8;
                const uint64_t ninth = static_cast<unsigned char>(q[8]) - uint64_t{'0'};
                if (ninth < 10) {
                    value = value * 10 + ninth;
                    len = 9;
                    const uint64_t tenth = static_cast<unsigned char>(q[9]) - uint64_t{'0'};
                    if (tenth < 10) {
                        value = value * 10 + tenth;
                        len = 10;
                        if (value > kMagnitudeLimit - !negative) return false;
                    }
                }
            }
            const uint8_t cls = kSeparators.cls[static_cast<unsigned char>(q[len])];
            if (cls & kNotSeparator) return false;  // junk, or more than 10 digits
            if (radius && negative && value) return false;
            const uint64_t sign = uint64_t{0} - negative;
            result = static_cast<int32_t>(static_cast<uint32_t>((value ^ sign) - sign));
            line += cls;
            s = q + len + 1;
            return true;
        }
    };

    // The fields one after another rather than in a loop over a field index, so that each
    // number is its own straight run of code with nothing about the record kept in memory.
    Record* r = out;
    Record* const outEnd = out + want;
    for (; r != outEnd && s < stop; ++r) {
        if (!number(L::at(*r, 0), false)) break;
        if (!number(L::at(*r, 1), false)) {
            fieldsDone = 1;
            break;
        }
        if constexpr (L::kFields == 3) {
            if (!number(L::at(*r, 2), true)) {
                fieldsDone = 2;
                break;
            }
        }
    }
    const auto done = static_cast<size_t>(r - out);
    sc.src.next = s;
    sc.line = line;
    return done;
}

#if DC_VECTOR_NUMBERS
// The same loop with each number read from one 16-byte load: the digits are found by compare,
// moved to the top of the register by a shuffle and combined pairwise by multiply-adds, so no
// branch depends on how many digits a number has (the portable loop branches on the ninth and
// tenth, which come and go from number to number among 9- and 10-digit coordinates), and the
// checks of length and separator are one test. Needs SSSE3; chosen once per input.
#define DC_VECTOR_TARGET __attribute__((target("ssse3")))

// At a byte that is no digit: skips the white space there, counting its newlines, as the
// portable loop does in place. False, with `s` at the first byte that is not white space or
// at `stop`, when the record loop must hand over: the byte cannot start a number, or the
// white space ran up to `stop`.
DC_ALWAYS_INLINE inline bool skipSeparators(const char*& s, int64_t& line, const char* stop) {
    if (kSeparators.cls[static_cast<unsigned char>(*s)] & kNotSeparator) return false;
    do {
        line += kSeparators.cls[static_cast<unsigned char>(*s)];
        if (++s >= stop) return false;
    } while (!(kSeparators.cls[static_cast<unsigned char>(*s)] & kNotSeparator));
    return true;
}

// The loop reads no further than this from the first byte of a number: the 16-byte load, and
// the byte after it, which is the separator when all 16 loaded bytes are digits.
constexpr ptrdiff_t kVectorReach = 17;

// Every table the vector loop reads, in one object so that one register addresses them all.
struct alignas(16) VectorTables {
    // The weights of the two digits of each pair, for a negative and for a positive number:
    // 16 * start bytes from the end.
    int8_t pairWeights[32] = {};
    // Shuffle controls: 16 bytes from toTop + end move the bytes before `end` to the top of
    // the register, the last of them in byte 15, and fill the bytes below with zeros.
    uint8_t toTop[32] = {};
    uint8_t cls[256] = {};         // kSeparators.cls
    int8_t digitsStart[256] = {};  // -2 for a '-', -1 for every other byte (see the loop)
    const int8_t* pairWeightsEnd() const { return pairWeights + sizeof pairWeights; }
    constexpr VectorTables() {
        for (int i = 0; i < 16; ++i) {
            pairWeights[i] = i % 2 ? -1 : -10;
            pairWeights[16 + i] = i % 2 ? 1 : 10;
            toTop[i] = 0x80;
            toTop[16 + i] = static_cast<uint8_t>(i);
        }
        for (int c = 0; c < 256; ++c) {
            cls[c] = kSeparators.cls[c];
            digitsStart[c] = c == '-' ? -2 : -1;
        }
    }
};
inline constexpr VectorTables kVectorTables;

// The count of trailing zero bits of a non-zero word, as a 64-bit value: the builtins return
// an int, which compilers widen with one more instruction before it can index memory. TZCNT
// runs as BSF on processors without it, with the same result for non-zero words.
inline uint64_t trailingZeros(uint64_t v) {
    uint64_t n;
    __asm__("tzcnt %1, %0" : "=r"(n) : "r"(v) : "cc");
    return n;
}

inline const char* opaquePointer(const char* p) {
    __asm__("" : "+r"(p));
    return p;
}

DC_ALWAYS_INLINE DC_VECTOR_TARGET inline __m128i opaqueVector(__m128i v) {
    __asm__("" : "+x"(v));
    return v;
}

template <class Record>
DC_NOINLINE DC_VECTOR_TARGET size_t readPlainRecordsVector(Scanner& sc, Record* out, size_t want,
                                                           int& fieldsDone) {
    using L = Layout<Record>;
    constexpr ptrdiff_t kMargin = kVectorReach + kLongestPlainNumber * (L::kFields - 1);
    fieldsDone = 0;
    const char* s = sc.src.next;
    if (!s || sc.src.end - s <= kMargin) return 0;
    const char* const stop = sc.src.end - kMargin;
    int64_t line = sc.line;
    // Adding kDigitsUp moves the digits to 0x76..0x7F, the top of the signed bytes, so that one
    // signed compare finds them. The constants are hidden from the optimiser for the same
    // reason as in the portable loop (see opaque).
    const __m128i kZeros = opaqueVector(_mm_set1_epi8('0')),
                  kDigitsUp = opaqueVector(_mm_set1_epi8(0x76 - '0')),
                  kBelowDigits = opaqueVector(_mm_set1_epi8(0x75)),
                  kHundreds = opaqueVector(_mm_set1_epi32(0x00010064)),
                  kTenThousands = opaqueVector(_mm_set1_epi32(0x00012710));
    const VectorTables& tables = kVectorTables;

    // Records are read up to `limit` with no check of `stop` in between: each starts before
    // `stop` as long as no white space beyond one byte per number was skipped, since a
    // record's numbers and separators then take at most kRecordReach bytes. Skipping white
    // space ends the run after the current record.
    constexpr ptrdiff_t kRecordReach = kLongestPlainNumber * L::kFields;
    Record* r = out;
    Record* const outEnd = out + want;
    Record* limit = out;
    const auto setLimit = [&](const char* from, Record* first) DC_ALWAYS_INLINE {
        const ptrdiff_t records = from < stop ? (stop - from - 1) / kRecordReach + 1 : 0;
        limit = first + std::min(outEnd - first, records);
    };

    const auto number = [&](int32_t& result, bool radius) DC_ALWAYS_INLINE DC_VECTOR_TARGET {
        for (;;) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
            // Minus where the digits start, less one: -2 for a '-', else -1. Negative, so that
            // one instruction can add it to the separator's place (see below).
            const int64_t start = tables.digitsStart[static_cast<unsigned char>(*s)];
            const __m128i digit = _mm_cmpgt_epi8(_mm_add_epi8(bytes, kDigitsUp), kBelowDigits);
            // The separator is the first byte after the sign that is no digit: adding `start`
            // to the mask carries through the digits from there (and past a '-', whose bit is
            // clear) into the separator's bit; a mask of 16 digits carries into bit 16.
            const uint64_t digits = static_cast<unsigned>(_mm_movemask_epi8(digit));
            const uint64_t end = trailingZeros(digits - static_cast<uint64_t>(start));
            const uint8_t cls = tables.cls[static_cast<unsigned char>(s[end])];
            // One test for 1 to 10 digits (end + start is the count less one, or all ones
            // without a digit) and a separator (cls 0 or 1; kNotSeparator is above 9).
            if (((end + static_cast<uint64_t>(start)) | cls) > 9) [[unlikely]] {
                if (end != 0) return false;  // no digit after '-', more than 10, or junk after
                // Read the byte again rather than keep it in a register through the loop.
                s = opaquePointer(s);
                if (!skipSeparators(s, line, stop)) return false;
                // The rest of this record still starts before `stop`; the next is measured
                // afresh.
                limit = r;
                continue;
            }
            // The digits' values at the top of the register with zeros above them: subtracting
            // with saturation turns the '-' into a zero, and the shuffle drops the separator
            // and what follows. The pair weights carry the sign, so that every sum after them
            // is the signed value of its digits.
            const __m128i top = _mm_shuffle_epi8(
                _mm_subs_epu8(bytes, kZeros),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(tables.toTop + end)));
            const __m128i pairs = _mm_maddubs_epi16(
                top, _mm_load_si128(
                         reinterpret_cast<const __m128i*>(tables.pairWeightsEnd() + 16 * start)));
            const __m128i fours = _mm_madd_epi16(pairs, kHundreds);
            const __m128i eights = _mm_madd_epi16(_mm_packs_epi32(fours, fours), kTenThousands);
            const auto halves = static_cast<uint64_t>(_mm_cvtsi128_si64(eights));
            int32_t value;
            if (__builtin_mul_overflow(static_cast<int32_t>(halves), 100000000, &value) ||
                __builtin_add_overflow(value, static_cast<int32_t>(halves >> 32), &value))
                return false;
            if (radius && value < 0) return false;
            result = value;
            line += cls;
            s += end + 1;
            return true;
        }
    };

    for (setLimit(s, r); r < limit; setLimit(s, r)) {
        for (; r < limit; ++r) {
            if (!number(L::at(*r, 0), false)) goto stopped;
            if (!number(L::at(*r, 1), false)) {
                fieldsDone = 1;
                goto stopped;
            }
            if constexpr (L::kFields == 3) {
                if (!number(L::at(*r, 2), true)) {
                    fieldsDone = 2;
                    goto stopped;
                }
            }
        }
    }
stopped:
    const auto done = static_cast<size_t>(r - out);
    sc.src.next = s;
    sc.line = line;
    return done;
}

// The record loop for processors with AVX-512 VBMI2 and BMI2: 64 bytes at a time, every
// number in view converted at once. Masks of the window's white space, digits, signs and
// newlines give where each number starts and ends; the start and end offsets are packed into
// bytes by compress, and the digits of up to eight numbers are moved by byte permutes into
// the 8-byte lanes of one register, right-aligned, where multiply-adds turn them into values.
// The window advances past the last number taken, so that only the masks stand between one
// window and the next, where the SSSE3 loop must find each number's end before it can load
// the next (readInput of the largest benchmark input: 2.6 ms against 3.8). Anything
// the masks or the values do not vouch for (a byte that is not white space, digit or a
// leading '-', more than ten digits, a value out of range, a negative radius) ends the run
// before that number, for the per-number path to read or report as the other loops do.
#define DC_WIDE_NUMBERS_TARGET \
    __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt")))

// GCC 12 warns that the undefined register its AVX-512 intrinsics start from may be used
// uninitialized; it is not (every lane is written).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// The window is this wide, and the loop needs all of it in view.
constexpr ptrdiff_t kWideWindow = 64;
// Numbers taken from one window: one register of 8-byte lanes.
constexpr size_t kWideLanes = 8;

struct alignas(64) WideTables {
    int8_t offsets[64] = {};     // 0, 1, ..., 63: compressed into the numbers' starts and ends
    int8_t laneOfByte[64] = {};  // k / 8: spreads number k's offsets over lane k
    int8_t fromEnd[64] = {};     // k % 8 - 8: the lane's bytes are the 8 before the end
    // For Disc, which lanes hold a radius: lane j of a window whose first number is field
    // `phase` of its record (phase 0 to 2), all ones where (phase + j) % 3 == 2.
    int64_t radiusLanes[3][8] = {};
    uint8_t mod3[kWideLanes + 3] = {};  // i % 3
    constexpr WideTables() {
        for (int k = 0; k < 64; ++k) {
            offsets[k] = static_cast<int8_t>(k);
            laneOfByte[k] = static_cast<int8_t>(k / 8);
            fromEnd[k] = static_cast<int8_t>(k % 8 - 8);
        }
        for (int phase = 0; phase < 3; ++phase)
            for (int j = 0; j < 8; ++j)
                radiusLanes[phase][j] = (phase + j) % 3 == 2 ? -1 : 0;
        for (size_t i = 0; i < std::size(mod3); ++i)
            mod3[i] = static_cast<uint8_t>(i % 3);
    }
};
inline constexpr WideTables kWideTables;

// Bits 0 to `bit` - 1 (bit 0 to 64).
inline uint64_t bitsBelow(uint64_t bit) {
    return bit >= 64 ? ~uint64_t{0} : (uint64_t{1} << bit) - 1;
}

// Reads up to `want` numbers from `s` on into out[0, want) as a stream of int32, records of
// kFields of them from the first, while 64 bytes are in view before `end`. `s` must be at
// white space or at the first byte of a number. Stops before the first number it does not
// take, with `s` there (after the white space before it) and `line` counting the newlines
// passed.
template <int kFields>
DC_WIDE_NUMBERS_TARGET size_t wideNumbers(const char*& s, const char* end, void* out, size_t want,
                                          int64_t& line) {
    const char* p = s;
    size_t n = 0;
    size_t phase = 0;  // n % 3, for the radius lanes
    const __m512i kNine = _mm512_set1_epi8(9), kFour = _mm512_set1_epi8(4),
                  kSpace = _mm512_set1_epi8(' '), kZero = _mm512_set1_epi8('0'),
                  kMinus = _mm512_set1_epi8('-'), kNewline = _mm512_set1_epi8('\n'),
                  kEight = _mm512_set1_epi8(8);
    const __m512i kPairs = _mm512_set1_epi16(0x010A), kQuads = _mm512_set1_epi32(0x00010064);
    const __m512i kTenThousand = _mm512_set1_epi64(10'000),
                  kHundredMillion = _mm512_set1_epi64(100'000'000);
    const __m512i kInt32Offset = _mm512_set1_epi64(int64_t{1} << 31);
    const __m512i kHighHalves = _mm512_set1_epi64(static_cast<int64_t>(0xFFFF'FFFF'0000'0000));
    const WideTables& t = kWideTables;
    const __m512i offsets = _mm512_load_si512(t.offsets);
    const __m512i laneOfByte = _mm512_load_si512(t.laneOfByte);
    const __m512i fromEnd = _mm512_load_si512(t.fromEnd);

    while (end - p >= kWideWindow && n < want) {
        const __m512i w = _mm512_loadu_si512(p);
        const uint64_t newlines = _mm512_cmpeq_epi8_mask(w, kNewline);
        // White space: '\t' to '\r' (9 to 13) and ' '.
        const uint64_t space = _mm512_cmple_epu8_mask(_mm512_sub_epi8(w, kNine), kFour) |
                               _mm512_cmpeq_epi8_mask(w, kSpace);
        const uint64_t digit = _mm512_cmple_epu8_mask(_mm512_sub_epi8(w, kZero), kNine);
        const uint64_t minus = _mm512_cmpeq_epi8_mask(w, kMinus);
        const uint64_t token = ~space;
        // The window starts at white space or at a number's first byte.
        const uint64_t starts = token & ~(token << 1);
        const uint64_t ends = space & (token << 1);  // the separator after each number
        // Bytes that no number taken may hold: anything else, a '-' not leading or not followed
        // by a digit, and the first of eleven digits in a row.
        const uint64_t d2 = digit & (digit >> 1), d4 = d2 & (d2 >> 2), d8 = d4 & (d4 >> 4);
        const uint64_t bad = ~(space | digit | minus) | (minus & ~starts) |
                             ((minus << 1) & ~digit) | (d8 & (d2 >> 8) & (digit >> 10));
        uint64_t usable = ends;
        if (bad) [[unlikely]]
            usable &= bitsBelow(static_cast<uint64_t>(std::countr_zero(bad)));
        // The numbers taken: up to the lane count, and no more than wanted.
        const size_t cap = std::min(kWideLanes, want - n);
        const uint64_t capEnd = _pdep_u64(uint64_t{1} << (cap - 1), usable);
        const uint64_t takenEnds = usable & ((capEnd << 1) - 1);  // all of usable if capEnd is 0
        if (takenEnds == 0) [[unlikely]] {
            // No whole number here: skip the white space before the next one, if any.
            const uint64_t lead = static_cast<uint64_t>(std::countr_zero(starts | bad));
            if (lead == 0) break;
            line += std::popcount(newlines & bitsBelow(lead));
            p += lead;
            continue;
        }
        const auto taken = static_cast<size_t>(std::popcount(takenEnds));
        const auto lastEnd = static_cast<uint64_t>(std::bit_width(takenEnds) - 1);
        const uint64_t takenStarts = starts & ((uint64_t{2} << lastEnd) - 1);

        // Lane k gets number k: its end offset in every byte, then the 8 bytes before the end
        // (the low digits) and the 8 before those (the ninth and tenth), each keeping only
        // bytes from the number's start on.
        const __m512i startAt =
            _mm512_permutexvar_epi8(laneOfByte, _mm512_maskz_compress_epi8(takenStarts, offsets));
        const __m512i endAt =
            _mm512_permutexvar_epi8(laneOfByte, _mm512_maskz_compress_epi8(takenEnds, offsets));
        const __m512i values = _mm512_subs_epu8(w, kZero);  // digits 0..9, '-' and space 0
        const __m512i lowAt = _mm512_add_epi8(endAt, fromEnd);
        const __m512i highAt = _mm512_sub_epi8(lowAt, kEight);
        const __m512i low =
            _mm512_maskz_permutexvar_epi8(_mm512_cmpge_epi8_mask(lowAt, startAt), lowAt, values);
        const __m512i high =
            _mm512_maskz_permutexvar_epi8(_mm512_cmpge_epi8_mask(highAt, startAt), highAt, values);
        // All ones in lane k if number k starts with '-'.
        const __m512i negative = _mm512_permutexvar_epi8(startAt, _mm512_movm_epi8(minus));
        // Pairs of digits, then fours, then the eight: the first byte is the highest digit.
        const __m512i lowFours = _mm512_madd_epi16(_mm512_maddubs_epi16(low, kPairs), kQuads);
        const __m512i lowValue = _mm512_add_epi64(_mm512_mul_epu32(lowFours, kTenThousand),
                                                  _mm512_srli_epi64(lowFours, 32));
        // At most two digits above the eight (eleven were refused): the last pair of `high`.
        const __m512i highValue = _mm512_srli_epi64(_mm512_maddubs_epi16(high, kPairs), 48);
        __m512i value = _mm512_add_epi64(_mm512_mul_epu32(highValue, kHundredMillion), lowValue);
        value = _mm512_sub_epi64(_mm512_xor_si512(value, negative), negative);

        // Out of range: value + 2^31 above 32 bits. A negative radius: its sign bit.
        __m512i refused = _mm512_add_epi64(value, kInt32Offset);
        if constexpr (kFields == 3)
            refused = _mm512_or_si512(
                refused, _mm512_and_si512(value, _mm512_load_si512(t.radiusLanes[phase])));
        size_t keep = taken;
        if (const uint32_t lanes = _mm512_test_epi64_mask(refused, kHighHalves)) [[unlikely]]
            keep = std::min<size_t>(taken, static_cast<size_t>(std::countr_zero(lanes)));
        _mm256_mask_storeu_epi32(static_cast<char*>(out) + n * sizeof(int32_t),
                                 static_cast<__mmask8>(bitsBelow(keep)),
                                 _mm512_cvtepi64_epi32(value));
        n += keep;
        if (keep < taken) [[unlikely]] {
            const auto at = static_cast<uint64_t>(
                std::countr_zero(_pdep_u64(uint64_t{1} << keep, takenStarts)));
            line += std::popcount(newlines & bitsBelow(at));
            p += at;
            break;
        }
        if constexpr (kFields == 3) phase = t.mod3[phase + taken];
        line += std::popcount(newlines & ((uint64_t{2} << lastEnd) - 1));
        p += lastEnd + 1;
    }
    s = p;
    return n;
}

template <class Record>
DC_NOINLINE DC_WIDE_NUMBERS_TARGET size_t readPlainRecordsWide(Scanner& sc, Record* out,
                                                               size_t want, int& fieldsDone) {
    using L = Layout<Record>;
    static_assert(sizeof(Record) == sizeof(int32_t) * L::kFields &&
                  std::is_standard_layout_v<Record>);
    fieldsDone = 0;
    const char* s = sc.src.next;
    if (!s) return 0;
    int64_t line = sc.line;
    const size_t numbers = wideNumbers<L::kFields>(s, sc.src.end, out, want * L::kFields, line);
    sc.src.next = s;
    sc.line = line;
    fieldsDone = static_cast<int>(numbers % L::kFields);
    return numbers / L::kFields;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

// The record loops, in order of preference where the processor has what each needs.
enum class RecordLoop { Portable, Ssse3, Avx512 };

// Reads `count` records into `list`: runs of plain records through the chosen record loop,
// and the record it stopped in, number by number, through the reader's usual path.
template <class Record>
bool readRecords(Reader& rd, std::vector<Record>& list, int32_t count, int64_t sizeHint,
                 RecordLoop loop) {
    using L = Layout<Record>;
    list.reserve(reserveFor(count, sizeHint, L::kMinBytes));
    // The loop writes into a small block that is appended whole: no capacity check per
    // record, and the list still grows only by records that arrived.
    constexpr size_t kBlock = 256;
    std::array<Record, kBlock> block;
    for (int64_t done = 0; done < count;) {
        const size_t want = static_cast<size_t>(std::min<int64_t>(count - done, kBlock));
        int fieldsDone = 0;
#if DC_VECTOR_NUMBERS
        const size_t got = loop == RecordLoop::Avx512
                               ? readPlainRecordsWide(rd.sc, block.data(), want, fieldsDone)
                           : loop == RecordLoop::Ssse3
                               ? readPlainRecordsVector(rd.sc, block.data(), want, fieldsDone)
                               : readPlainRecords(rd.sc, block.data(), want, fieldsDone);
#else
        static_cast<void>(loop);
        const size_t got = readPlainRecords(rd.sc, block.data(), want, fieldsDone);
#endif
        list.insert(list.end(), block.begin(), block.begin() + static_cast<ptrdiff_t>(got));
        done += static_cast<int64_t>(got);
        if (got == want) continue;
        Record& r = block[got];
        int64_t line = 0;
        for (int f = fieldsDone; f < L::kFields; ++f) {
            if (!rd.next(L::at(r, f), {L::kNames[f], L::kNoun, done, count}, &line)) return false;
        }
        if constexpr (std::is_same_v<Record, Disc>) {
            if (r.r < 0)
                return rd.fail(InputError::Kind::Malformed, line,
                               "disc " + std::to_string(done + 1) + " of " + std::to_string(count) +
                                   " has a negative radius (" + std::to_string(r.r) + ")");
        }
        list.push_back(r);
        ++done;
    }
    return true;
}

}  // namespace

bool detail::numberPathAvailable(NumberPath path) {
    switch (path) {
        case NumberPath::Best:
        case NumberPath::Portable:
            return true;
#if DC_VECTOR_NUMBERS
        case NumberPath::Ssse3:
            return cpuHas(CpuFeature::Ssse3);
        case NumberPath::Avx512:
            return cpuHasAll(CpuFeature::Avx512F, CpuFeature::Avx512Bw, CpuFeature::Avx512Vl,
                             CpuFeature::Avx512Vbmi, CpuFeature::Avx512Vbmi2, CpuFeature::Bmi1,
                             CpuFeature::Bmi2, CpuFeature::Popcnt);
#else
        case NumberPath::Ssse3:
        case NumberPath::Avx512:
            return false;
#endif
    }
    return false;
}

bool detail::readInputWith(NumberPath path, ByteSource& source, Input& input, InputError& error,
                           int64_t sizeHint) {
    Reader rd{Scanner{source, 1, 0, {}}, error};
    input.points.clear();
    input.discs.clear();

    int32_t n = 0;
    int32_t m = 0;
    if (!rd.next(n, {"the number of points", nullptr}) ||
        !rd.next(m, {"the number of discs", nullptr}))
        return false;
    // A path this processor lacks reads as the best one it has below it.
    RecordLoop loop = RecordLoop::Portable;
    if ((path == NumberPath::Best || path == NumberPath::Avx512) &&
        numberPathAvailable(NumberPath::Avx512))
        loop = RecordLoop::Avx512;
    else if (path != NumberPath::Portable && numberPathAvailable(NumberPath::Ssse3))
        loop = RecordLoop::Ssse3;
    return readRecords(rd, input.points, n, sizeHint, loop) &&
           readRecords(rd, input.discs, m, sizeHint, loop);
}

std::vector<int64_t> linesOfNumbers(ByteSource& source, std::span<const int64_t> indices) {
    std::vector<int64_t> lines(indices.size(), 0);
    Scanner sc{source, 1, 0, {}};
    int64_t number = -1;   // the index of the token being passed
    bool inToken = false;  // the last byte seen belongs to a token
    size_t want = 0;
    while (want < indices.size()) {
        if (sc.src.next == sc.src.end && !topUp(sc)) break;
        for (const char* p = sc.src.next; p != sc.src.end; ++p) {
            if (isSpaceByte(*p)) {
                sc.line += *p == '\n';
                inToken = false;
                continue;
            }
            if (inToken) continue;
            inToken = true;
            ++number;
            while (want < indices.size() && indices[want] == number)
                lines[want++] = sc.line;
        }
        sc.src.next = sc.src.end;
    }
    return lines;
}

bool peekCounts(const char* first, size_t size, int64_t& points, int64_t& discs) {
    const char* s = first;
    const char* const end = first + size;
    int64_t* const out[] = {&points, &discs};
    for (int64_t* value : out) {
        while (s < end && isSpace(static_cast<unsigned char>(*s)))
            ++s;
        const bool negative = s < end && *s == '-';
        if (s < end && (*s == '-' || *s == '+')) ++s;
        int64_t v = 0;
        int digits = 0;
        for (; s < end && static_cast<unsigned char>(*s - '0') < 10 && digits < 12; ++s, ++digits)
            v = v * 10 + (*s - '0');
        if (digits == 0 || s == end || !isSpace(static_cast<unsigned char>(*s))) return false;
        *value = negative ? -v : v;
    }
    return true;
}

bool readInput(ByteSource& source, Input& input, InputError& error, int64_t sizeHint) {
    return detail::readInputWith(detail::NumberPath::Best, source, input, error, sizeHint);
}

}  // namespace dc
