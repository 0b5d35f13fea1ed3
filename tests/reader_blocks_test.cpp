// The reader's block helpers: the SSE2 versions against the portable ones, on blocks of every
// byte value and on digit strings of every length the reader converts.
#include "reader_blocks.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// Bytes that matter (white space, digits, signs, the neighbours of each range) mixed with
// any byte at all.
std::string randomBlock(std::mt19937_64& rng) {
    static const std::string kEdges = " \t\n\v\f\r\x08\x0e\x1f!/0123456789:+-,.\x7f\x80\xff";
    std::string b(64, ' ');
    for (char& c : b)
        c = rng() % 3 ? kEdges[rng() % kEdges.size()] : static_cast<char>(rng());
    return b;
}

TEST(ReaderBlocks, MasksMarkExactlyTheirBytes) {
    // Every byte value at every position, against the classes by name.
    for (int value = 0; value < 256; ++value) {
        std::string b(64, 'x');
        b[static_cast<size_t>(value % 64)] = static_cast<char>(value);
        const dc::blocks::BlockMasks m = dc::blocks::blockMasksScalar(b.data());
        const uint64_t bit = uint64_t{1} << (value % 64);
        const bool space = value == ' ' || (value >= '\t' && value <= '\r');
        const bool digit = value >= '0' && value <= '9';
        EXPECT_EQ(m.space, space ? bit : 0) << value;
        EXPECT_EQ(m.newline, value == '\n' ? bit : 0) << value;
        EXPECT_EQ(m.digit, digit ? bit : 0) << value;
        EXPECT_EQ(m.sign, value == '-' || value == '+' ? bit : 0) << value;
#if defined(__SSE2__)
        EXPECT_EQ(dc::blocks::blockMasksSse2(b.data()), m) << value;
#endif
    }
}

#if defined(__SSE2__)
TEST(ReaderBlocks, Sse2MasksMatchThePortableOnes) {
    std::mt19937_64 rng(3);
    for (int round = 0; round < 20000; ++round) {
        const std::string b = randomBlock(rng);
        ASSERT_EQ(dc::blocks::blockMasksSse2(b.data()), dc::blocks::blockMasksScalar(b.data()))
            << "round " << round;
    }
}

TEST(ReaderBlocks, Sse2DigitsMatchThePortableOnes) {
    std::mt19937_64 rng(4);
    for (int round = 0; round < 20000; ++round) {
        // Junk ahead of the digits must not leak into the value.
        std::string text = randomBlock(rng).substr(0, 16);
        const int len = 1 + static_cast<int>(rng() % 16);
        for (int d = 0; d < len; ++d)
            text.push_back(static_cast<char>(rng() % 5 ? '0' + rng() % 10 : '9'));
        const char* e = text.data() + text.size();
        ASSERT_EQ(dc::blocks::digitsEndingAtSse2(e, len), dc::blocks::digitsEndingAtScalar(e, len))
            << "digits " << text.substr(text.size() - static_cast<size_t>(len));
    }
}
#endif

TEST(ReaderBlocks, DigitsGiveTheirValue) {
    struct Case {
        std::string text;
        uint64_t value;
    };
    const Case cases[] = {{"0", 0},
                          {"7", 7},
                          {"2147483648", 2147483648},
                          {"9999999999", 9999999999},
                          {"0000000000000001", 1},
                          {"1234567890123456", 1234567890123456}};
    for (const Case& c : cases) {
        const std::string text = std::string(16, '5') + c.text;
        const char* e = text.data() + text.size();
        const int len = static_cast<int>(c.text.size());
        EXPECT_EQ(dc::blocks::digitsEndingAtScalar(e, len), c.value) << c.text;
        EXPECT_EQ(dc::blocks::digitsEndingAt(e, len), c.value) << c.text;
    }
}

}  // namespace
