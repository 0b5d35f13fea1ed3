// Replays the fuzz corpora (seeds and every saved regression input) through the same checks as
// the libFuzzer targets, runs those checks on seeded random inputs, and shows that the checks
// themselves catch the faults they are there for. Plain GoogleTest, no libFuzzer needed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "../fuzz/oracle.hpp"
#include "../fuzz/overlap_check.hpp"
#include "../fuzz/reader_check.hpp"
#include "../fuzz/sweep_check.hpp"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> corpusFiles(const std::string& name) {
    std::vector<fs::path> files;
    const fs::path dir = fs::path(DISC_COUNT_SOURCE_DIR) / "fuzz" / "corpus" / name;
    if (!fs::is_directory(dir)) return files;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Seeded random cases per test: a quick sample by default, many more in the long run.
constexpr uint64_t kRandomCases = DISC_COUNT_LONG_TESTS ? 20000 : 150;

std::string randomBytes(std::mt19937_64& rng, size_t maxLength) {
    std::string bytes(rng() % (maxLength + 1), '\0');
    for (char& c : bytes)
        c = static_cast<char>(rng());
    return bytes;
}

TEST(FuzzReplay, ReaderCorpusPassesTheReaderChecks) {
    const auto files = corpusFiles("reader");
    ASSERT_FALSE(files.empty()) << "no reader corpus under " << DISC_COUNT_SOURCE_DIR;
    for (const fs::path& file : files)
        EXPECT_EQ(dcfuzz::checkReaderBytes(fileBytes(file)), "") << file;
}

TEST(FuzzReplay, SweepCorpusPassesTheDifferentialCheck) {
    const auto files = corpusFiles("sweep");
    ASSERT_FALSE(files.empty()) << "no sweep corpus under " << DISC_COUNT_SOURCE_DIR;
    for (const fs::path& file : files)
        EXPECT_EQ(dcfuzz::checkSweepBytes(fileBytes(file)), "") << file;
}

TEST(FuzzReplay, OverlapCorpusAgreesWithBruteForce) {
    const auto files = corpusFiles("overlap");
    ASSERT_FALSE(files.empty()) << "no overlap corpus under " << DISC_COUNT_SOURCE_DIR;
    for (const fs::path& file : files)
        EXPECT_EQ(dcfuzz::checkOverlapBytes(fileBytes(file)), "") << file;
}

TEST(FuzzReplay, SeededRandomBytesAgreeOnOverlaps) {
    int meeting = 0;
    for (uint64_t seed = 1; seed <= kRandomCases; ++seed) {
        std::mt19937_64 rng(seed);
        const std::string bytes = randomBytes(rng, 600);
        ASSERT_EQ(dcfuzz::checkOverlapBytes(bytes), "") << "seed " << seed;
        const std::vector<dc::Disc> discs = dcfuzz::decodeOverlapDiscs(bytes);
        meeting += dc::findOverlap(discs).has_value();
    }
    // Inputs with and without a pair both come up.
    EXPECT_GT(meeting, int(kRandomCases / 10));
    EXPECT_LT(meeting, int(kRandomCases));
}

TEST(FuzzReplay, SeededRandomBytesAgreeWithBruteForce) {
    for (uint64_t seed = 1; seed <= kRandomCases; ++seed) {
        std::mt19937_64 rng(seed);
        const std::string complaint = dcfuzz::checkSweepBytes(randomBytes(rng, 1000));
        ASSERT_EQ(complaint, "") << "seed " << seed;
    }
}

// Valid texts from the decoder with a few bytes changed, dropped or cut: near-valid inputs
// whose faults sit at every position and on every line.
TEST(FuzzReplay, MutatedTextsPassTheReaderChecks) {
    static constexpr char kBytes[] = {'0', '1', '9', '-', '+', ' ', '\n', '\r', '\t', 'x', '\0'};
    for (uint64_t seed = 1; seed <= 2 * kRandomCases; ++seed) {
        std::mt19937_64 rng(seed);
        const dcfuzz::Decoded decoded = dcfuzz::decodeInput(randomBytes(rng, 300));
        std::string text = dcfuzz::styledText(decoded.input, decoded.style);
        for (int edits = static_cast<int>(rng() % 4); edits > 0 && !text.empty(); --edits) {
            const size_t at = rng() % text.size();
            switch (rng() % 4) {
                case 0:
                    text[at] = kBytes[rng() % sizeof kBytes];
                    break;
                case 1:
                    text.erase(at, 1);
                    break;
                case 2:
                    text.insert(at, 1, kBytes[rng() % sizeof kBytes]);
                    break;
                default:
                    text.resize(at);
                    break;
            }
        }
        const std::string complaint = dcfuzz::checkReaderBytes(text);
        ASSERT_EQ(complaint, "") << "seed " << seed << ", text \"" << dcfuzz::escapeBytes(text)
                                 << "\"";
    }
}

// An input larger than the reader's 64 KiB buffer, read in pieces of at most 4 KiB: every
// piece must reach the reader (a lost piece would go unnoticed if the comparison were
// skipped), and the reading must match the one from memory and pass all checks.
TEST(FuzzReplay, InputsLargerThanTheBufferReadInPiecesAsFromMemory) {
    std::string text = "20001 1\n";
    for (int i = 0; i < 20000; ++i)
        text += std::to_string(i % 7 - 3) + " " + std::to_string(i % 5 - 2) + "\n";
    text += "-2147483648 2147483647\n0 0 3\n";
    ASSERT_GT(text.size(), size_t{1} << 16);

    dc::Input pieces;
    dc::InputError pieceError;
    bool pieceOk = false;
    ASSERT_TRUE(dcfuzz::readInPieces(text, pieces, pieceError, pieceOk));
    ASSERT_TRUE(pieceOk) << pieceError.line << ": " << pieceError.message;
    ASSERT_EQ(pieces.points.size(), 20001u);
    EXPECT_EQ(pieces.points.back(), (dc::Point{INT32_MIN, INT32_MAX}));
    EXPECT_EQ(pieces.discs, (std::vector<dc::Disc>{{0, 0, 3}}));
    EXPECT_EQ(dcfuzz::checkReaderBytes(text), "");

    // Cut short inside the last number: both readings fail alike, on the last line.
    text.resize(text.size() - 2);
    EXPECT_EQ(dcfuzz::checkReaderBytes(text), "");
}

// The reference reading decides validity and the fault's line on its own; the table pins it
// to hand-worked answers, and the reader must agree with it on each case.
TEST(FuzzOracle, ReferenceReadingOfSmallInputs) {
    struct Case {
        std::string text;
        bool ok;
        int64_t line;  // of the fault, when not ok
        size_t points;
        size_t discs;
    };
    const std::vector<Case> cases = {
        {"1 1\n3 4\n0 0 5\n", true, 0, 1, 1},
        {"", false, 1, 0, 0},
        {"\n\n \n", false, 4, 0, 0},
        {"1 1\n1 x\n0 0 1\n", false, 2, 0, 0},
        {"1 1\n1 2\n0 0", false, 3, 0, 0},
        {"0 1\n0 0 -1\n", false, 2, 0, 0},
        {"0 1\n0 0\n\n-1\n", false, 4, 0, 0},
        {"0 1\n0 0 -0\n", true, 0, 0, 1},
        {"2147483648 0", false, 1, 0, 0},
        {"0 0\n", true, 0, 0, 0},
        {"-5 -2147483648 junk", true, 0, 0, 0},
        {"1 0\n-2147483648 2147483647", true, 0, 1, 0},
        {"1 0\n-2147483649 0", false, 2, 0, 0},
        {"1 0\n+-1 0", false, 2, 0, 0},
        {"1 0\n- 1 0", false, 2, 0, 0},
        {"1 0\n00000000000000000000000000000000000002 +0", true, 0, 1, 0},
        {"1 0\n99999999999999999999999999999 0", false, 2, 0, 0},
        {"1 0\r\r\r5\r6", true, 0, 1, 0},
        {std::string("1 0\n5\0 6", 8), false, 2, 0, 0},
        {"1 1\n1 1\n0 0 1 then anything", true, 0, 1, 1},
        {"3000000 0\n1 2\n", false, 3, 0, 0},
    };
    for (const Case& c : cases) {
        const dcfuzz::ReferenceRead ref = dcfuzz::referenceRead(c.text);
        const std::string shown = dcfuzz::escapeBytes(c.text);
        EXPECT_EQ(ref.ok, c.ok) << shown;
        if (c.ok) {
            EXPECT_EQ(ref.input.points.size(), c.points) << shown;
            EXPECT_EQ(ref.input.discs.size(), c.discs) << shown;
        } else {
            EXPECT_EQ(ref.errorLine, c.line) << shown;
        }
        EXPECT_EQ(dcfuzz::checkReaderBytes(c.text), "") << shown;
    }
}

// The count checks must object to each impossible outcome, one fault at a time.
TEST(FuzzOracle, CountChecksRejectImpossibleCounts) {
    // Two discs at the clearance and three points: two in the first disc, one in none.
    dc::Input input;
    input.discs = {{0, 0, 2}, {5, 0, 2}};
    input.points = {{1, 1}, {0, -2}, {0, 9}};
    const dc::HitCounts right = {2, 0};
    ASSERT_EQ(dcfuzz::checkCounts(input, right, "2\n0\n"), "");
    ASSERT_EQ(dcfuzz::compareWithBruteForce(input, right), "");

    struct Case {
        dc::HitCounts counts;
        std::string report;
    };
    const std::vector<Case> wrong = {
        {{2}, "2\n"},              // a count missing
        {{2, 0, 0}, "2\n0\n0\n"},  // a count too many
        {{-1, 0}, "-1\n0\n"},      // negative
        {{4, 0}, "4\n0\n"},        // above N
        {{2, 2}, "2\n2\n"},        // sum above N
        {{1, 1}, "1\n1\n"},        // more than the second disc holds
        {{1, 0}, "1\n0\n"},        // the discs keep the clearance, so brute force is exact
        {{2, 0}, "2\n1\n"},        // report differs from the counts
        {{2, 0}, "2\n"},           // report too short
        {{2, 0}, "2\n0\n7\n"},     // report too long
        {{2, 0}, "2\n0"},          // last line not ended
        {{2, 0}, "+2\n0\n"},       // not plain decimal
    };
    for (const Case& c : wrong)
        EXPECT_NE(dcfuzz::checkCounts(input, c.counts, c.report), "") << c.report;
    EXPECT_NE(dcfuzz::compareWithBruteForce(input, {1, 0}), "");
    EXPECT_NE(dcfuzz::compareWithBruteForce(input, {2, 0, 0}), "");

    // Overlapping discs: brute force is only an upper bound, so a lower count passes.
    dc::Input overlapping = input;
    overlapping.discs = {{0, 0, 2}, {1, 0, 2}};
    EXPECT_EQ(dcfuzz::checkCounts(overlapping, {1, 1}, "1\n1\n"), "");
    EXPECT_NE(dcfuzz::checkCounts(overlapping, {1, 2}, "1\n2\n"), "");
}

// The oracle is exact only if the clearance test is: check it where squares leave 64 bits and
// where a floating-point distance could not tell the cases apart.
TEST(FuzzOracle, ClearanceIsExactAtItsBoundary) {
    EXPECT_TRUE(dcfuzz::clearOf({0, 0, 3}, {7, 0, 3}));
    EXPECT_FALSE(dcfuzz::clearOf({0, 0, 3}, {6, 0, 3}));
    EXPECT_FALSE(dcfuzz::clearOf({5, 5, 0}, {5, 5, 0}));
    EXPECT_TRUE(dcfuzz::clearOf({5, 5, 0}, {5, 6, 0}));
    // Both ends of int32, radii at the maximum: squares past 2^64.
    EXPECT_TRUE(dcfuzz::clearOf({INT32_MIN, 0, INT32_MAX}, {INT32_MAX, 0, INT32_MAX}));
    EXPECT_FALSE(dcfuzz::clearOf({INT32_MIN + 1, 0, INT32_MAX}, {INT32_MAX, 0, INT32_MAX}));
    EXPECT_TRUE(
        dcfuzz::clearOf({INT32_MIN, INT32_MIN, INT32_MAX}, {INT32_MAX, INT32_MAX, INT32_MAX}));
    // r1 + r2 + 1 = R = 2t^2 + 1 with t = 30000: (R-1)^2 + (2t)^2 = R^2 - 1, one short.
    const int32_t r = 900'000'000;
    EXPECT_FALSE(dcfuzz::clearOf({-r, 0, r}, {r, 60'000, r}));
    EXPECT_TRUE(dcfuzz::clearOf({-r, 0, r}, {r, 60'001, r}));

    for (const uint64_t v : {uint64_t{0}, uint64_t{1}, uint64_t{3}, uint64_t{4},
                             (uint64_t{1} << 62) - 1, ~uint64_t{0}}) {
        const dcfuzz::U128 root = dcfuzz::isqrt(v);
        EXPECT_LE(root * root, v) << v;
        EXPECT_GT((root + 1) * (root + 1), v) << v;
    }
}

// The decoder has to reach the hard cases, or the differential check proves little: points
// inside a disc's rounding margin and just past it, discs packed within one unit of the
// clearance, the largest radii, centres at the ends of int32, and more than 64 and 64^2
// discs (the active set's bitmap levels).
TEST(FuzzDecoder, ReachesTheRoundingMarginAndPackedDiscs) {
    int marginInside = 0;
    int marginOutside = 0;
    int packed = 0;
    int hugeRadius = 0;
    int int32End = 0;
    int over64 = 0;
    int over4096 = 0;
    for (uint64_t seed = 1; seed <= 600; ++seed) {
        std::mt19937_64 rng(seed);
        const dc::Input input = dcfuzz::decodeInput(randomBytes(rng, 1200)).input;
        if (input.discs.size() > 64) ++over64;
        if (input.discs.size() > 64 * 64) ++over4096;
        for (const dc::Disc& d : input.discs) {
            if (d.r >= (1 << 30)) ++hugeRadius;
            if (std::min({int64_t{d.cx} - INT32_MIN, int64_t{INT32_MAX} - d.cx,
                          int64_t{d.cy} - INT32_MIN, int64_t{INT32_MAX} - d.cy}) < 256)
                ++int32End;
            const auto rr = static_cast<uint64_t>(d.r) * static_cast<uint64_t>(d.r);
            const uint64_t slack = dc::roundingSlack(d.r);
            for (const dc::Point& p : input.points) {
                const dcfuzz::U128 dx = static_cast<uint64_t>(std::abs(int64_t{p.x} - d.cx));
                const dcfuzz::U128 dy = static_cast<uint64_t>(std::abs(int64_t{p.y} - d.cy));
                const dcfuzz::U128 s2 = dx * dx + dy * dy;
                if (slack > 0 && s2 > rr && s2 <= rr + slack) ++marginInside;
                if (slack > 0 && s2 > rr + slack && s2 <= rr + 4 * slack) ++marginOutside;
            }
        }
        // Pairs are counted on the smaller inputs only, to keep this quadratic loop short.
        for (size_t i = 0; i < input.discs.size() && input.discs.size() <= 256; ++i)
            for (size_t j = i + 1; j < input.discs.size(); ++j) {
                dc::Disc wider = input.discs[j];
                wider.r += wider.r < INT32_MAX ? 1 : 0;
                if (!dcfuzz::clearOf(input.discs[i], wider)) ++packed;
            }
    }
    EXPECT_GT(marginInside, 0);
    EXPECT_GT(marginOutside, 0);
    EXPECT_GT(packed, 0);
    EXPECT_GT(hugeRadius, 0);
    EXPECT_GT(int32End, 0);
    EXPECT_GT(over64, 0);
    EXPECT_GT(over4096, 0);
}

}  // namespace
