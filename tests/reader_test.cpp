// Tests of the input reader through readInput, over memory and over real file descriptors (a
// regular file and a pipe), so that the 64 KiB refill of the fd source is crossed: numbers
// split across refills, very long leading-zero runs, truncated inputs, header counts that
// announce far more records than the file holds, and the exact text of every message.
#include "reader.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "test_support.hpp"

namespace {

using dc::Disc;
using dc::Input;
using dc::InputError;
using dc::Point;
using dc::test::printable;
using dc::test::TempDir;

using namespace std::string_literals;

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr size_t kRefill = 1 << 16;  // the fd source's buffer size

// MemoryPortable reads from memory with the record loop's portable number parser, which
// other processors run; Memory with the best one this processor has.
enum class Via { Memory, MemoryPortable, File, Pipe };

const char* name(Via via) {
    switch (via) {
        case Via::Memory:
            return "memory";
        case Via::MemoryPortable:
            return "memory, portable number parser";
        case Via::File:
            return "regular file";
        case Via::Pipe:
            return "pipe";
    }
    return "?";
}

constexpr Via kAllVias[] = {Via::Memory, Via::MemoryPortable, Via::File, Via::Pipe};

struct ReadResult {
    bool ok = false;
    Input input;
    InputError error;
    int64_t sizeHint = 0;
};

// Reads `bytes` through the given source, the way the program would: a regular file gets its
// size as the hint, a pipe none.
ReadResult readVia(Via via, std::string_view bytes) {
    ReadResult r;
    if (via == Via::Memory) {
        auto src = std::make_unique<dc::ByteSource>(dc::sourceFromMemory(bytes));
        r.ok = dc::readInput(*src, r.input, r.error);
        return r;
    }
    if (via == Via::MemoryPortable) {
        auto src = std::make_unique<dc::ByteSource>(dc::sourceFromMemory(bytes));
        r.ok = dc::detail::readInputWith(dc::detail::Kernel::Portable, *src, r.input, r.error);
        return r;
    }
    if (via == Via::File) {
        const TempDir dir;
        const auto path = dir.write("file.in", bytes);
        const int fd = ::open(path.c_str(), O_RDONLY);
        EXPECT_GE(fd, 0);
        r.sizeHint = static_cast<int64_t>(bytes.size());
        auto src = std::make_unique<dc::ByteSource>(dc::sourceFromFd(fd));
        r.ok = dc::readInput(*src, r.input, r.error, r.sizeHint);
        ::close(fd);
        return r;
    }
    // A writer whose reader has given up must get EPIPE, not a fatal SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    // The writer hands the bytes over in pieces of uneven size, so that reads return short
    // counts at varying offsets; it stops early once the reader has given up and closed its
    // end.
    std::thread writer([&bytes, wfd = fds[1]] {
        static constexpr size_t kPieces[] = {1, 7, 3000, 2, 65535, 13, 40000};
        size_t done = 0;
        for (size_t k = 0; done < bytes.size(); ++k) {
            const size_t piece = std::min(kPieces[k % std::size(kPieces)], bytes.size() - done);
            const ssize_t n = ::write(wfd, bytes.data() + done, piece);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        ::close(wfd);
    });
    auto src = std::make_unique<dc::ByteSource>(dc::sourceFromFd(fds[0]));
    r.ok = dc::readInput(*src, r.input, r.error);
    ::close(fds[0]);
    writer.join();
    return r;
}

// The expected outcome of one read: an input, or a malformed-input error on a line.
struct Expect {
    std::optional<Input> input;
    int64_t line = 0;
    std::string message;
};

Expect success(std::vector<Point> points, std::vector<Disc> discs) {
    return {Input{std::move(points), std::move(discs)}, 0, {}};
}
Expect failure(int64_t line, std::string message) {
    return {std::nullopt, line, std::move(message)};
}

void checkRead(const ReadResult& r, const Expect& want, std::string_view bytes) {
    SCOPED_TRACE("input: " + printable(bytes, 300));
    if (want.input) {
        ASSERT_TRUE(r.ok) << "line " << r.error.line << ": " << r.error.message;
        EXPECT_EQ(r.input.points, want.input->points);
        EXPECT_EQ(r.input.discs, want.input->discs);
    } else {
        ASSERT_FALSE(r.ok);
        EXPECT_EQ(r.error.kind, InputError::Kind::Malformed);
        EXPECT_EQ(r.error.line, want.line);
        EXPECT_EQ(r.error.message, want.message);
    }
}

void checkAllVias(std::string_view bytes, const Expect& want) {
    for (const Via via : kAllVias) {
        SCOPED_TRACE(name(via));
        checkRead(readVia(via, bytes), want, bytes);
    }
}

std::string pointX(int i, int n) {
    return "the x coordinate of point " + std::to_string(i) + " of " + std::to_string(n);
}
std::string junk(const std::string& field, const std::string& quoted) {
    return "expected " + field + " as a decimal integer, found " + quoted;
}
std::string outOfRange(const std::string& field, const std::string& quoted) {
    return field + " " + quoted + " is out of range (-2147483648 to 2147483647)";
}

// The counts read ahead of the input for sizing memory: two integers, each ended by white
// space within the bytes given; anything else is no answer (the reader proper reports it).
TEST(Reader, PeekCountsTable) {
    struct Case {
        std::string_view head;
        bool ok;
        int64_t points;
        int64_t discs;
    };
    const Case cases[] = {
        {"200000 100000\n1 2\n", true, 200000, 100000},
        {" \t-3\r\n+7 5 ", true, -3, 7},
        {"12 34", false, 0, 0},  // the second count may go on past the bytes given
        {"12\n", false, 0, 0},   // only one
        {"x 1 ", false, 0, 0},
        {"1 2x ", false, 0, 0},
        {"- 1 2 ", false, 0, 0},
        {"123456789012345 1 ", false, 0, 0},  // too long to be a count
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        int64_t points = -1;
        int64_t discs = -1;
        EXPECT_EQ(dc::peekCounts(c.head.data(), c.head.size(), points, discs), c.ok) << c.head;
        if (c.ok) {
            EXPECT_EQ(points, c.points) << c.head;
            EXPECT_EQ(discs, c.discs) << c.head;
        }
    }
}

// One token placed where the x coordinate of the only point goes ("1 0\n" TOKEN " 7\n"): its
// value, or the exact message on line 2. Guards against sign, overflow and delimiter slips
// in the number scanner and against quoting that garbles the bad token.
TEST(Reader, TokenBoundaryTable) {
    const std::string x1 = pointX(1, 1);
    const std::string zeros30(30, '0');
    struct Case {
        std::string token;
        std::optional<int32_t> value;
        std::string message;
    };
    const Case cases[] = {
        {"-2147483648", kMin, ""},
        {"2147483647", kMax, ""},
        {"+2147483647", kMax, ""},
        {"-2147483649", {}, outOfRange(x1, "'-2147483649'")},
        {"2147483648", {}, outOfRange(x1, "'2147483648'")},
        {"+2147483648", {}, outOfRange(x1, "'+2147483648'")},
        {"4294967296", {}, outOfRange(x1, "'4294967296'")},  // 2^32 must not wrap to 0
        {"99999999999999999999", {}, outOfRange(x1, "'99999999999999999999'")},
        {"-", {}, junk(x1, "'-'")},
        {"+", {}, junk(x1, "'+'")},
        {"+5", 5, ""},
        {"-0", 0, ""},
        {"+0", 0, ""},
        {"0007", 7, ""},
        {"-00000000000000000000000000002147483648", kMin, ""},
        {zeros30 + "2147483647", kMax, ""},
        // A long bad token is quoted up to 24 bytes and then cut.
        {zeros30 + "2147483648", {}, outOfRange(x1, "'" + std::string(24, '0') + "'...")},
        {std::string(24, '9'), {}, outOfRange(x1, "'" + std::string(24, '9') + "'")},
        {std::string(25, '9'), {}, outOfRange(x1, "'" + std::string(24, '9') + "'...")},
        {"12abc", {}, junk(x1, "'12abc'")},
        {"1.5", {}, junk(x1, "'1.5'")},
        {"0x10", {}, junk(x1, "'0x10'")},
        {"1e3", {}, junk(x1, "'1e3'")},
        {"abc", {}, junk(x1, "'abc'")},
        {"--5", {}, junk(x1, "'--5'")},
        {"+-5", {}, junk(x1, "'+-5'")},
        {"5-", {}, junk(x1, "'5-'")},
        {"*5", {}, junk(x1, "'*5'")},  // only + and - may precede the digits
        {"=1", {}, junk(x1, "'=1'")},
        {"12:5", {}, junk(x1, "'12:5'")},  // ':' and '/' border the digits in ASCII
        {"1/2", {}, junk(x1, "'1/2'")},
        {"123456789:", {}, junk(x1, "'123456789:'")},
        {"99999999999x", {}, junk(x1, "'99999999999x'")},
        {"a'b\\c", {}, junk(x1, "'a\\x27b\\x5cc'")},
        {"\xc3\xa9", {}, junk(x1, "'\\xc3\\xa9'")},
        {"7\xc2\xa0", {}, junk(x1, "'7\\xc2\\xa0'")},  // a no-break space is not white space
        {"1\0"s, {}, junk(x1, "'1\\x00'")},
        {"\0"s, {}, junk(x1, "'\\x00'")},
        {"\x1b[0m", {}, junk(x1, "'\\x1b[0m'")},
    };
    // Each token once near the end of the input and once with plenty of ignored bytes after
    // it, so that a reader with a separate path for numbers well inside its buffer is tested
    // on both paths.
    for (const std::string& tail : {std::string(), std::string(100, ' ') + "ignored\n"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE("token: " + printable(c.token) + (tail.empty() ? "" : ", with a tail"));
            const std::string bytes = "1 0\n" + c.token + " 7\n" + tail;
            checkAllVias(bytes, c.value ? success({{*c.value, 7}}, {}) : failure(2, c.message));
        }
    }
}

// Whole inputs around white space, the header and the end of file. Guards against a reader
// that recognises only some white space, counts lines wrongly (\r, \v and \f are not line
// ends; CRLF is one), demands a trailing newline, or reads past the announced records.
TEST(Reader, WholeInputTable) {
    struct Case {
        std::string bytes;
        Expect want;
    };
    const std::string eofN = "expected the number of points, found end of file";
    const std::string eofM = "expected the number of discs, found end of file";
    const Case cases[] = {
        {"", failure(1, eofN)},
        {" \t\r\v\f", failure(1, eofN)},
        {" \n\t\r\n\v\f\n ", failure(4, eofN)},
        {"\n\n\n7", failure(4, eofM)},
        {"abc", failure(1, junk("the number of points", "'abc'"))},
        {"1 x", failure(1, junk("the number of discs", "'x'"))},
        {"3000000000 1", failure(1, outOfRange("the number of points", "'3000000000'"))},
        {"1 -3000000000", failure(1, outOfRange("the number of discs", "'-3000000000'"))},
        // Every kind of white space between numbers, and no newline at the very end.
        {"2\t1\v3\f4\r5 \n 6\r\n\t7\t\t8\f\v9", success({{3, 4}, {5, 6}}, {{7, 8, 9}})},
        {"1 1\r\n-3 +4\r\n0 0 5\r\n", success({{-3, 4}}, {{0, 0, 5}})},
        {"1 1 3 4 0 0 5", success({{3, 4}}, {{0, 0, 5}})},
        // Line numbers count \n only, CRLF once.
        {"1 1\r\n3 4\r\n\r\nx 0 5\r\n", failure(4, junk("the centre x of disc 1 of 1", "'x'"))},
        {"1 1\r3 4\v\f0 0 y\n", failure(1, junk("the radius of disc 1 of 1", "'y'"))},
        // Header counts at or below zero read nothing; the rest may be anything.
        {"0 0", success({}, {})},
        {"0 0 garbage \xff", success({}, {})},
        {"-5 1\n0 0 1\n", success({}, {{0, 0, 1}})},
        {"1 -1\n5 5\n1.5 junk", success({{5, 5}}, {})},
        {"-2147483648 -2147483648", success({}, {})},
        {"0 2\n1 2 3\n4 5 6", success({}, {{1, 2, 3}, {4, 5, 6}})},
        // Content after the last disc is ignored, but must be separated from it.
        {"1 1\n0 0\n0 0 1\nxyz 12abc 99999999999999\n", success({{0, 0}}, {{0, 0, 1}})},
        {"1 1\n0 0\n0 0 1xyz\n", failure(3, junk("the radius of disc 1 of 1", "'1xyz'"))},
        // Too few records.
        {"2 1\n0 0\n", failure(3, "expected " + pointX(2, 2) + ", found end of file")},
        {"2 1\n0 0\n1", failure(3, "expected the y coordinate of point 2 of 2, found end of file")},
        {"1 2\n0 0\n1 1 1\n5 5",
         failure(4, "expected the radius of disc 2 of 2, found end of file")},
        {"1 2\n0 0\n1 1 1\n\n",
         failure(5, "expected the centre x of disc 2 of 2, found end of file")},
        // Radii: zero is a disc, a negative one names its disc and the radius's line.
        {"0 2\n1 1 0\n2 2 -0", success({}, {{1, 1, 0}, {2, 2, 0}})},
        {"1 2\n0 0\n5 5 1\n9 9\n-3\n", failure(5, "disc 2 of 2 has a negative radius (-3)")},
        {"0 1 4 4\n\n-2147483648", failure(3, "disc 1 of 1 has a negative radius (-2147483648)")},
        {"0 1 4 4 -1 junk", failure(1, "disc 1 of 1 has a negative radius (-1)")},
    };
    // Also with leading spaces, which move no line but put the first numbers well inside
    // the buffer.
    for (const std::string& lead : {std::string(), std::string(100, ' ')}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(lead.empty() ? "as is" : "after 100 spaces");
            checkAllVias(lead + c.bytes, c.want);
        }
    }
}

// Reading replaces what the Input held before. Guards against appending to stale records.
TEST(Reader, ReplacesPreviousContents) {
    Input input{{{1, 1}, {2, 2}}, {{0, 0, 9}}};
    InputError error;
    auto src = std::make_unique<dc::ByteSource>(dc::sourceFromMemory("1 0\n4 5\n"));
    ASSERT_TRUE(dc::readInput(*src, input, error));
    EXPECT_EQ(input.points, (std::vector<Point>{{4, 5}}));
    EXPECT_TRUE(input.discs.empty());
}

// A memory source ends where its view ends, even when the bytes after it in memory would
// continue the last number. Guards against a reader that scans past `end` (a number parsed
// from beyond the input, or a read out of bounds).
TEST(Reader, MemorySourceStopsAtItsEnd) {
    const std::string padding(100, ' ');
    struct Case {
        std::string inside;
        std::string after;  // in memory right after the view, not part of the input
        Expect want;
    };
    const Case cases[] = {
        {"1 0\n5 7", "99 1", success({{5, 7}}, {})},
        {"1 0\n5 -", "7", failure(2, junk("the y coordinate of point 1 of 1", "'-'"))},
        {"1 0\n5", "7 1",
         failure(2, "expected the y coordinate of point 1 of 1, found end of file")},
        {"1 0\n5 214748364", "8", success({{5, 214748364}}, {})},
        {"1 0\n" + padding + "5 7", "x", success({{5, 7}}, {})},
        {"1 0\n5 7" + padding, "x", success({{5, 7}}, {})},
    };
    for (const Case& c : cases) {
        const std::string whole = c.inside + c.after;
        const std::string_view view(whole.data(), c.inside.size());
        auto src = std::make_unique<dc::ByteSource>(dc::sourceFromMemory(view));
        ReadResult r;
        r.ok = dc::readInput(*src, r.input, r.error);
        checkRead(r, c.want, view);
    }
}

// A read failure of the descriptor is a System error quoting the system's reason, not a
// malformed input or an end of file.
TEST(Reader, ReadFailureIsASystemError) {
    const TempDir dir;
    const int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    auto src = std::make_unique<dc::ByteSource>(dc::sourceFromFd(fd));
    Input input;
    InputError error;
    EXPECT_FALSE(dc::readInput(*src, input, error));
    ::close(fd);
    EXPECT_EQ(error.kind, InputError::Kind::System);
    EXPECT_EQ(error.line, 0);
    EXPECT_EQ(error.message, "cannot read: Is a directory");
}

// Tokens that start at every offset around the first refill boundary of a regular file, so
// that a sign, digits or the bad tail land on either side of it. Guards against a scanner
// that loses its state (sign, partial magnitude, quoted text, line count) at a refill.
TEST(Reader, TokensSplitAcrossRefill) {
    struct Case {
        std::string token;
        std::optional<int32_t> value;
        std::string quoted;  // for errors
        bool range = false;  // out of range rather than junk
    };
    const Case cases[] = {
        {"-2147483648", kMin, "", false},
        {"+000000000000002147483647", kMax, "", false},
        {"-2147483649", {}, "'-2147483649'", true},
        {"12abc", {}, "'12abc'", false},
        {"-", {}, "'-'", false},
    };
    for (const Case& c : cases) {
        for (size_t start = kRefill - c.token.size() - 1; start <= kRefill + 1; ++start) {
            // "1 0" and a run of newlines and spaces up to `start`; the newlines move the
            // token to a known line far down.
            std::string bytes = "1 0";
            int64_t line = 1;
            while (bytes.size() < start) {
                const bool nl = bytes.size() % 3 == 0;
                bytes.push_back(nl ? '\n' : ' ');
                line += nl;
            }
            bytes += c.token + " -9";  // ends without white space, right at end of file
            SCOPED_TRACE(c.token + " starting at byte " + std::to_string(start));
            const Expect want = c.value   ? success({{*c.value, -9}}, {})
                                : c.range ? failure(line, outOfRange(pointX(1, 1), c.quoted))
                                          : failure(line, junk(pointX(1, 1), c.quoted));
            for (const Via via : {Via::File, Via::Pipe}) {
                SCOPED_TRACE(name(via));
                const ReadResult r = readVia(via, bytes);
                if (want.input) {
                    ASSERT_TRUE(r.ok) << r.error.line << ": " << r.error.message;
                    EXPECT_EQ(r.input.points, want.input->points);
                } else {
                    ASSERT_FALSE(r.ok);
                    EXPECT_EQ(r.error.line, want.line);
                    EXPECT_EQ(r.error.message, want.message);
                }
            }
        }
    }
}

// Digit strings longer than several refills. Guards against a magnitude that overflows and
// wraps instead of saturating, and against a bad-token quote that grows without bound.
TEST(Reader, VeryLongNumbers) {
    const std::string zeros(200'000, '0');
    checkAllVias("1 0\n" + zeros + "42 -" + zeros + "2147483648\n", success({{42, kMin}}, {}));
    checkAllVias("1 0\n+" + zeros + " " + zeros, success({{0, 0}}, {}));
    const std::string cut24 = "'" + std::string(24, '0') + "'...";
    checkAllVias("1 0\n" + zeros + "2147483648 0", failure(2, outOfRange(pointX(1, 1), cut24)));
    checkAllVias("1 0\n5 " + zeros + "x\n",
                 failure(2, junk("the y coordinate of point 1 of 1", cut24)));
    // 18446744073709551616 = 2^64 repeated: a 64-bit accumulator that wraps would see small
    // values.
    std::string big;
    for (int i = 0; i < 5000; ++i)
        big += "18446744073709551616";
    checkAllVias("1 0\n" + big + " 0\n",
                 failure(2, outOfRange(pointX(1, 1), "'184467440737095516161844'...")));
}

// A header that announces two billion points over a short file ends with the end-of-file
// message and reserves room only for what the file can hold (a regular file's size bounds it;
// a pipe gives no hint and must not reserve by the count). Guards against reserving by the
// announced count, which would ask for 16 GB.
TEST(Reader, HugeAnnouncedCountInShortInput) {
    const std::string bytes = "2000000000 1500000000\n1 2\n3 4\n";
    for (const Via via : kAllVias) {
        SCOPED_TRACE(name(via));
        const ReadResult r = readVia(via, bytes);
        ASSERT_FALSE(r.ok);
        EXPECT_EQ(r.error.line, 4);
        EXPECT_EQ(r.error.message, "expected " + pointX(3, 2000000000) + ", found end of file");
        EXPECT_LE(r.input.points.capacity(), bytes.size() / 4 + 1);
    }
    // The same for discs, with the points complete.
    const std::string discs = "1 2000000000\n1 2\n3 4 5\n";
    for (const Via via : kAllVias) {
        SCOPED_TRACE(name(via));
        const ReadResult r = readVia(via, discs);
        ASSERT_FALSE(r.ok);
        EXPECT_EQ(r.error.message,
                  "expected the centre x of disc 2 of 2000000000, found end of file");
        EXPECT_LE(r.input.discs.capacity(), discs.size() / 6 + 1);
    }
}

// Every prefix of a small valid input. The prefix reads successfully exactly when it still
// holds the first byte of every number, the last one possibly cut short to a shorter valid
// number (then it reads that shorter value); a last number cut down to its sign alone is a
// bad token; otherwise the message names the first missing number and the prefix's last line.
// Guards against accepting truncated input, crashing on it, or naming the wrong field.
TEST(Reader, EveryPrefixOfAValidInput) {
    const std::string full = "2 2\r\n10 -20\n3 +4\n\n0 0 5\n-70 8 +12\n";
    // The fields in order, as messages name them.
    std::vector<std::string> fields = {"the number of points", "the number of discs"};
    for (int i = 1; i <= 2; ++i) {
        fields.push_back(pointX(i, 2));
        fields.push_back("the y coordinate of point " + std::to_string(i) + " of 2");
    }
    for (int j = 1; j <= 2; ++j) {
        const std::string of = " of disc " + std::to_string(j) + " of 2";
        for (const char* f : {"the centre x", "the centre y", "the radius"})
            fields.push_back(f + of);
    }
    struct Tok {
        size_t begin, end;
        int64_t line;
    };
    std::vector<Tok> toks;
    int64_t line = 1;
    for (size_t i = 0; i < full.size();) {
        if (full[i] == '\n') ++line;
        if (std::isspace(static_cast<unsigned char>(full[i]))) {
            ++i;
            continue;
        }
        const size_t b = i;
        while (i < full.size() && !std::isspace(static_cast<unsigned char>(full[i])))
            ++i;
        toks.push_back({b, i, line});
    }
    ASSERT_EQ(toks.size(), fields.size());

    for (size_t len = 0; len <= full.size(); ++len) {
        const std::string prefix = full.substr(0, len);
        size_t present = 0;
        while (present < toks.size() && toks[present].begin < len)
            ++present;
        std::vector<int32_t> values;
        for (size_t k = 0; k < present; ++k)
            values.push_back(std::stoi(full.substr(toks[k].begin, toks[k].end - toks[k].begin)));
        Expect want;
        if (present > 0) {
            const Tok& last = toks[present - 1];
            const std::string cut = full.substr(last.begin, std::min(last.end, len) - last.begin);
            if (cut == "+" || cut == "-") {
                want = failure(last.line, junk(fields[present - 1], "'" + cut + "'"));
            } else {
                values.back() = std::stoi(cut);
            }
        }
        if (want.message.empty() && present < toks.size()) {
            const auto lines = std::count(prefix.begin(), prefix.end(), '\n');
            want = failure(1 + lines, "expected " + fields[present] + ", found end of file");
        } else if (want.message.empty()) {
            want =
                success({{values[2], values[3]}, {values[4], values[5]}},
                        {{values[6], values[7], values[8]}, {values[9], values[10], values[11]}});
        }
        SCOPED_TRACE("prefix of " + std::to_string(len) + " bytes");
        for (const Via via : {Via::Memory, Via::File}) {
            SCOPED_TRACE(name(via));
            checkRead(readVia(via, prefix), want, prefix);
        }
    }
}

// Random inputs, formatted with every kind of separator, optional plus signs and leading
// zeros, and arbitrary trailing content, read back equal through every source. Sizes reach
// several refills. Guards against any value or record lost or altered in reading. The long
// run tries many more seeds.
TEST(Reader, SeededRoundTrip) {
    const char* const separators[] = {" ", "\t", "\n", "\r\n", "\v", "\f", " \n\t ", "\n\n"};
    const uint64_t seeds = DISC_COUNT_LONG_TESTS ? 600 : 24;
    for (uint64_t seed = 1; seed <= seeds; ++seed) {
        std::mt19937_64 rng(seed);
        auto pick = [&](uint64_t n) { return rng() % n; };
        auto value = [&](bool nonNegative) -> int32_t {
            int64_t v;
            switch (pick(6)) {
                case 0:
                    v = pick(2) ? kMax : kMin;
                    break;
                case 1:
                    v = static_cast<int64_t>(pick(21)) - 10;
                    break;
                case 2: {  // every digit count from 1 to 10 equally often
                    int64_t bound = 10;
                    for (uint64_t k = pick(10); k > 0; --k)
                        bound *= 10;
                    v = static_cast<int64_t>(pick(static_cast<uint64_t>(bound)));
                    if (v > kMax) v = kMax;
                    if (pick(2)) v = -v;
                    break;
                }
                default:
                    v = static_cast<int32_t>(static_cast<uint32_t>(rng()));
            }
            if (nonNegative && v < 0) v = v == kMin ? kMax : -v;
            return static_cast<int32_t>(v);
        };
        std::string text;
        auto emit = [&](int32_t v) {
            if (!text.empty()) text += separators[pick(std::size(separators))];
            if (v < 0) {
                text += '-';
            } else if (pick(4) == 0) {
                text += '+';
            }
            if (pick(4) == 0) text += std::string(pick(30), '0');
            const std::string digits = std::to_string(v);
            text += v < 0 ? digits.substr(1) : digits;
        };
        const int n = static_cast<int>(seed % 4 == 0 ? 3000 + pick(3000) : pick(60));
        const int m = static_cast<int>(seed % 4 == 0 ? 1000 + pick(2000) : pick(30));
        Input want;
        emit(n);
        emit(m);
        for (int i = 0; i < n; ++i) {
            want.points.push_back({value(false), value(false)});
            emit(want.points.back().x);
            emit(want.points.back().y);
        }
        for (int j = 0; j < m; ++j) {
            want.discs.push_back({value(false), value(false), value(true)});
            emit(want.discs.back().cx);
            emit(want.discs.back().cy);
            emit(want.discs.back().r);
        }
        if (pick(2)) text += "\n";
        if (pick(2)) text += " trailing junk 1.5 -";
        SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(text.size()) +
                     " bytes");
        checkAllVias(text, success(want.points, want.discs));
    }
}

}  // namespace

namespace {

// Where each number of `text` starts, by the grammar's white space, counted plainly.
std::vector<int64_t> numberLines(std::string_view text) {
    std::vector<int64_t> lines;
    int64_t line = 1;
    bool inNumber = false;
    for (const char c : text) {
        const bool space = c == ' ' || (c >= '\t' && c <= '\r');
        if (!space && !inNumber) lines.push_back(line);
        line += c == '\n';
        inNumber = !space;
    }
    return lines;
}

}  // namespace

// The lines of chosen numbers, read again for the overlap warning: against a plain count on
// texts with every kind of white space (a lone '\r' ends no line), numbers in the eight-byte
// steps and across their ends, long runs of space, several numbers wanted at once or one
// twice, from memory and from a file that takes several buffers; false past the last number.
TEST(Reader, LinesOfNumbers) {
    std::mt19937_64 rng(11);
    static constexpr std::string_view kSpaces[] = {" ",  "\n", "\t",      "\r\n",          "\r",
                                                   "\v", "\f", "  \n\n ", "\n          \n"};
    for (int round = 0; round < 200; ++round) {
        std::string text = rng() % 2 ? "\n " : "";
        const size_t numbers = 1 + rng() % (round < 190 ? 200 : 40'000);
        for (size_t i = 0; i < numbers; ++i) {
            text += std::string(rng() % 3 ? "" : "-") +
                    std::to_string(rng() % 100'000'000 >> (rng() % 27));
            text += kSpaces[rng() % std::size(kSpaces)];
            if (rng() % 50 == 0) text += std::string(rng() % 100, ' ');
        }
        if (rng() % 2) text.pop_back();  // the last number at the very end, or not
        const std::vector<int64_t> truth = numberLines(text);
        ASSERT_EQ(truth.size(), numbers);
        std::vector<int64_t> wanted;
        for (int k = 0; k < 4; ++k)
            wanted.push_back(static_cast<int64_t>(rng() % numbers));
        wanted.push_back(wanted[0]);
        wanted.push_back(static_cast<int64_t>(numbers - 1));
        std::sort(wanted.begin(), wanted.end());
        std::vector<int64_t> expected;
        for (const int64_t w : wanted)
            expected.push_back(truth[size_t(w)]);

        const auto fromMemory = std::make_unique<dc::ByteSource>(dc::sourceFromMemory(text));
        std::vector<int64_t> got(wanted.size());
        ASSERT_TRUE(dc::linesOfNumbers(*fromMemory, wanted, got)) << "round " << round;
        EXPECT_EQ(got, expected) << "round " << round;

        const TempDir dir;
        const int fd = ::open(dir.write("file.in", text).c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        const auto fromFile = std::make_unique<dc::ByteSource>(dc::sourceFromFd(fd));
        std::fill(got.begin(), got.end(), 0);
        EXPECT_TRUE(dc::linesOfNumbers(*fromFile, wanted, got)) << "round " << round;
        ::close(fd);
        EXPECT_EQ(got, expected) << "round " << round << ", from a file";

        const auto again = std::make_unique<dc::ByteSource>(dc::sourceFromMemory(text));
        const int64_t past[] = {static_cast<int64_t>(numbers)};
        int64_t line = 0;
        EXPECT_FALSE(dc::linesOfNumbers(*again, past, {&line, 1})) << "round " << round;
    }
}
