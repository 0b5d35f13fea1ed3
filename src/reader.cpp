#include "reader.hpp"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#include "inlining.hpp"

// The AVX-512 and AVX2 kernels exist where the compiler can target them in one function and
// ask the processor whether it has what they need; elsewhere only the portable one.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define DC_WIDE_KERNEL 1
#include <immintrin.h>
#else
#define DC_WIDE_KERNEL 0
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

// The grammar of file.in, in one place: every loop below reads these definitions or a form of
// them that a static_assert or a comment ties back here.
//
// White space: the six bytes of the C locale's isspace, '\t' '\n' '\v' '\f' '\r' (9 to 13)
// and ' '. Only '\n' ends a line (so CRLF is one line end, and a lone '\r' none).
constexpr bool isSpace(unsigned char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
constexpr bool isDigit(unsigned char c) {
    return static_cast<unsigned char>(c - '0') < 10;
}
constexpr bool isSign(unsigned char c) {
    return c == '+' || c == '-';
}
// A number: an optional sign, one or more digits (leading zeros allowed, any number of them),
// then white space or the end of the input; its value within int32. A radius is a number that
// is not negative ("-0" is 0).
constexpr uint64_t kMagnitudeLimit = uint64_t{std::numeric_limits<int32_t>::max()} + 1;
constexpr bool inRange(uint64_t magnitude, bool negative) {
    return magnitude <= kMagnitudeLimit - !negative;
}

// White space by table, for the loop that classifies a byte per lookup: 0 for white space, 1
// for '\n' (so that adding it counts lines) and kNotSpace for every other byte.
constexpr uint8_t kNotSpace = 0x80;
struct ByteTables {
    uint8_t cls[256] = {};
    constexpr ByteTables() {
        for (int c = 0; c < 256; ++c) {
            const auto b = static_cast<unsigned char>(c);
            cls[c] = !isSpace(b) ? kNotSpace : b == '\n' ? 1 : 0;
        }
    }
};
inline constexpr ByteTables kBytes;

constexpr int kEof = -1;
constexpr int kReadFailed = -2;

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

// Consumes the rest of a bad token so that the message can quote it.
void swallowToken(Scanner& sc) {
    for (int c = peek(sc); c >= 0 && !isSpace(static_cast<unsigned char>(c)); c = peek(sc)) {
        remember(sc, c);
        ++sc.src.next;
    }
}

// Reads one number of the grammar, byte by byte with bounds checks: the header, the end of
// the input, numbers across a buffer refill, whatever a kernel does not take, and every kind
// of bad token, which it classifies for the message. The magnitude saturates one past the int32
// range so that long digit strings cannot overflow while being classified.
Scan scanSlow(Scanner& sc, Token& t) {
    int c = peek(sc);
    while (c >= 0 && isSpace(static_cast<unsigned char>(c))) {
        if (c == '\n') ++sc.line;
        ++sc.src.next;
        c = peek(sc);
    }
    t.line = sc.line;
    sc.badToken.clear();
    if (c == kReadFailed) return Scan::ReadFailed;
    if (c == kEof) return Scan::End;

    const bool negative = c == '-';
    if (isSign(static_cast<unsigned char>(c))) {
        remember(sc, c);
        ++sc.src.next;
        c = peek(sc);
    }
    uint64_t magnitude = 0;
    bool anyDigit = false;
    while (c >= 0 && isDigit(static_cast<unsigned char>(c))) {
        remember(sc, c);
        magnitude = std::min(magnitude * 10 + static_cast<uint64_t>(c - '0'), kMagnitudeLimit + 1);
        anyDigit = true;
        ++sc.src.next;
        c = peek(sc);
    }
    if (c == kReadFailed) return Scan::ReadFailed;
    if (!anyDigit || (c >= 0 && !isSpace(static_cast<unsigned char>(c)))) {
        swallowToken(sc);
        return sc.readErrno ? Scan::ReadFailed : Scan::Junk;
    }
    if (!inRange(magnitude, negative)) return Scan::OutOfRange;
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

// The kernels: the record loop in one instruction-set form each, all with one signature.
//
//   template <class Record>
//   static size_t read(Cursor& c, Record* out, size_t want, int& fieldsDone);
//
// A kernel reads whole records straight from the bytes in view, [c.next, c.end), into
// out[0, want), with no per-byte bounds checks, while every number is one the grammar takes
// and the kernel can vouch for. It stops before the first number it does not take (anything
// the grammar refuses, a negative radius, a number longer than the kernel reaches, too few
// bytes left in view), with c.next at that number or at white space before it and c.line
// counting the newlines before c.next, so that the per-number path reads it and gives the same
// value or the same message. It returns the records completed; `fieldsDone` fields of
// out[result] are filled when it stopped inside a record. It never reads at or past c.end.
struct Cursor {
    const char* next;
    const char* end;
    int64_t line;
};

// Plain C++, a number at a time: eight digit bytes per 64-bit word, leading zeros skipped a
// word at a time, white space a byte at a time.
struct PortableKernel {
    // From the first byte of a number (or of the white space before it), the kernel reads no
    // further than this: a sign, zeros skipped while within kZeroReach of that byte, the 8-byte
    // word after them, a ninth and a tenth digit and the separator.
    static constexpr ptrdiff_t kReach = 64;
    static constexpr ptrdiff_t kZeroReach = 32;
    static_assert(1 + kZeroReach + 7 + 8 + 2 + 1 <= kReach);
    // A number it takes, with its separator, is at most this long: so the fields of a record
    // that starts before `stop` start before stop + kLongest * field, unless white space
    // between them was skipped, which checks `stop` itself.
    static constexpr ptrdiff_t kLongest = 1 + kZeroReach + 7 + 10 + 1;

    template <class Record>
    DC_NOINLINE static size_t read(Cursor& c, Record* out, size_t want, int& fieldsDone) {
        using L = Layout<Record>;
        fieldsDone = 0;
        constexpr ptrdiff_t kMargin = kReach + kLongest * (L::kFields - 1);
        const char* s = c.next;
        if (c.end - s <= kMargin) return 0;
        const char* const stop = c.end - kMargin;
        int64_t line = c.line;
        const uint64_t kZeros = opaque(0x3030303030303030), kNines = opaque(0x7676767676767676),
                       kTops = opaque(0x8080808080808080);
        const DigitConstants kDigits{opaque(DigitConstants{}.pairs), opaque(DigitConstants{}.fours),
                                     opaque(DigitConstants{}.join)};

        // One number into `result`; false leaves `s` and `line` at the number (after any white
        // space before it) for the per-number path.
        const auto number = [&](int32_t& result, bool radius) DC_ALWAYS_INLINE {
            for (;;) {
                const auto lead = static_cast<unsigned char>(*s);
                const bool negative = lead == '-';
                // isSign, by compares: a table here would put a load in the path from one number
                // to the next (3.3 against 3.7 ms for readInput of the largest input).
                const char* q = s + (negative || lead == '+');
                // Digit bytes become 0..9 (a '0' a zero byte), and the lowest byte with its top
                // bit set in `bad` is the first non-digit: a byte above 0x39 sets it in `low`,
                // one below 0x30 in `low + kNines` (bytes above that may be wrong, as a carry
                // can cross them, so only the lowest is used).
                uint64_t low = loadLittle(q) ^ kZeros;
                if ((low & 0xFF) == 0) [[unlikely]] {
                    // Leading zeros: drop them all but a last one that no digit follows.
                    while (low == 0) {
                        q += 8;
                        if (q - s > kZeroReach) return false;
                        low = loadLittle(q) ^ kZeros;
                    }
                    q += std::countr_zero(low) / 8;
                    q -= !isDigit(static_cast<unsigned char>(*q));
                    low = loadLittle(q) ^ kZeros;
                }
                const uint64_t bad = (low | (low + kNines)) & kTops;
                uint64_t value;
                ptrdiff_t len;
                if (bad) [[likely]] {
                    const int bit = std::countr_zero(bad);  // 8 * len + 7
                    if (bit == 7) {
                        // No digit: white space is skipped here, anything else left alone.
                        if (kBytes.cls[lead] & kNotSpace) return false;
                        do {
                            line += kBytes.cls[static_cast<unsigned char>(*s)];
                            if (++s >= stop) return false;
                        } while (!(kBytes.cls[static_cast<unsigned char>(*s)] & kNotSpace));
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
                            if (!inRange(value, negative)) return false;
                        }
                    }
                }
                const uint8_t cls = kBytes.cls[static_cast<unsigned char>(q[len])];
                if (cls & kNotSpace) return false;  // junk, or more than 10 digits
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
        c.next = s;
        c.line = line;
        return static_cast<size_t>(r - out);
    }
};

#if DC_WIDE_KERNEL
// The kernel for processors with AVX-512 VBMI2 and BMI2: 64 bytes at a time, every number in
// view converted at once. Masks of the window's white space, digits, signs and newlines give
// where each number starts and ends; the start and end offsets are packed into bytes by
// compress, and the last ten digits of up to eight numbers are moved by byte permutes into the
// 8-byte lanes of one register, right-aligned, where multiply-adds turn them into values. The
// window advances past the last number taken, so that only the masks stand between one window
// and the next, and its cost is the same whatever the numbers' lengths or the white space
// between them: the time goes with the bytes. Any number that ends within the window is taken,
// leading zeros and all, as long as at most ten digits follow its last leading zero. Anything
// the masks or the values do not vouch for (a byte that is not white space, digit or a leading
// sign, more digits, a value out of range, a negative radius) ends the run before that number,
// for the per-number path to read or report.
#define DC_WIDE_NUMBERS_TARGET \
    __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt")))
// What the window kernels share needs only this of the processor, so that both inline it.
#define DC_WINDOW_TARGET __attribute__((target("bmi,bmi2,popcnt")))

// GCC 12 warns that the undefined register its AVX-512 intrinsics start from may be used
// uninitialized; it is not (every lane is written).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// The window's masks take white space as bytes 9 to 13 ('\t' to '\r', one unsigned compare
// after a subtraction) and ' ', and digits as one compare after subtracting '0': the same
// bytes as isSpace and isDigit.
constexpr bool windowMasksMatchTheGrammar() {
    for (int c = 0; c < 256; ++c) {
        const auto b = static_cast<unsigned char>(c);
        if (isSpace(b) != (static_cast<unsigned char>(b - 9) <= 4 || b == ' ')) return false;
        if (isDigit(b) != (static_cast<unsigned char>(b - '0') <= 9)) return false;
    }
    return true;
}
static_assert(windowMasksMatchTheGrammar());

// Bits 0 to `bit` - 1 (bit 0 to 64), in one instruction with no branch.
DC_WINDOW_TARGET inline uint64_t bitsBelow(uint64_t bit) {
    return _bzhi_u64(~uint64_t{0}, static_cast<unsigned>(bit));
}

// What the byte classes of a 64-byte window (one bit a byte, the first byte lowest) say about
// its numbers, for the kernels that read windows. The window starts at white space or at a
// number's first byte.
struct WindowNumbers {
    uint64_t token;   // bytes that are not white space
    uint64_t starts;  // each token's first byte
    uint64_t ends;    // the separator after each token
    uint64_t usable;  // the separators of the numbers a kernel may take: those before a bad byte
};
DC_WINDOW_TARGET inline WindowNumbers numbersOf(uint64_t space, uint64_t digit, uint64_t sign,
                                                uint64_t zero) {
    WindowNumbers w;
    w.token = ~space;
    w.starts = w.token & ~(w.token << 1);
    w.ends = space & (w.token << 1);
    // Bytes that no number taken may hold: anything else, a sign not leading or not followed
    // by a digit, and a digit other than '0' with ten digits after it (the value is the last
    // ten digits).
    const uint64_t d2 = digit & (digit >> 1), d4 = d2 & (d2 >> 2), d8 = d4 & (d4 >> 4);
    const uint64_t bad = ~(space | digit | sign) | (sign & ~w.starts) | ((sign << 1) & ~digit) |
                         (d8 & (d2 >> 8) & (digit >> 10) & ~zero);
    w.usable = w.ends;
    if (bad) [[unlikely]]
        w.usable &= bitsBelow(static_cast<uint64_t>(std::countr_zero(bad)));
    return w;
}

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
                  kMinus = _mm512_set1_epi8('-'), kPlus = _mm512_set1_epi8('+'),
                  kNewline = _mm512_set1_epi8('\n'), kEight = _mm512_set1_epi8(8);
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
        // White space, as isSpace: '\t' to '\r' (9 to 13) and ' '.
        const uint64_t space = _mm512_cmple_epu8_mask(_mm512_sub_epi8(w, kNine), kFour) |
                               _mm512_cmpeq_epi8_mask(w, kSpace);
        const uint64_t digit = _mm512_cmple_epu8_mask(_mm512_sub_epi8(w, kZero), kNine);
        const uint64_t minus = _mm512_cmpeq_epi8_mask(w, kMinus);
        const uint64_t sign = minus | _mm512_cmpeq_epi8_mask(w, kPlus);
        const uint64_t zero = _mm512_cmpeq_epi8_mask(w, kZero);
        const WindowNumbers numbers = numbersOf(space, digit, sign, zero);
        const uint64_t token = numbers.token, starts = numbers.starts, ends = numbers.ends;
        const uint64_t usable = numbers.usable;
        // The numbers taken: up to the lane count, and no more than wanted.
        const size_t cap = std::min(kWideLanes, want - n);
        const uint64_t capEnd = _pdep_u64(uint64_t{1} << (cap - 1), usable);
        const uint64_t takenEnds = usable & ((capEnd << 1) - 1);  // all of usable if capEnd is 0
        // The bytes up to the last separator taken (none when no number is taken: a window of
        // white space, or one whose first number ends beyond it, goes the same way, with no
        // branch that white space of varying length would make unpredictable).
        const auto taken = static_cast<size_t>(std::popcount(takenEnds));
        const uint64_t through = bitsBelow(static_cast<uint64_t>(std::bit_width(takenEnds)));
        const uint64_t takenStarts = starts & through;

        // Lane k gets number k: its end offset in every byte, then the 8 bytes before the end
        // (the low digits) and the 8 before those (the ninth and tenth), each keeping only
        // bytes from the number's start on.
        const __m512i startAt =
            _mm512_permutexvar_epi8(laneOfByte, _mm512_maskz_compress_epi8(takenStarts, offsets));
        const __m512i endAt =
            _mm512_permutexvar_epi8(laneOfByte, _mm512_maskz_compress_epi8(takenEnds, offsets));
        const __m512i values = _mm512_subs_epu8(w, kZero);  // digits 0..9, signs and space 0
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
        // Two digits above the eight, and only zeros above them: the last pair of `high`.
        const __m512i highValue = _mm512_srli_epi64(_mm512_maddubs_epi16(high, kPairs), 48);
        __m512i value = _mm512_add_epi64(_mm512_mul_epu32(highValue, kHundredMillion), lowValue);
        value = _mm512_sub_epi64(_mm512_xor_si512(value, negative), negative);

        // Out of range: value + 2^31 above 32 bits. A negative radius: its sign bit.
        __m512i refused = _mm512_add_epi64(value, kInt32Offset);
        if constexpr (kFields == 3)
            refused = _mm512_or_si512(
                refused, _mm512_and_si512(value, _mm512_load_si512(t.radiusLanes[phase])));
        // Only the test of the values decides whether the run ends here, by a branch, so that
        // the next window's masks never wait for this window's values.
        const uint32_t refusedLanes =
            _mm512_test_epi64_mask(refused, kHighHalves) & static_cast<uint32_t>(bitsBelow(taken));
        char* const to = static_cast<char*>(out) + n * sizeof(int32_t);
        if (refusedLanes) [[unlikely]] {
            const auto keep = static_cast<uint64_t>(std::countr_zero(refusedLanes));
            _mm256_mask_storeu_epi32(to, static_cast<__mmask8>(bitsBelow(keep)),
                                     _mm512_cvtepi64_epi32(value));
            n += keep;
            const auto at = static_cast<uint64_t>(
                std::countr_zero(_pdep_u64(uint64_t{1} << keep, takenStarts)));
            line += std::popcount(newlines & bitsBelow(at));
            p += at;
            break;
        }
        _mm256_mask_storeu_epi32(to, static_cast<__mmask8>(bitsBelow(taken)),
                                 _mm512_cvtepi64_epi32(value));
        n += taken;
        if constexpr (kFields == 3) phase = t.mod3[phase + taken];
        // On to the next number's first byte, past the white space after the last one taken
        // (all of the window if nothing but white space follows it): a window spent on white
        // space alone would cost as much as one full of numbers. No progress: the number here
        // is not one to take (too long for the window, or refused), or wanted no more.
        // (TZCNT gives 64, the window's width, for no bit at all.) When every number that
        // ends in the window was taken, as in nearly every window, that is the start of the
        // token that the window's end cuts, if any: a shorter way from one window's bytes to
        // the next window's place, which the branch lets the processor take ahead of the
        // values (readInput of the zero-padded and the spaced layout 8 % faster).
        uint64_t advance;
        if (takenEnds == ends) [[likely]]
            advance = token >> 63 ? static_cast<uint64_t>(std::bit_width(starts)) - 1 : kWideWindow;
        else
            advance = _tzcnt_u64(starts & ~through);
        if (advance == 0) [[unlikely]]
            break;
        line += std::popcount(newlines & bitsBelow(advance));
        p += advance;
    }
    s = p;
    return n;
}

struct WideKernel {
    template <class Record>
    DC_NOINLINE DC_WIDE_NUMBERS_TARGET static size_t read(Cursor& c, Record* out, size_t want,
                                                          int& fieldsDone) {
        using L = Layout<Record>;
        static_assert(sizeof(Record) == sizeof(int32_t) * L::kFields &&
                      std::is_standard_layout_v<Record>);
        const size_t numbers =
            wideNumbers<L::kFields>(c.next, c.end, out, want * L::kFields, c.line);
        fieldsDone = static_cast<int>(numbers % L::kFields);
        return numbers / L::kFields;
    }
};

// The kernel for processors with AVX2 and BMI2 but not AVX-512 (AMD's before Zen 4, among
// others): the same 64-byte windows and the same rules for which numbers are taken, with the
// classes of the window's bytes from two 32-byte halves (compares and MOVMSKB). Up to eight
// numbers a window: scalar bit scans give each one's end and first digit, the 16 bytes before
// its end are loaded straight from memory, the bytes before its first digit masked off, and
// four numbers at a time are converted in the two halves of 256-bit registers (digit pairs,
// fours and eights by multiply-adds). The work per window is the same whatever the numbers'
// lengths or the white space between them, as in the AVX-512 kernel. PDEP and PEXT are not
// used: they take hundreds of cycles on AMD processors before Zen 3.
#define DC_AVX2_NUMBERS_TARGET __attribute__((target("avx2,bmi,bmi2,popcnt")))

// Numbers taken from one window: two groups of four.
constexpr size_t kAvx2Lanes = 8;

struct alignas(32) Avx2Tables {
    // 16 bytes from keep + len are all ones in their last len bytes (len 0 to 64).
    uint8_t keep[16 + kWideWindow] = {};
    alignas(32) int64_t lanes[16][4] = {};  // lane j all ones where bit j of the index is set
    // For Disc, which numbers are radii: bit k for number k of a window whose first number is
    // field `phase` of its record.
    uint8_t radii[3] = {};
    uint8_t mod3[kAvx2Lanes + 3] = {};  // i % 3
    constexpr Avx2Tables() {
        for (size_t i = 16; i < std::size(keep); ++i)
            keep[i] = 0xFF;
        for (int m = 0; m < 16; ++m)
            for (int j = 0; j < 4; ++j)
                lanes[m][j] = (m >> j) & 1 ? -1 : 0;
        for (int phase = 0; phase < 3; ++phase)
            for (int k = 0; k < static_cast<int>(kAvx2Lanes); ++k)
                radii[phase] |= static_cast<uint8_t>(((phase + k) % 3 == 2) << k);
        for (size_t i = 0; i < std::size(mod3); ++i)
            mod3[i] = static_cast<uint8_t>(i % 3);
    }
};
inline constexpr Avx2Tables kAvx2Tables;

// One bit a byte of a 64-byte window from the byte masks of its two halves.
DC_AVX2_NUMBERS_TARGET inline uint64_t bitsOf(__m256i low, __m256i high) {
    return static_cast<uint32_t>(_mm256_movemask_epi8(low)) |
           uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(high))} << 32;
}

// Byte classes by lookup: PSHUFB gives table[b & 15] for a byte b below 0x80 (0 for the
// others), and the class is the bytes that find themselves there. White space: ' ' at 0 and
// '\t' to '\r' at 9 to 13; signs: '+' at 11 and '-' at 13; every other entry is 0xFF, which no
// byte below 0x80 is.
struct ClassTable {
    uint8_t at[16];
};
constexpr ClassTable kSpaceTable{
    {' ', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 9, 10, 11, 12, 13, 0xFF, 0xFF}};
constexpr ClassTable kSignTable{
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, '+', 0xFF, '-', 0xFF, 0xFF}};
constexpr bool looksUp(const ClassTable& table, unsigned char b) {
    return (b & 0x80 ? 0 : table.at[b & 15]) == b;
}
// Digits as one signed compare, after moving '0' to '9' to the bottom of the signed range.
constexpr bool avx2ClassesMatchTheGrammar() {
    for (int c = 0; c < 256; ++c) {
        const auto b = static_cast<unsigned char>(c);
        if (isSpace(b) != looksUp(kSpaceTable, b) || isSign(b) != looksUp(kSignTable, b))
            return false;
        const auto shifted = static_cast<int8_t>(static_cast<uint8_t>(b + 0x80 - '0'));
        if (isDigit(b) != (shifted < static_cast<int8_t>(0x80 + 10))) return false;
    }
    return true;
}
static_assert(avx2ClassesMatchTheGrammar());

// The bytes of `w` that `table` holds (see kSpaceTable).
DC_AVX2_NUMBERS_TARGET inline __m256i classIn(__m256i w, const ClassTable& table) {
    const __m256i t =
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table.at)));
    return _mm256_cmpeq_epi8(_mm256_shuffle_epi8(t, w), w);
}
DC_AVX2_NUMBERS_TARGET inline __m256i digitIn(__m256i w) {
    return _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(0x80 + 10)),
                             _mm256_add_epi8(w, _mm256_set1_epi8(0x80 - '0')));
}

// Four numbers of a window as signed 64-bit values, in order: number i ends before
// bytes[endAt[i]] and has digits[i] digits (its last 16 are read, from the 16 bytes before its
// end); bit i of `negatives` says it follows a '-'. Bits 0 to 3 of the result's `outOfRange`
// say which are outside the int32 range.
struct FourValues {
    __m256i values;
    uint32_t outOfRange;
};
// The 16 digit bytes at `low` and at `high`, in the halves of a register (those that the
// masks at keepLow and keepHigh clear count as zeros), as four 32-bit values of four digits
// each, the first the highest.
DC_AVX2_NUMBERS_TARGET inline __m256i avx2Fours(const __m128i* low, const __m128i* high,
                                                const __m128i* keepLow, const __m128i* keepHigh) {
    const __m256i digits =
        _mm256_and_si256(_mm256_subs_epu8(_mm256_loadu2_m128i(high, low), _mm256_set1_epi8('0')),
                         _mm256_loadu2_m128i(keepHigh, keepLow));
    return _mm256_madd_epi16(_mm256_maddubs_epi16(digits, _mm256_set1_epi16(0x010A)),
                             _mm256_set1_epi32(0x00010064));
}

// With kTwo, only numbers 0 and 1 are read (the other two lanes hold copies of number 1).
template <bool kTwo = false>
DC_AVX2_NUMBERS_TARGET inline FourValues fourValues(const char* bytes, const unsigned* endAt,
                                                    const unsigned* digits, uint32_t negatives) {
    const Avx2Tables& t = kAvx2Tables;
    const auto at = [&](int i) { return reinterpret_cast<const __m128i*>(bytes + endAt[i] - 16); };
    const auto keep = [&](int i) { return reinterpret_cast<const __m128i*>(t.keep + digits[i]); };
    // Numbers 0 and 2 in the halves of one register, 1 and 3 in the other, so that packing the
    // two gives the four in order; or 0 and 1, packed with themselves.
    __m256i fours;
    if constexpr (kTwo) {
        const __m256i a = avx2Fours(at(0), at(1), keep(0), keep(1));
        fours = _mm256_packus_epi32(a, a);
    } else {
        fours = _mm256_packus_epi32(avx2Fours(at(0), at(2), keep(0), keep(2)),
                                    avx2Fours(at(1), at(3), keep(1), keep(3)));
    }
    // Each number's high and low eight digits side by side in its 64-bit lane.
    const __m256i eights = _mm256_madd_epi16(fours, _mm256_set1_epi32(0x00012710));
    __m256i value = _mm256_add_epi64(_mm256_mul_epu32(eights, _mm256_set1_epi64x(100'000'000)),
                                     _mm256_srli_epi64(eights, 32));
    if constexpr (kTwo) value = _mm256_permute4x64_epi64(value, 0xE8);  // 0 0 1 1 -> 0 1 1 1
    const __m256i negative =
        _mm256_load_si256(reinterpret_cast<const __m256i*>(t.lanes[negatives & 15]));
    // Out of range: above 2^31 - 1, or 2^31 when negative.
    const __m256i over = _mm256_cmpgt_epi64(
        value, _mm256_sub_epi64(_mm256_set1_epi64x(std::numeric_limits<int32_t>::max()), negative));
    return {_mm256_sub_epi64(_mm256_xor_si256(value, negative), negative),
            static_cast<uint32_t>(_mm256_movemask_pd(_mm256_castsi256_pd(over)))};
}

// Reads as wideNumbers does, with AVX2: up to `want` numbers from `s` on into out[0, want),
// records of kFields numbers from the first, while 64 bytes are in view before `end`; stops
// before the first number it does not take, with `s` there and `line` counting the newlines
// passed. Reads nothing before the `s` it starts from.
template <int kFields>
DC_AVX2_NUMBERS_TARGET size_t avx2Numbers(const char*& s, const char* end, int32_t* out,
                                          size_t want, int64_t& line) {
    const char* const first = s;
    const char* p = s;
    size_t n = 0;
    size_t phase = 0;  // n % 3, for the radii
    const __m256i kZero = _mm256_set1_epi8('0'), kMinus = _mm256_set1_epi8('-'),
                  kNewline = _mm256_set1_epi8('\n');
    const Avx2Tables& t = kAvx2Tables;
    // A window within 16 bytes of `first` is read from a copy behind white space.
    alignas(32) char padded[16 + kWideWindow];
    std::memset(padded, ' ', 16);
    alignas(32) int32_t spill[kAvx2Lanes];

    while (end - p >= kWideWindow && n < want) {
        const __m256i w0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i w1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
        const __m256i minus0 = _mm256_cmpeq_epi8(w0, kMinus),
                      minus1 = _mm256_cmpeq_epi8(w1, kMinus);
        const uint64_t newlines =
            bitsOf(_mm256_cmpeq_epi8(w0, kNewline), _mm256_cmpeq_epi8(w1, kNewline));
        const uint64_t minus = bitsOf(minus0, minus1);
        const uint64_t sign = bitsOf(classIn(w0, kSignTable), classIn(w1, kSignTable));
        const WindowNumbers numbers =
            numbersOf(bitsOf(classIn(w0, kSpaceTable), classIn(w1, kSpaceTable)),
                      bitsOf(digitIn(w0), digitIn(w1)), sign,
                      bitsOf(_mm256_cmpeq_epi8(w0, kZero), _mm256_cmpeq_epi8(w1, kZero)));
        uint64_t usable = numbers.usable;
        const size_t room = want - n;
        if (room < kAvx2Lanes) [[unlikely]] {
            uint64_t rest = usable;  // the ends after the first `room`
            for (size_t k = 0; k < room; ++k)
                rest = _blsr_u64(rest);
            usable ^= rest;
        }

        // Number k: the offset of its separator, its count of digits, and whether it is
        // negative. Past the last number, the separator is at 64 and the digits are none or
        // those of a number not taken: loaded and converted all the same, never stored.
        const uint64_t firstDigits = (numbers.starts & ~sign) | ((numbers.starts & sign) << 1);
        const uint64_t afterMinus = (numbers.starts & minus) << 1;
        uint64_t endsLeft = usable, digitsLeft = firstDigits;
        unsigned endAt[kAvx2Lanes], digits[kAvx2Lanes];
        uint32_t negatives = 0;
        const auto lanes = [&](size_t from, size_t to) DC_ALWAYS_INLINE {
            for (size_t k = from; k < to; ++k) {
                const auto e = static_cast<unsigned>(std::countr_zero(endsLeft));
                const auto d = static_cast<unsigned>(std::countr_zero(digitsLeft));
                endsLeft &= endsLeft - 1;
                digitsLeft &= digitsLeft - 1;
                endAt[k] = e;
                digits[k] = (e - d) & 63;  // past the last number, any of 0 to 63
                negatives |= static_cast<uint32_t>((afterMinus >> (d & 63)) & 1) << k;
            }
        };
        const char* bytes = p;
        if (p - first < 16) [[unlikely]] {
            std::memcpy(padded + 16, p, kWideWindow);
            bytes = padded + 16;
        }
        // Two numbers, four, or eight, as many end in the window: a window of short numbers
        // with single separators has six or more, one of long runs of white space one or two.
        lanes(0, 2);
        FourValues low, high{_mm256_setzero_si256(), 0};
        if (endsLeft) {
            lanes(2, 4);
            low = fourValues(bytes, endAt, digits, negatives);
            if (endsLeft) {
                lanes(4, 8);
                high = fourValues(bytes, endAt + 4, digits + 4, negatives >> 4);
            }
        } else {
            low = fourValues<true>(bytes, endAt, digits, negatives);
        }
        const uint64_t takenEnds = usable ^ endsLeft;
        const auto taken = static_cast<size_t>(std::popcount(takenEnds));
        // The low halves of the eight 64-bit values, in order.
        const __m256i values = _mm256_permute4x64_epi64(
            _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(low.values),
                                                  _mm256_castsi256_ps(high.values), 0x88)),
            0xD8);

        // A negative radius (or "-0", which the per-number path takes) is refused too.
        uint32_t refused = low.outOfRange | high.outOfRange << 4;
        if constexpr (kFields == 3) refused |= negatives & t.radii[phase];
        refused &= static_cast<uint32_t>(bitsBelow(taken));
        if (refused || room < kAvx2Lanes) [[unlikely]] {
            const auto keep = static_cast<size_t>(refused ? std::countr_zero(refused) : taken);
            _mm256_store_si256(reinterpret_cast<__m256i*>(spill), values);
            std::memcpy(out + n, spill, keep * sizeof(int32_t));
            n += keep;
            if (refused) {
                uint64_t startsLeft = numbers.starts;
                for (size_t k = 0; k < keep; ++k)
                    startsLeft = _blsr_u64(startsLeft);
                const auto at = static_cast<uint64_t>(std::countr_zero(startsLeft));
                line += std::popcount(newlines & bitsBelow(at));
                p += at;
                break;
            }
        } else {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + n), values);
            n += taken;
        }
        if constexpr (kFields == 3) phase = t.mod3[phase + taken];
        // On past the white space after the last number taken, as in wideNumbers; where every
        // number that ends in the window was taken, with no branch on whether the window ends
        // in a token (as likely as not in runs of white space).
        uint64_t advance;
        if (takenEnds == numbers.ends) [[likely]] {
            const auto cut = static_cast<uint64_t>(63 - std::countl_zero(numbers.starts | 1));
            advance = kWideWindow ^ ((kWideWindow ^ cut) & (uint64_t{0} - (numbers.token >> 63)));
        } else {
            advance = static_cast<uint64_t>(std::countr_zero(
                numbers.starts & ~bitsBelow(static_cast<uint64_t>(std::bit_width(takenEnds)))));
        }
        if (advance == 0) [[unlikely]]
            break;
        line += std::popcount(newlines & bitsBelow(advance));
        p += advance;
    }
    s = p;
    return n;
}

struct Avx2Kernel {
    template <class Record>
    DC_NOINLINE DC_AVX2_NUMBERS_TARGET static size_t read(Cursor& c, Record* out, size_t want,
                                                          int& fieldsDone) {
        using L = Layout<Record>;
        static_assert(sizeof(Record) == sizeof(int32_t) * L::kFields &&
                      std::is_standard_layout_v<Record>);
        const size_t numbers = avx2Numbers<L::kFields>(
            c.next, c.end, reinterpret_cast<int32_t*>(out), want * L::kFields, c.line);
        fieldsDone = static_cast<int>(numbers % L::kFields);
        return numbers / L::kFields;
    }
};
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

// Reads `count` records into `list`: runs of records through the kernel, and the record it
// stopped in, number by number, through the per-number path.
template <class Kernel, class Record>
bool readRecords(Reader& rd, std::vector<Record>& list, int32_t count, int64_t sizeHint) {
    using L = Layout<Record>;
    list.reserve(reserveFor(count, sizeHint, L::kMinBytes));
    // The kernel writes into a small block that is appended whole: no capacity check per
    // record, and the list still grows only by records that arrived.
    constexpr size_t kBlock = 256;
    // Below this many bytes in view, a kernel may stop for want of bytes: the buffer is
    // refilled before the per-number path takes over.
    constexpr ptrdiff_t kRefillBelow = 128;
    std::array<Record, kBlock> block;
    ByteSource& src = rd.sc.src;
    for (int64_t done = 0; done < count;) {
        const size_t want = static_cast<size_t>(std::min<int64_t>(count - done, kBlock));
        int fieldsDone = 0;
        size_t got = 0;
        if (src.next) {
            Cursor c{src.next, src.end, rd.sc.line};
            got = Kernel::read(c, block.data(), want, fieldsDone);
            src.next = c.next;
            rd.sc.line = c.line;
        }
        list.insert(list.end(), block.begin(), block.begin() + static_cast<ptrdiff_t>(got));
        done += static_cast<int64_t>(got);
        if (got == want) continue;
        if (fieldsDone == 0 && src.end - src.next < kRefillBelow && topUp(rd.sc)) continue;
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

// The point and disc lists, after the header, through one kernel.
template <class Kernel>
bool readLists(Reader& rd, Input& input, int32_t points, int32_t discs, int64_t sizeHint) {
    return readRecords<Kernel>(rd, input.points, points, sizeHint) &&
           readRecords<Kernel>(rd, input.discs, discs, sizeHint);
}

// The kernels, the one to prefer first, with what each needs of the processor: readInput takes
// the first whose features this processor has.
struct KernelEntry {
    detail::KernelInfo info;
    bool (*readLists)(Reader&, Input&, int32_t, int32_t, int64_t);
};
constexpr CpuFeature kWideFeatures[] = {
    CpuFeature::Avx512F,     CpuFeature::Avx512Bw, CpuFeature::Avx512Vl, CpuFeature::Avx512Vbmi,
    CpuFeature::Avx512Vbmi2, CpuFeature::Bmi1,     CpuFeature::Bmi2,     CpuFeature::Popcnt};
constexpr CpuFeature kAvx2Features[] = {CpuFeature::Avx2, CpuFeature::Bmi1, CpuFeature::Bmi2,
                                        CpuFeature::Popcnt};
// A kernel not built for this processor has no readLists: its features never show (cpuHas
// says no).
const KernelEntry kKernels[] = {
#if DC_WIDE_KERNEL
    {{detail::Kernel::Avx512Vbmi2, "avx512vbmi2", kWideFeatures}, &readLists<WideKernel>},
    {{detail::Kernel::Avx2, "avx2", kAvx2Features}, &readLists<Avx2Kernel>},
#else
    {{detail::Kernel::Avx512Vbmi2, "avx512vbmi2", kWideFeatures}, nullptr},
    {{detail::Kernel::Avx2, "avx2", kAvx2Features}, nullptr},
#endif
    {{detail::Kernel::Portable, "portable", {}}, &readLists<PortableKernel>},
};

const KernelEntry& entryOf(detail::Kernel kernel) {
    for (const KernelEntry& e : kKernels)
        if (e.info.kernel == kernel) return e;
    return kKernels[std::size(kKernels) - 1];
}

bool runsHere(const detail::KernelInfo& info) {
    return std::all_of(info.needs.begin(), info.needs.end(), cpuHas);
}

}  // namespace

std::span<const detail::KernelInfo> detail::kernels() {
    static const auto infos = [] {
        std::array<KernelInfo, std::size(kKernels)> out{};
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = kKernels[i].info;
        return out;
    }();
    return infos;
}

const detail::KernelInfo& detail::kernelInfo(Kernel kernel) {
    return entryOf(kernel).info;
}

std::vector<CpuFeature> detail::missingFeatures(Kernel kernel) {
    std::vector<CpuFeature> out;
    for (const CpuFeature f : entryOf(kernel).info.needs)
        if (!cpuHas(f)) out.push_back(f);
    return out;
}

std::string detail::whyNotHere(Kernel kernel) {
    const std::vector<CpuFeature> missing = missingFeatures(kernel);
    if (missing.empty() && entryOf(kernel).readLists) return {};
    std::string text = std::string("the ") + kernelInfo(kernel).name + " kernel needs";
    for (const CpuFeature f : missing)
        text += std::string(" ") + cpuFeatureName(f);
    return text +
           (missing.empty() ? " a build for this processor" : ", which this processor lacks");
}

detail::Kernel detail::chosenKernel() {
    for (const KernelEntry& e : kKernels)
        if (runsHere(e.info)) return e.info.kernel;
    return Kernel::Portable;
}

bool detail::readInputWith(Kernel kernel, ByteSource& source, Input& input, InputError& error,
                           int64_t sizeHint) {
    Reader rd{Scanner{source, 1, 0, {}}, error};
    input.points.clear();
    input.discs.clear();
    const KernelEntry& entry = entryOf(kernel);
    if (!runsHere(entry.info) || !entry.readLists)
        return rd.fail(InputError::Kind::System, 0, whyNotHere(kernel));

    int32_t n = 0;
    int32_t m = 0;
    return rd.next(n, {"the number of points", nullptr}) &&
           rd.next(m, {"the number of discs", nullptr}) &&
           entry.readLists(rd, input, n, m, sizeHint);
}

bool peekCounts(const char* first, size_t size, int64_t& points, int64_t& discs) {
    const char* s = first;
    const char* const end = first + size;
    int64_t* const out[] = {&points, &discs};
    for (int64_t* value : out) {
        while (s < end && isSpace(static_cast<unsigned char>(*s)))
            ++s;
        const bool negative = s < end && *s == '-';
        if (s < end && isSign(static_cast<unsigned char>(*s))) ++s;
        // Digits after the leading zeros, up to 12 (enough to tell any count in range).
        int64_t v = 0;
        int digits = 0;
        bool anyDigit = false;
        for (; s < end && isDigit(static_cast<unsigned char>(*s)) && digits < 12; ++s) {
            anyDigit = true;
            digits += v > 0 || *s != '0';
            v = v * 10 + (*s - '0');
        }
        if (!anyDigit || s == end || !isSpace(static_cast<unsigned char>(*s))) return false;
        *value = negative ? -v : v;
    }
    return true;
}

namespace {

// The high bit of each of the eight bytes of w (in memory order) that is white space, or
// that is '\n': exact tests, with no carry from one byte into the next (each sum stays
// below 0x100 in its byte).
constexpr uint64_t kHighBits = 0x8080'8080'8080'8080;
constexpr uint64_t kLowBits = 0x7F7F'7F7F'7F7F'7F7F;
constexpr uint64_t bytesEqual(uint64_t w, unsigned char c) {
    const uint64_t t = w ^ (0x0101'0101'0101'0101 * c);
    return ~(((t & kLowBits) + kLowBits) | t) & kHighBits;
}
constexpr uint64_t spaceBytes(uint64_t w) {
    const uint64_t low = w & kLowBits;
    const uint64_t fromTab = low + 0x0101'0101'0101'0101 * (0x80 - '\t');     // low >= 9
    const uint64_t pastCr = low + 0x0101'0101'0101'0101 * (0x80 - '\r' - 1);  // low >= 14
    return (fromTab & ~pastCr & ~w & kHighBits) | bytesEqual(w, ' ');
}
// How many bytes have their high bit set in a mask of high bits, by one multiply: the
// build targets no processor with a popcount instruction, and the library call costs more.
constexpr int highBitsSet(uint64_t mask) {
    return static_cast<int>(((mask >> 7) * 0x0101'0101'0101'0101) >> 56);
}
static_assert(highBitsSet(kHighBits) == 8 && highBitsSet(0x8000'0080'0000'8000) == 3);
static_assert(spaceBytes(0x200D'0C0B'0A09'0830) == 0x8080'8080'8080'0000);
static_assert(spaceBytes(0x8D8A'A0FF'2F1F'0E21) == 0);
static_assert(bytesEqual(0x0A8A'0B0A'0000'0A00, '\n') == 0x8000'0080'0000'8000);

}  // namespace

// Eight bytes at a time while no wanted number starts among them, else byte by byte. In an
// input that reads, its numbers are the runs of bytes between white space, which is what
// is counted here.
bool linesOfNumbers(ByteSource& source, std::span<const int64_t> wanted, std::span<int64_t> lines) {
    assert(wanted.size() == lines.size() && "linesOfNumbers: one line for each number");
    Scanner sc{source, 1, 0, {}};
    int64_t line = 1;
    int64_t runs = 0;    // runs of bytes other than white space begun so far
    bool inRun = false;  // the last byte seen is not white space
    size_t next = 0;
    while (next < wanted.size()) {
        if (peek(sc) < 0) return false;  // the end, or a failed read
        const char* p = sc.src.next;
        const char* const end = sc.src.end;
        for (; end - p >= 8; p += 8) {
            const uint64_t w = loadLittle(p);
            const uint64_t solid = ~spaceBytes(w) & kHighBits;
            const uint64_t starts = solid & ~((solid << 8) | uint64_t{inRun} << 7);
            const int begun = highBitsSet(starts);
            if (runs + begun > wanted[next]) break;
            runs += begun;
            line += highBitsSet(bytesEqual(w, '\n'));
            inRun = solid >> 63;
        }
        for (const char* const stop = std::min(end, p + 8); p < stop; ++p) {
            const auto c = static_cast<unsigned char>(*p);
            const bool solid = !isSpace(c);
            if (solid && !inRun) {
                for (; next < wanted.size() && wanted[next] == runs; ++next)
                    lines[next] = line;
                ++runs;
            }
            line += c == '\n';
            inRun = solid;
        }
        sc.src.next = p;
    }
    return true;
}

// The kernel is chosen here, once per input: the first of the table that runs here, unless
// the environment variable DISC_COUNT_KERNEL names one, so that the whole program and every
// test can be run with any kernel (benchmarks time what another processor would take).
bool readInput(ByteSource& source, Input& input, InputError& error, int64_t sizeHint) {
    const char* const forced = std::getenv("DISC_COUNT_KERNEL");
    if (!forced || !*forced)
        return detail::readInputWith(detail::chosenKernel(), source, input, error, sizeHint);
    std::string known;
    for (const KernelEntry& e : kKernels) {
        if (std::strcmp(forced, e.info.name) == 0)
            return detail::readInputWith(e.info.kernel, source, input, error, sizeHint);
        known += std::string(" ") + e.info.name;
    }
    error.kind = InputError::Kind::System;
    error.line = 0;
    error.message = std::string("DISC_COUNT_KERNEL names no kernel of this build ('") + forced +
                    "'; there are" + known + ")";
    return false;
}

}  // namespace dc
