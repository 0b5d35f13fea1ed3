// The reader's kernels (its bounds-free record loops) against its byte-by-byte per-number
// path. A kernel only runs with a window of bytes in view, so each token is read twice: at
// the end of a short input (the per-number path) and followed by padding or deep inside a long
// input (the kernel). Both must give the same value, or the same error on the same line. Every
// test runs once with each kernel of the build, named after it, and shows as skipped, naming
// what the processor lacks, where the kernel cannot run; and once as readInput chooses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "cpu.hpp"
#include "reader.hpp"

#if __has_include("relayout.hpp")
#include "generator.hpp"
#include "relayout.hpp"
#define DC_HAVE_RELAYOUT 1
#endif

namespace {

struct Outcome {
    bool ok = false;
    std::vector<dc::Point> points;
    std::vector<dc::Disc> discs;
    int64_t line = 0;
    std::string message;
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

Outcome finish(bool ok, const dc::Input& input, const dc::InputError& error) {
    Outcome out;
    out.ok = ok;
    if (out.ok) {
        out.points = input.points;
        out.discs = input.discs;
    } else {
        out.line = error.line;
        out.message = error.message;
    }
    return out;
}

using dc::detail::Kernel;

// The kernel the running test forces, or none for readInput's own choice (see the fixture).
std::optional<Kernel> gKernel;

bool readWith(dc::ByteSource& source, dc::Input& input, dc::InputError& error) {
    return gKernel ? dc::detail::readInputWith(*gKernel, source, input, error)
                   : dc::readInput(source, input, error);
}

// From a buffer of exactly the text's size, so that a sanitizer sees any read past its end.
Outcome read(const std::string& text) {
    const auto bytes = std::make_unique<char[]>(text.size());
    std::copy(text.begin(), text.end(), bytes.get());
    dc::ByteSource source = dc::sourceFromMemory({bytes.get(), text.size()});
    dc::Input input;
    dc::InputError error;
    const bool ok = readWith(source, input, error);
    return finish(ok, input, error);
}

// The same through a file descriptor, so that the buffer is refilled (64 KiB at a time) with
// numbers across the refills.
Outcome readThroughFile(const std::string& text) {
    std::FILE* f = std::tmpfile();
    if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fflush(f) != 0 ||
        std::fseek(f, 0, SEEK_SET) != 0) {
        ADD_FAILURE() << "cannot write a temporary file";
        if (f) std::fclose(f);
        return {};
    }
    auto source = std::make_unique<dc::ByteSource>(dc::sourceFromFd(fileno(f)));
    dc::Input input;
    dc::InputError error;
    const bool ok = readWith(*source, input, error);
    std::fclose(f);
    return finish(ok, input, error);
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Numbers of every length from 1 to 12 digits around the ends of the int32 range, with
// signs, leading zeros and junk glued on.
std::vector<std::string> tokens() {
    std::vector<std::string> out = {
        "0", "-0", "+0", "7", "-", "+", "--1", "+-1", "2147483647", "2147483648", "-2147483648",
        "-2147483649", "4294967296", "9999999999", "10000000000", "00000000001", "0000000000",
        "000000002147483647", "12345678", "123456789", "1234567890", "99999999", "100000000",
        "12abc", "1.5", "0x10", "1e3", "abc", "12345678x", "123456789-", "\x80", "1\x01",
        "123456789012",
        // Leading zeros to the kernels' reach and past it, with signs.
        "+000000000000000000000000000012", "-000000000000000000000000002147483648",
        "+000000000000000000000000002147483648",
        "00000000000000000000000000000000000000000000000000000000000007",
        std::string(70, '0') + "1", std::string(40, '0'), std::string(33, '0') + "12345678901",
        std::string(1, '-').append(31, '0'), "+-0", "-+0", "++1", "+", "0+", "00-1"};
    std::mt19937_64 rng(11);
    const char* const glue[] = {"", "", "", "x", ".", "-", "\x7f"};
    for (int i = 0; i < 3000; ++i) {
        std::string t = rng() % 4 == 0 ? "-" : (rng() % 8 == 0 ? "+" : "");
        const int zeros = rng() % 6 == 0 ? static_cast<int>(rng() % 4) : 0;
        t.append(static_cast<size_t>(zeros), '0');
        const int digits = 1 + static_cast<int>(rng() % 12);
        for (int d = 0; d < digits; ++d)
            t.push_back(static_cast<char>('0' + rng() % 10));
        t += glue[rng() % std::size(glue)];
        out.push_back(t);
    }
    return out;
}

// One run of the tests: a kernel of the build, or readInput's choice (none).
struct KernelParam {
    std::optional<Kernel> kernel;
    std::string name;
};

void PrintTo(const KernelParam& param, std::ostream* os) {
    *os << param.name;
}

std::vector<KernelParam> kernelParams() {
    std::vector<KernelParam> out = {{std::nullopt, "Chosen"}};
    for (const dc::detail::KernelInfo& k : dc::detail::kernels())
        out.push_back({k.kernel, k.name});
    return out;
}

class ReaderFastPath : public testing::TestWithParam<KernelParam> {
  protected:
    void SetUp() override {
        if (GetParam().kernel) {
            const std::string why = dc::detail::whyNotHere(*GetParam().kernel);
            if (!why.empty()) GTEST_SKIP() << why;
        }
        gKernel = GetParam().kernel;
    }
    void TearDown() override { gKernel.reset(); }
};

INSTANTIATE_TEST_SUITE_P(Kernels, ReaderFastPath, testing::ValuesIn(kernelParams()),
                         [](const testing::TestParamInfo<KernelParam>& info) {
                             std::string name;
                             for (const char c : info.param.name)
                                 if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                             return name;
                         });

// The kernel readInput takes is the first of the table whose features this processor has:
// otherwise a wider kernel would never run in the program, or a narrower one would be
// tested in its place. "First" and "has" are worked out here from the table and the
// processor's features.
TEST(ReaderKernels, ReadInputTakesTheFirstKernelThatRunsHere) {
    const auto table = dc::detail::kernels();
    ASSERT_FALSE(table.empty());
    std::optional<Kernel> best;
    for (const dc::detail::KernelInfo& k : table) {
        const bool runs = std::all_of(k.needs.begin(), k.needs.end(),
                                      [](dc::CpuFeature f) { return dc::cpuHas(f); });
        EXPECT_EQ(runs, dc::detail::missingFeatures(k.kernel).empty()) << k.name;
        if (runs && !best) best = k.kernel;
    }
    ASSERT_TRUE(best.has_value()) << "no kernel runs on this processor";
    EXPECT_EQ(dc::detail::chosenKernel(), *best)
        << "chose " << dc::detail::kernelInfo(dc::detail::chosenKernel()).name << ", expected "
        << dc::detail::kernelInfo(*best).name;
    // The portable kernel needs nothing, so it is always there to fall back on.
    EXPECT_TRUE(dc::detail::missingFeatures(Kernel::Portable).empty());
}

// DISC_COUNT_KERNEL forces readInput to a kernel by name, for the program's benchmarks; a
// name of no kernel, or of one that cannot run here, is refused out loud.
TEST(ReaderKernels, TheEnvironmentForcesAKernelByName) {
    const char* const before = std::getenv("DISC_COUNT_KERNEL");
    const std::string saved = before ? before : "";
    const auto readWithEnvironment = [](const char* name, dc::InputError& error) {
        ::setenv("DISC_COUNT_KERNEL", name, 1);
        auto source =
            std::make_unique<dc::ByteSource>(dc::sourceFromMemory("1 1\n+0003 -0004\n0 0 +5\n"));
        dc::Input input;
        const bool ok = dc::readInput(*source, input, error);
        EXPECT_TRUE(!ok || (input.points == std::vector<dc::Point>{{3, -4}} &&
                            input.discs == std::vector<dc::Disc>{{0, 0, 5}}))
            << name;
        return ok;
    };
    for (const dc::detail::KernelInfo& k : dc::detail::kernels()) {
        dc::InputError error;
        EXPECT_EQ(readWithEnvironment(k.name, error), dc::detail::whyNotHere(k.kernel).empty())
            << k.name << ": " << error.message;
    }
    dc::InputError error;
    EXPECT_FALSE(readWithEnvironment("sse9", error));
    EXPECT_EQ(error.kind, dc::InputError::Kind::System);
    EXPECT_NE(error.message.find("'sse9'"), std::string::npos) << error.message;
    EXPECT_NE(error.message.find("portable"), std::string::npos) << error.message;
    if (before)
        ::setenv("DISC_COUNT_KERNEL", saved.c_str(), 1);
    else
        ::unsetenv("DISC_COUNT_KERNEL");
}

// A kernel that cannot run here is refused out loud, not replaced by another.
TEST(ReaderKernels, AKernelThatCannotRunHereIsRefused) {
    const auto table = dc::detail::kernels();
    if (std::all_of(table.begin(), table.end(), [](const dc::detail::KernelInfo& k) {
            return dc::detail::missingFeatures(k.kernel).empty();
        }))
        GTEST_SKIP() << "every kernel of this build runs on this processor";
    for (const dc::detail::KernelInfo& k : dc::detail::kernels()) {
        if (dc::detail::missingFeatures(k.kernel).empty()) continue;
        auto source = std::make_unique<dc::ByteSource>(dc::sourceFromMemory("1 0\n2 3\n"));
        dc::Input input;
        dc::InputError error;
        EXPECT_FALSE(dc::detail::readInputWith(k.kernel, *source, input, error)) << k.name;
        EXPECT_NE(error.message.find(k.name), std::string::npos) << error.message;
    }
}

TEST_P(ReaderFastPath, AgreesWithTheSlowPathOnEveryToken) {
    for (const std::string& t : tokens()) {
        // Line 2 holds the token, as the y coordinate of the only point.
        const std::string head = "1 0\n-5 " + t;
        const Outcome slow = read(head);
        for (const char* sep : {" ", "\n", "\t", "\r\n", "\f", "\v"}) {
            const std::string padded = head + sep + std::string(100, ' ') + "\n";
            ASSERT_EQ(read(padded), slow) << "token '" << t << "' separator " << int(sep[0]);
        }
    }
}

#if DC_HAVE_RELAYOUT
// The largest grid input in every layout the format allows (zero padding to 30 digits, signs,
// runs of up to 100 white-space bytes, CRLF, one number per line, all on one line) reads back
// as the same input, from memory and through a file's buffer refills.
TEST_P(ReaderFastPath, EveryLayoutReadsBackTheSameInput) {
    const dc::Input input = dc::gen::generate(dc::gen::Shape::Grid, 20261220, 20000, 10000);
    const std::string plain = dc::gen::formatInput(input);
    for (const dc::relayout::Layout layout : dc::relayout::layouts()) {
        const std::string text = dc::relayout::relayout(plain, layout, 7);
        const char* const name = dc::relayout::layoutName(layout);
        for (const bool file : {false, true}) {
            const Outcome got = file ? readThroughFile(text) : read(text);
            ASSERT_TRUE(got.ok) << name << (file ? " through a file: " : ": ") << got.message;
            EXPECT_EQ(got.points, input.points) << name;
            EXPECT_EQ(got.discs, input.discs) << name;
        }
        // A fault at the end is reported on the line it is on, whatever came before.
        const std::string bad = text.substr(0, text.find_last_not_of(" \t\r\n") + 1) + "x";
        const Outcome err = read(bad);
        EXPECT_FALSE(err.ok) << name;
        EXPECT_EQ(err.line, 1 + std::count(bad.begin(), bad.end(), '\n')) << name;
    }
}
#endif

// Many numbers in a row: values, line numbers across long and short lines, and the switch
// between the paths near the end of the input.
TEST_P(ReaderFastPath, LongInputsReadBackExactly) {
    std::mt19937_64 rng(5);
    for (int round = 0; round < 20; ++round) {
        const int n = 1 + static_cast<int>(rng() % 3000);
        std::vector<dc::Point> points(static_cast<size_t>(n));
        std::string text = std::to_string(n) + " 0\n";
        for (dc::Point& p : points) {
            p = {static_cast<int32_t>(rng()), static_cast<int32_t>(rng() >> (rng() % 32))};
            const char* seps[] = {" ", "  ", "\t", "\n", "\r\n"};
            text += std::to_string(p.x) + seps[rng() % 5] + std::to_string(p.y) + seps[rng() % 5];
        }
        const Outcome got = read(text);
        ASSERT_TRUE(got.ok) << "round " << round << ": " << got.message;
        ASSERT_EQ(got.points, points) << "round " << round;
        // A bad token at the very end reports the line it is on.
        const int64_t lines = 1 + static_cast<int64_t>(std::count(text.begin(), text.end(), '\n'));
        const std::string bad = std::to_string(n + 1) + text.substr(text.find(' ')) + "1 x";
        const Outcome err = read(bad);
        ASSERT_FALSE(err.ok);
        EXPECT_EQ(err.line, lines) << "round " << round;
        EXPECT_EQ(err.message, "expected the y coordinate of point " + std::to_string(n + 1) +
                                   " of " + std::to_string(n + 1) +
                                   " as a decimal integer, found 'x'");
    }
}

// A list of `before + 1 + after` points or discs (then `tail`) with token `t` in field `field`
// of record `before`, the others random (or, if `longest`, of the greatest length the record
// loop takes) and separated by random picks from `seps`. The short
// slow-path read of the same token in the same field is the oracle: the same value, or the
// same message (with the record's place) on the line the token is on.
struct LongCase {
    std::string text;
    Outcome expected;
};

LongCase longCase(const std::string& t, bool disc, int field, int before, int after,
                  const std::vector<std::string>& seps, const std::string& tail,
                  std::mt19937_64& rng, bool longest = false) {
    const int fields = disc ? 3 : 2;
    std::string shortText = disc ? "0 1\n" : "1 0\n";
    for (int f = 0; f < fields; ++f)
        shortText += (f == field ? t : "7") + (f + 1 < fields ? " " : "");
    const Outcome slow = read(shortText);

    const int count = before + 1 + after;
    LongCase c;
    c.text = disc ? "0 " + std::to_string(count) + "\n" : std::to_string(count) + " 0\n";
    c.expected.ok = slow.ok;
    int64_t tokenLine = 0;
    for (int k = 0; k < count; ++k) {
        dc::Disc d;
        for (int f = 0; f < fields; ++f) {
            int32_t v = static_cast<int32_t>(rng() >> (rng() % 64));
            if (disc && f == 2) v = v < 0 ? -(v + 1) : v;
            if (longest)
                v = disc && f == 2 ? std::numeric_limits<int32_t>::max()
                                   : std::numeric_limits<int32_t>::min();
            std::string word = std::to_string(v);
            if (k == before && f == field) {
                tokenLine = 1 + std::count(c.text.begin(), c.text.end(), '\n');
                word = t;
                v = slow.ok ? (disc ? (field == 0   ? slow.discs[0].cx
                                       : field == 1 ? slow.discs[0].cy
                                                    : slow.discs[0].r)
                                    : (field == 0 ? slow.points[0].x : slow.points[0].y))
                            : 0;
            }
            (f == 0 ? d.cx : f == 1 ? d.cy : d.r) = v;
            c.text += word;
            if (k + 1 < count || f + 1 < fields) c.text += seps[rng() % seps.size()];
        }
        if (disc)
            c.expected.discs.push_back(d);
        else
            c.expected.points.push_back({d.cx, d.cy});
    }
    c.text += tail;
    if (!slow.ok) {
        c.expected = {};
        c.expected.line = tokenLine;
        const std::string noun = disc ? "disc " : "point ";
        c.expected.message =
            replaceAll(slow.message, noun + "1 of 1",
                       noun + std::to_string(before + 1) + " of " + std::to_string(count));
    }
    return c;
}

// Each token in every field of a record deep inside a long input, at every offset within a
// 64-byte window, so that the fast path meets it after numbers of every length and across
// the file buffer's refills.
TEST_P(ReaderFastPath, AgreesWithTheSlowPathInsideLongInputs) {
    std::mt19937_64 rng(17);
    const std::vector<std::string> all = tokens();
    const std::vector<std::string> seps = {" ", "  ", "\n", "\r\n", "\t", "\n\n   "};
    for (int round = 0; round < 1500; ++round) {
        const std::string& t = all[rng() % all.size()];
        const bool disc = rng() % 2;
        const int field = static_cast<int>(rng() % (disc ? 3 : 2));
        // Records before it (enough to reach any offset in a block and, every tenth round,
        // to pass a buffer refill), the record with the token, records after it.
        const bool large = round % 10 == 0;
        const int before = static_cast<int>(rng() % (large ? 9000 : 40));
        const int after = 20 + static_cast<int>(rng() % 20);
        const LongCase c = longCase(t, disc, field, before, after, seps, " ", rng);
        ASSERT_EQ(read(c.text), c.expected) << "round " << round << " token '" << t << "' field "
                                            << field << (disc ? " of a disc" : " of a point");
        if (large) {
            ASSERT_EQ(readThroughFile(c.text), c.expected)
                << "round " << round << " token '" << t << "' through a file";
        }
    }
}

// Tokens of every kind where the record loop hands over to the per-number path: within a
// record's reach of the end of the bytes in view (the last record or two, followed by 0 to
// 60 bytes of white space, with runs of white space inside the record that cross that
// point), and in the records around the edges of the loop's 256-record blocks.
TEST_P(ReaderFastPath, AgreesWithTheSlowPathWhereTheRecordLoopHandsOver) {
    const std::vector<std::string> kinds = {
        "7",           "-7",          "-0",         "+7",          "-",
        "1234567",     "12345678",    "-12345678",  "123456789",   "-123456789",
        "2147483647",  "-2147483648", "2147483648", "-2147483649", "9999999999",
        "00000000001", "0000000007",  "12a",        "123456789x",  "1234567890123",
        "-5",          "\x80"};
    const std::vector<std::string> seps = {
        " ", "\n", "\r\n", "\t", std::string(30, ' '), "\n" + std::string(20, ' ') + "\n"};
    std::mt19937_64 rng(23);
    for (const std::string& t : kinds) {
        for (const bool disc : {false, true}) {
            for (int field = 0; field < (disc ? 3 : 2); ++field) {
                const auto where = [&](int before, int after, size_t pad) {
                    return "token '" + t + "' field " + std::to_string(field) +
                           (disc ? " of a disc" : " of a point") + ", " + std::to_string(before) +
                           " records before, " + std::to_string(after) + " after, " +
                           std::to_string(pad) + " bytes of padding";
                };
                for (const int before : {0, 2})
                    for (int after = 0; after < 3; ++after)
                        for (size_t pad = 0; pad <= 60; ++pad) {
                            std::string tail;
                            for (size_t i = 0; i < pad; ++i)
                                tail += rng() % 4 ? ' ' : '\n';
                            const LongCase c =
                                longCase(t, disc, field, before, after, seps, tail, rng);
                            ASSERT_EQ(read(c.text), c.expected) << where(before, after, pad);
                        }
                for (const int before : {254, 255, 256, 257, 511, 512})
                    for (const int after : {0, 1, 40}) {
                        const LongCase c = longCase(t, disc, field, before, after, seps, "", rng);
                        ASSERT_EQ(read(c.text), c.expected) << where(before, after, 0);
                    }
            }
        }
    }
}

// Numbers of 1 to 12, 16 and 17 digits with and without '-', and the ends of the int32 range
// and one past, each followed by nothing, by white space or by a byte that cannot end a
// number, in every field of the last records of an input and then 0 to 40 bytes from its end,
// so that they end on both sides of where the record loop stops and its loads reach the last
// byte; the other numbers random, or all of 11 bytes so that a field starts as far past its
// record's start as the loop allows. Every distance from the end for the first few endings,
// a sample of them for the rest.
TEST_P(ReaderFastPath, NumbersOfEveryLengthBeforeEverySeparatorNearTheEnd) {
    std::vector<std::string> numbers = {"0",          "-0",          "2147483647", "-2147483648",
                                        "2147483648", "-2147483649", "0000000000", "-0000000009",
                                        "4294967295", "9999999999",  "1000000000", "-1000000000"};
    const std::string digits = "12345678901234567";
    for (const size_t len : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16, 17}) {
        numbers.push_back(digits.substr(0, len));
        numbers.push_back(std::string(1, '-').append(digits, 0, len));
    }
    const std::vector<std::string> ends = {
        "", " ", "\n", "x", "\t", "\v", "\f", "\r", "-", "/", ":", "\x80", std::string(1, '\0')};
    constexpr size_t kEveryDistance = 4;  // ends[0, 4) at every distance from the end
    const std::vector<size_t> somePads = {0, 7, 16, 17, 24, 40};
    const std::vector<std::string> seps = {" ", "\n"};
    std::mt19937_64 rng(29);
    for (const std::string& number : numbers)
        for (size_t e = 0; e < ends.size(); ++e)
            for (const bool disc : {false, true})
                for (int field = 0; field < (disc ? 3 : 2); ++field)
                    for (const bool longest : {false, true})
                        for (const int after : {0, 1})
                            for (size_t pad = 0; pad <= 40; ++pad) {
                                if ((after || e >= kEveryDistance) &&
                                    std::find(somePads.begin(), somePads.end(), pad) ==
                                        somePads.end())
                                    continue;
                                const LongCase c =
                                    longCase(number + ends[e], disc, field, 3, after, seps,
                                             std::string(pad, ' '), rng, longest);
                                ASSERT_EQ(read(c.text), c.expected)
                                    << "number '" << number << "' then byte "
                                    << (ends[e].empty() ? -1 : int(ends[e][0])) << ", field "
                                    << field << (disc ? " of a disc" : " of a point")
                                    << (longest ? ", the others of 11 bytes, " : ", ") << after
                                    << " records after, " << pad << " bytes of padding";
                            }
}

}  // namespace
