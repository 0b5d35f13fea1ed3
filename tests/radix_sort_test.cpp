// The radix sort against std::stable_sort: every digit width, keys that leave whole digits
// constant (skipped passes), many equal keys (stability), odd and even pass counts (the
// result copied back or not), and the width it picks by itself for small and large arrays.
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

TEST(RadixSort, MatchesAStableSort) {
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        std::mt19937_64 rng(seed);
        const int keyBits = 1 + static_cast<int>(rng() % 40);
        const uint64_t keyMask = keyBits == 64 ? ~uint64_t{0} : (uint64_t{1} << keyBits) - 1;
        // Some seeds keep the keys to a few values, or fix their low or high bits.
        const uint64_t fixedLow = seed % 4 == 1 ? 0xFFF : 0;
        const uint64_t fewValues = seed % 4 == 2 ? 5 : 0;
        std::vector<Record> records(rng() % 3000);
        for (size_t i = 0; i < records.size(); ++i) {
            uint64_t k = rng() & keyMask;
            if (fewValues) k = (rng() % fewValues) & keyMask;
            if (fixedLow) k = (k | fixedLow) & keyMask;
            if (seed % 4 == 3) k &= keyMask >> (keyBits / 2);  // high bits all zero
            records[i] = {k, static_cast<uint32_t>(i)};
        }
        const std::vector<Record> expected = expectedOrder(records);
        for (const int digitBits : {0, 1, 3, 8, 11}) {
            std::vector<Record> got = records;
            std::vector<Record> scratch(got.size());
            dc::radixSort(
                std::span(got), std::span(scratch), [](const Record& r) { return r.key; }, keyBits,
                digitBits);
            ASSERT_EQ(got, expected) << "seed " << seed << ", " << keyBits << "-bit keys, "
                                     << digitBits << "-bit digits";
        }
    }
}

TEST(RadixSort, PicksNarrowerDigitsForLargeArrays) {
    EXPECT_EQ(dc::radixDigitBits(1 << 20), dc::kRadixBits);
    EXPECT_EQ(dc::radixDigitBits(dc::kWideDigitBytes), dc::kRadixBits);
    EXPECT_LT(dc::radixDigitBits(dc::kWideDigitBytes + 1), dc::kRadixBits);
    // An array past the threshold sorts right with the width it picks.
    std::mt19937_64 rng(7);
    std::vector<Record> records(dc::kWideDigitBytes / sizeof(Record) + 1000);
    for (size_t i = 0; i < records.size(); ++i)
        records[i] = {rng() % 100'000, static_cast<uint32_t>(i)};
    const std::vector<Record> expected = expectedOrder(records);
    std::vector<Record> scratch(records.size());
    dc::radixSort(
        std::span(records), std::span(scratch), [](const Record& r) { return r.key; }, 17);
    ASSERT_EQ(records, expected);
}

}  // namespace
