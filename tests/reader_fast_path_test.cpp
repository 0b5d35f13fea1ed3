// The reader's bounds-free fast path against its byte-by-byte slow path. The fast path only
// runs with at least 64 bytes in view, so each token is read twice: at the end of a short
// input (slow path) and followed by a long run of padding (fast path). Both must give the
// same value, or the same error on the same line.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "reader.hpp"

namespace {

struct Outcome {
    bool ok = false;
    std::vector<dc::Point> points;
    int64_t line = 0;
    std::string message;
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

Outcome read(const std::string& text) {
    dc::ByteSource source = dc::sourceFromMemory(text);
    dc::Input input;
    dc::InputError error;
    Outcome out;
    out.ok = dc::readInput(source, input, error);
    if (out.ok) {
        out.points = input.points;
    } else {
        out.line = error.line;
        out.message = error.message;
    }
    return out;
}

// Numbers of every length from 1 to 12 digits around the ends of the int32 range, with
// signs, leading zeros and junk glued on.
std::vector<std::string> tokens() {
    std::vector<std::string> out = {"0",           "-0",          "+0",
                                    "7",           "-",           "+",
                                    "--1",         "+-1",         "2147483647",
                                    "2147483648",  "-2147483648", "-2147483649",
                                    "4294967296",  "9999999999",  "10000000000",
                                    "00000000001", "0000000000",  "000000002147483647",
                                    "12345678",    "123456789",   "1234567890",
                                    "99999999",    "100000000",   "12abc",
                                    "1.5",         "0x10",        "1e3",
                                    "abc",         "12345678x",   "123456789-",
                                    "\x80",        "1\x01",       "123456789012"};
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

TEST(ReaderFastPath, AgreesWithTheSlowPathOnEveryToken) {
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

// Many numbers in a row: values, line numbers across long and short lines, and the switch
// between the paths near the end of the input.
TEST(ReaderFastPath, LongInputsReadBackExactly) {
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

}  // namespace
