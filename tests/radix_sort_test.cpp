// The radix sort against std::stable_sort over a table of key widths, sizes, digit widths and
// key patterns: keys that leave whole digits constant (skipped passes), all equal keys (no
// pass at all), many equal keys (stability), odd and even pass counts (the result copied back
// or not), the fixed-width loops and the general one, and the width it picks by itself on
// either side of the switch to narrow digits.
#include "radix_sort.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

struct Record {
    uint64_t key = 0;
    uint32_t order = 0;  // input position, to see stability
    friend bool operator==(const Record&, const Record&) = default;
};

std::vector<Record> expectedOrder(std::vector<Record> records) {
    std::stable_sort(records.begin(), records.end(),
                     [](const Record& a, const Record& b) { return a.key < b.key; });
    return records;
}

enum class Keys {
    Random,
    AllEqual,
    AllDistinct,
    OneDigit,
    FewValues,
    HighHalfZero,
    LowFixed,
};

// n keys below 2^keyBits of the given pattern.
std::vector<Record> makeRecords(size_t n, int keyBits, Keys pattern, std::mt19937_64& rng) {
    const uint64_t mask = keyBits == 64 ? ~uint64_t{0} : (uint64_t{1} << keyBits) - 1;
    const uint64_t fixed = rng() & mask;
    // A digit of 11 bits that lies inside the key, at a random place.
    const int digitAt =
        keyBits > 11 ? static_cast<int>(rng() % static_cast<uint64_t>(keyBits - 10)) : 0;
    std::vector<Record> records(n);
    for (size_t i = 0; i < n; ++i) {
        uint64_t k = rng() & mask;
        switch (pattern) {
            case Keys::Random:
                break;
            case Keys::AllEqual:
                k = fixed;
                break;
            case Keys::AllDistinct:
                k = (n - 1 - i) * (mask / std::max<size_t>(n, 1));
                break;
            case Keys::OneDigit:
                k = (fixed & ~(uint64_t{0x7FF} << digitAt)) | (k & (uint64_t{0x7FF} << digitAt));
                break;
            case Keys::FewValues:
                k = (rng() % 5) * (mask / 4);
                break;
            case Keys::HighHalfZero:
                k &= mask >> (keyBits / 2);
                break;
            case Keys::LowFixed:
                k = (k | 0xFFF) & mask;
                break;
        }
        records[i] = {k & mask, static_cast<uint32_t>(i)};
    }
    return records;
}

void expectSorted(std::vector<Record> records, int keyBits, int digitBits,
                  const std::string& what) {
    const std::vector<Record> expected = expectedOrder(records);
    std::vector<Record> scratch(records.size());
    dc::radixSort(
        std::span(records), std::span(scratch), [](const Record& r) { return r.key; }, keyBits,
        digitBits);
    ASSERT_EQ(records, expected) << what;
}

TEST(RadixSort, MatchesAStableSort) {
    const int keyWidths[] = {1, 8, 11, 12, 22, 31, 32, 33, 40, 64};
    const size_t sizes[] = {0, 1, 2, 3, 7, 100, 3000};
    const int digitWidths[] = {0, 1, 3, 8, 11};
    const Keys patterns[] = {Keys::Random,    Keys::AllEqual,     Keys::AllDistinct, Keys::OneDigit,
                             Keys::FewValues, Keys::HighHalfZero, Keys::LowFixed};
    std::mt19937_64 rng(1);
    for (const int keyBits : keyWidths)
        for (const size_t n : sizes)
            for (const Keys pattern : patterns) {
                const std::vector<Record> records = makeRecords(n, keyBits, pattern, rng);
                for (const int digitBits : digitWidths) {
                    if (digitBits == 1 && keyBits > 40) continue;  // 64 passes: slow, nothing new
                    expectSorted(records, keyBits, digitBits,
                                 std::to_string(n) + " records, " + std::to_string(keyBits) +
                                     "-bit keys of pattern " +
                                     std::to_string(static_cast<int>(pattern)) + ", " +
                                     std::to_string(digitBits) + "-bit digits");
                }
            }
}

// Keys in a short range that crosses a digit boundary, as small signed keys offset to
// unsigned do: the highest digits vary but the range needs fewer passes than they would take.
// Ranges just under, at and over whole digits, with the least and greatest key both present.
TEST(RadixSort, ShortRangesAcrossADigitBoundary) {
    std::mt19937_64 rng(3);
    for (const int keyBits : {22, 32, 33, 40})
        for (const int boundary : {11, 16, 22, keyBits - 1})
            for (const uint64_t width :
                 {uint64_t{100}, uint64_t{2047}, uint64_t{2048}, uint64_t{2049}, uint64_t{1} << 21,
                  (uint64_t{1} << 22) - 1, uint64_t{1} << 22, (uint64_t{1} << 22) + 1}) {
                const uint64_t lo = (uint64_t{1} << boundary) - width / 2;
                if (width / 2 > uint64_t{1} << boundary || (lo + width) >> keyBits != 0) continue;
                std::vector<Record> records(3000);
                for (size_t i = 0; i < records.size(); ++i)
                    records[i] = {lo + (i < 2 ? i * width : rng() % (width + 1)),
                                  static_cast<uint32_t>(i)};
                for (const int digitBits : {0, 8, 11})
                    expectSorted(records, keyBits, digitBits,
                                 std::to_string(keyBits) + "-bit keys, " + std::to_string(width) +
                                     " wide across bit " + std::to_string(boundary) + ", " +
                                     std::to_string(digitBits) + "-bit digits");
            }
}

TEST(RadixSort, PicksNarrowerDigitsForLargeArrays) {
    EXPECT_EQ(dc::radixDigitBits(1 << 20), dc::kRadixBits);
    EXPECT_EQ(dc::radixDigitBits(dc::kWideDigitBytes), dc::kRadixBits);
    EXPECT_LT(dc::radixDigitBits(dc::kWideDigitBytes + 1), dc::kRadixBits);
    // Arrays on either side of the switch sort right with the width they pick, for keys that
    // take the widest fixed loops of either width and for ones past them.
    constexpr size_t kAtSwitch = dc::kWideDigitBytes / sizeof(Record);
    std::mt19937_64 rng(7);
    for (const size_t n : {kAtSwitch, kAtSwitch + 1})
        for (const int keyBits : {17, 32, 33})
            expectSorted(makeRecords(n, keyBits, Keys::Random, rng), keyBits, 0,
                         std::to_string(n) + " records, " + std::to_string(keyBits) + "-bit keys");
}

}  // namespace
