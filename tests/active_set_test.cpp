// ActiveDiscSet and its bitmap against std::set models: random operation sequences on small
// universes (with repeated centres), checked after every step.
#include "active_set.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "radix_sort.hpp"

namespace {

using dc::ActiveDisc;
using dc::Disc;

TEST(LevelBitmap, NextAndPrevMatchAStdSet) {
    for (const size_t size : {1u, 63u, 64u, 65u, 4095u, 4096u, 4097u, 300'000u}) {
        std::mt19937_64 rng(size);
        dc::LevelBitmap bits = dc::makeLevelBitmap(size);
        std::set<size_t> model;
        for (int step = 0; step < 3000; ++step) {
            const size_t i = rng() % size;
            if (rng() % 3) {
                dc::setBit(bits, i);
                model.insert(i);
            } else {
                dc::clearBit(bits, i);
                model.erase(i);
            }
            const size_t q = rng() % (size + 1);
            const auto after = model.lower_bound(q);
            const int64_t next = after == model.end() ? -1 : static_cast<int64_t>(*after);
            const int64_t prev =
                after == model.begin() ? -1 : static_cast<int64_t>(*std::prev(after));
            ASSERT_EQ(dc::nextSet(bits, q), next) << "size " << size << " step " << step;
            ASSERT_EQ(dc::prevSet(bits, q), prev) << "size " << size << " step " << step;
        }
    }
}

struct ByCentre {
    bool operator()(const ActiveDisc& a, const ActiveDisc& b) const {
        return std::tie(a.cy, a.cx) < std::tie(b.cy, b.cx);
    }
};

// The set's answers for point p, as the model gives them: lower bound and the one before.
void expectSameNeighbours(const dc::ActiveDiscSet& set, const std::set<ActiveDisc, ByCentre>& model,
                          dc::Point p) {
    const auto it = model.lower_bound({p.x, p.y, 0, 0});
    const dc::SetPos c1 = dc::lowerBound(set, p);
    if (it == model.end()) {
        ASSERT_EQ(c1, dc::endPos(set));
    } else {
        ASSERT_NE(c1, dc::endPos(set));
        ASSERT_EQ(dc::discAt(set, c1), *it);
    }
    const dc::SetPos c0 = dc::stepBack(set, c1);
    if (it == model.begin()) {
        ASSERT_EQ(c0, dc::kSetNone);
    } else {
        ASSERT_NE(c0, dc::kSetNone);
        ASSERT_EQ(dc::discAt(set, c0), *std::prev(it));
    }
}

TEST(ActiveDiscSet, MatchesAStdSetKeyedByCentre) {
    for (uint64_t seed = 0; seed < 40; ++seed) {
        std::mt19937_64 rng(seed);
        // Few distinct coordinates, so that centres repeat and ties in cy are common.
        const int span = 2 + static_cast<int>(seed % 6);
        std::vector<Disc> discs(1 + rng() % 60);
        for (Disc& d : discs)
            d = {static_cast<int32_t>(rng() % span) - span / 2,
                 static_cast<int32_t>(rng() % span) - span / 2, static_cast<int32_t>(rng() % 9)};
        dc::ActiveDiscSet set = dc::makeActiveDiscSet(discs);
        std::set<ActiveDisc, ByCentre> model;
        for (int step = 0; step < 400; ++step) {
            const auto id = static_cast<int32_t>(rng() % discs.size());
            const Disc& d = discs[static_cast<size_t>(id)];
            const dc::SetPos pos = dc::positionOfId(set, id);
            ASSERT_EQ(set.discs[static_cast<size_t>(pos)], (ActiveDisc{d.cx, d.cy, d.r, id}));
            if (rng() % 2) {
                const bool inserted = model.insert({d.cx, d.cy, d.r, id}).second;
                ASSERT_EQ(dc::insertAt(set, pos), inserted);
            } else {
                const bool erased = model.erase({d.cx, d.cy, 0, 0}) > 0;
                ASSERT_EQ(dc::eraseCentreAt(set, pos), erased);
            }
            ASSERT_EQ(set.size, static_cast<int64_t>(model.size()));
            const dc::Point p{static_cast<int32_t>(rng() % (span + 2)) - span / 2 - 1,
                              static_cast<int32_t>(rng() % (span + 2)) - span / 2 - 1};
            expectSameNeighbours(set, model, p);
        }
    }
}

// An insert onto a held centre keeps the disc already there; an erase by centre removes it
// whichever disc asked.
TEST(ActiveDiscSet, RepeatedCentreRules) {
    const std::vector<Disc> discs = {{1, 1, 5}, {1, 1, 9}, {0, 3, 1}};
    dc::ActiveDiscSet set = dc::makeActiveDiscSet(discs);
    const dc::SetPos first = dc::positionOfId(set, 0), second = dc::positionOfId(set, 1);
    EXPECT_TRUE(dc::insertAt(set, first));
    EXPECT_FALSE(dc::insertAt(set, second));
    EXPECT_EQ(dc::discAt(set, dc::lowerBound(set, {1, 1})), (ActiveDisc{1, 1, 5, 0}));
    EXPECT_TRUE(dc::eraseCentreAt(set, second));  // removes disc 0, which holds the centre
    EXPECT_FALSE(dc::eraseCentreAt(set, first));
    EXPECT_EQ(dc::lowerBound(set, {1, 1}), dc::endPos(set));
    EXPECT_EQ(dc::stepBack(set, dc::endPos(set)), dc::kSetNone);
}

// The sorts on rows of one cy of every length up to past the short rows that sortByRow
// orders at once, their cx distinct, a few values repeated (equal centres keep id order), or
// at the int32 extremes; the discs shuffled, or each row coming in cx order or in its
// reverse. sortByCentre must give a stable sort's order; sortByRow the same with the long
// rows listed and left in id order, which orderRows then orders.
TEST(ActiveDiscSet, SortsOrderRowsOfEveryLengthAsAStableSort) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    std::mt19937_64 rng(11);
    for (int run = 0; run < 9; ++run) {
        const int values = run % 3;
        const int order = run / 3;  // shuffled, rows in cx order, rows in its reverse
        std::vector<Disc> discs;
        // Each length twice, on cy one apart, and a row of every length on a cy of its own.
        for (size_t length = 1; length <= dc::kShortRow + 3; ++length) {
            for (int32_t copy = 0; copy < 2; ++copy) {
                const auto cy = static_cast<int32_t>(3 * length) + copy;
                for (size_t k = 0; k < length; ++k) {
                    int32_t cx = 0;
                    if (values == 0) cx = static_cast<int32_t>(k * 7) - 100;
                    if (values == 1) cx = static_cast<int32_t>(rng() % 3);
                    if (values == 2)
                        cx = rng() % 2 ? kMax - static_cast<int32_t>(rng() % 2)
                                       : kMin + static_cast<int32_t>(rng() % 2);
                    discs.push_back({cx, cy, static_cast<int32_t>(rng() % 5)});
                }
            }
        }
        for (const size_t length : {size_t{64}, size_t{200}})
            for (size_t k = 0; k < length; ++k)
                discs.push_back({static_cast<int32_t>(rng() % 1000), kMax, 1});
        std::shuffle(discs.begin(), discs.end(), rng);
        if (order > 0) {
            std::stable_sort(discs.begin(), discs.end(), [&](const Disc& a, const Disc& b) {
                return a.cy != b.cy ? a.cy < b.cy : order == 1 ? a.cx < b.cx : a.cx > b.cx;
            });
        }
        std::vector<ActiveDisc> expected;
        for (size_t i = 0; i < discs.size(); ++i)
            expected.push_back({discs[i].cx, discs[i].cy, discs[i].r, static_cast<int32_t>(i)});
        std::stable_sort(expected.begin(), expected.end(), ByCentre{});
        const std::string where =
            "values " + std::to_string(values) + ", order " + std::to_string(order);

        dc::SortScratch scratch;
        EXPECT_EQ(dc::sortByCentre(std::vector<Disc>(discs), scratch), expected) << where;
        std::vector<dc::DiscRow> longRows;
        std::vector<ActiveDisc> byRow = dc::sortByRow(std::vector<Disc>(discs), scratch, longRows);
        std::vector<ActiveDisc> rowsAsTheyCome = expected;
        std::vector<dc::DiscRow> rowsExpected;
        for (size_t k = 0; k < expected.size();) {
            size_t end = k;
            while (end < expected.size() && expected[end].cy == expected[k].cy)
                ++end;
            if (end - k > dc::kShortRow) {
                rowsExpected.push_back({k, end});
                std::sort(rowsAsTheyCome.begin() + static_cast<std::ptrdiff_t>(k),
                          rowsAsTheyCome.begin() + static_cast<std::ptrdiff_t>(end),
                          [](const ActiveDisc& a, const ActiveDisc& b) { return a.id < b.id; });
            }
            k = end;
        }
        ASSERT_EQ(longRows.size(), rowsExpected.size()) << where;
        for (size_t i = 0; i < longRows.size(); ++i) {
            EXPECT_EQ(longRows[i].first, rowsExpected[i].first) << where;
            EXPECT_EQ(longRows[i].end, rowsExpected[i].end) << where;
        }
        EXPECT_EQ(byRow, rowsAsTheyCome) << where;
        dc::orderRows(byRow, longRows, scratch);
        EXPECT_EQ(byRow, expected) << where;
    }
}

// A cx of a row whose keys nest: a few spread over all of int32, most within a million of
// 0 and of those most within a thousand, so that a crowd's buckets hold a crowd again.
int32_t nestedCx(std::mt19937_64& rng) {
    const uint64_t pick = rng() % 16;
    if (pick == 0) return static_cast<int32_t>(rng());
    if (pick < 6) return static_cast<int32_t>(rng() % 1'000'000);
    return static_cast<int32_t>(rng() % 1'000);
}

// The bucketed index against a plain binary search, on centre layouts that make its buckets
// empty, crowded (one cy for all, a column, crowds within crowds) or uneven, and points on,
// between and beyond them.
TEST(ActiveDiscSet, FirstCentreNotBeforeMatchesABinarySearch) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    for (uint64_t seed = 0; seed < 96; ++seed) {
        std::mt19937_64 rng(seed);
        const int layout = static_cast<int>(seed % 8);
        std::vector<Disc> discs(rng() % 500);
        for (Disc& d : discs) {
            const auto any = static_cast<int32_t>(rng());
            const auto small = static_cast<int32_t>(rng() % 7);  // 0 to 6
            switch (layout) {
                case 0:
                    d = {any, static_cast<int32_t>(rng()), 1};
                    break;  // spread out
                case 1:
                    d = {any, 5, 1};
                    break;  // one row
                case 2:
                    d = {small - 3, any / 4, 1};
                    break;  // few cx
                case 3:
                    d = {any / (1 << (rng() % 31)), small - 3, 1};
                    break;  // a few long rows, their cx crowded near 0 and spread out
                case 4:
                    d = {static_cast<int32_t>(rng() % 64) * 3, small % 2 ? 9 : kMin, 1};
                    break;  // two rows of close, often repeated centres
                case 5:
                    d = {nestedCx(rng), small % 2 ? 0 : -9, 1};
                    break;  // nested runs on two cy: crowds within crowds
                default:
                    d = {small, rng() % 2 ? kMax - small : kMin + small * small, 1};
            }
        }
        const dc::ActiveDiscSet set = dc::makeActiveDiscSet(discs);
        std::vector<uint64_t> keys;
        for (const ActiveDisc& d : set.discs)
            keys.push_back(dc::centreKey(d.cx, d.cy));
        ASSERT_TRUE(std::is_sorted(keys.begin(), keys.end()));
        for (int q = 0; q < 400; ++q) {
            dc::Point p{static_cast<int32_t>(rng()), static_cast<int32_t>(rng())};
            if (!discs.empty() && q % 2) {  // near a centre: equal or off by one in x or y
                const Disc& d = discs[rng() % discs.size()];
                const int64_t x = int64_t{d.cx} + static_cast<int64_t>(rng() % 3) - 1;
                p = {static_cast<int32_t>(std::clamp<int64_t>(x, kMin, kMax)), d.cy};
                if (q % 4 == 1) p.y = p.y == kMax ? p.y : p.y + 1;
            }
            const auto expected =
                std::lower_bound(keys.begin(), keys.end(), dc::centreKey(p.x, p.y)) - keys.begin();
            ASSERT_EQ(dc::firstCentreNotBefore(set, p), expected)
                << "seed " << seed << " point (" << p.x << ", " << p.y << ")";
        }
    }
}

// Every field of a built set against a plain construction: std::stable_sort of the discs by
// centre, then each bucket's first position by a search over the keys. Layouts with long runs
// of one cy (the radix-sorted runs), repeated centres, int32 extremes and crowded buckets.
struct PlainBuckets {
    int shift = 0;
    std::vector<int32_t> starts;  // each bucket's first position, then the end
};
PlainBuckets plainBuckets(const std::vector<uint64_t>& keys, size_t first, size_t end) {
    const uint64_t span = keys[end - 1] - keys[first];
    const int bits = std::max(1, static_cast<int>(std::bit_width(end - first)) - 1);
    PlainBuckets out;
    out.shift = std::max(0, static_cast<int>(std::bit_width(span)) - bits);
    for (uint64_t b = 0; b <= span >> out.shift; ++b) {
        const auto at =
            std::partition_point(keys.begin() + static_cast<std::ptrdiff_t>(first),
                                 keys.begin() + static_cast<std::ptrdiff_t>(end),
                                 [&](uint64_t k) { return ((k - keys[first]) >> out.shift) < b; });
        out.starts.push_back(static_cast<int32_t>(at - keys.begin()));
    }
    out.starts.push_back(static_cast<int32_t>(end));
    return out;
}

TEST(ActiveDiscSet, BuildMatchesAPlainConstruction) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    for (uint64_t seed = 0; seed < 60; ++seed) {
        std::mt19937_64 rng(seed);
        const int layout = static_cast<int>(seed % 8);
        std::vector<Disc> discs(seed % 12 == 0 ? rng() % 5 : rng() % 3000);
        for (Disc& d : discs) {
            const auto any = static_cast<int32_t>(rng());
            const auto small = static_cast<int32_t>(rng() % 5) - 2;
            switch (layout) {
                case 0:  // spread out
                    d = {any, static_cast<int32_t>(rng()), 1};
                    break;
                case 1:  // one long row among short ones, some centres repeated
                    d = {rng() % 4 ? any : small, rng() % 3 ? 0 : small, 1};
                    break;
                case 2:  // few cy, many centres repeated
                    d = {small, static_cast<int32_t>(rng() % 40), 1};
                    break;
                case 3:  // int32 extremes
                    d = {rng() % 2 ? kMax - (small + 2) : kMin + (small + 2),
                         rng() % 2 ? kMax : kMin, 1};
                    break;
                case 4:  // rows of near equal cy, their cx crowded
                    d = {any / (1 << (rng() % 31)), any % 50 * 1000 + small, 1};
                    break;
                case 5:  // one cy for all
                    d = {any, kMin, 1};
                    break;
                case 6:  // nested runs on one cy: crowds within crowds
                    d = {nestedCx(rng), 3, 1};
                    break;
                default: {  // one row in cx order as it comes, pairs of equal cx, every
                            // other seed one step back at its end
                    const auto i = static_cast<int32_t>(&d - discs.data());
                    const bool back = seed % 2 == 0 && &d == &discs.back();
                    d = {back ? 0 : i / 2, 7, 1};
                }
            }
            d.r = static_cast<int32_t>(rng() % 100);
        }
        std::vector<ActiveDisc> order;
        for (size_t i = 0; i < discs.size(); ++i)
            order.push_back({discs[i].cx, discs[i].cy, discs[i].r, static_cast<int32_t>(i)});
        std::stable_sort(order.begin(), order.end(), ByCentre{});
        const size_t n = order.size();
        std::vector<uint64_t> keys;
        for (const ActiveDisc& d : order)
            keys.push_back(dc::centreKey(d.cx, d.cy));
        std::vector<int32_t> slotOf;
        for (size_t k = 0; k < n; ++k)
            slotOf.push_back(k > 0 && keys[k] == keys[k - 1] ? slotOf.back()
                                                             : static_cast<int32_t>(k));
        const bool repeats = std::adjacent_find(keys.begin(), keys.end()) != keys.end();
        const std::vector<uint64_t> sortedKeys = keys;
        keys.resize(n + dc::kKeyPad, ~uint64_t{0});

        // Odd seeds build the rank index with the set, even ones afterwards, as the sweep does.
        dc::ActiveDiscSet set;
        if (seed % 2) {
            set = dc::makeActiveDiscSet(discs);
        } else {
            dc::SortScratch scratch;
            set = dc::makeActiveDiscSet(dc::sortByCentre(std::vector<Disc>(discs), scratch),
                                        dc::RankIndex::Later);
            ASSERT_FALSE(set.indexed);
            ASSERT_TRUE(set.keys.empty() && set.bucketStart.empty() && set.crowds.empty());
            dc::buildRankIndex(set);
        }
        ASSERT_TRUE(set.indexed);
        const std::string where = "seed " + std::to_string(seed);
        ASSERT_EQ(set.discs, order) << where;
        ASSERT_EQ(set.keys, keys) << where;
        EXPECT_EQ(set.slotOf, repeats ? slotOf : std::vector<int32_t>{}) << where;
        EXPECT_EQ(set.holder, repeats ? std::vector<int32_t>(n, -1) : std::vector<int32_t>{});
        EXPECT_EQ(set.held.words, dc::makeLevelBitmap(n).words) << where;
        EXPECT_EQ(set.size, 0);
        if (n == 0) continue;
        const PlainBuckets top = plainBuckets(sortedKeys, 0, n);
        EXPECT_EQ(set.keyLow, sortedKeys[0]) << where;
        EXPECT_EQ(set.keyShift, top.shift) << where;
        // Crowds a level at a time: those of the top index's buckets, then those of their
        // buckets, and so on; each named in the entry of the bucket it serves.
        std::vector<int32_t> bucketStart = top.starts;
        std::vector<int32_t> crowdStart;
        size_t crowdCount = 0;
        struct Planned {
            size_t first, end;
            int32_t* entry;
        };
        const auto crowdedOf = [&](const std::vector<int32_t>& starts, int32_t* entries) {
            std::vector<Planned> out;
            for (size_t b = 0; b + 1 < starts.size(); ++b) {
                const auto first = static_cast<size_t>(starts[b]);
                const auto end = static_cast<size_t>(starts[b + 1]);
                if (end - first > dc::kCrowded && sortedKeys[first] != sortedKeys[end - 1])
                    out.push_back({first, end, entries + b});
            }
            return out;
        };
        std::vector<Planned> level = crowdedOf(top.starts, bucketStart.data());
        crowdStart.reserve(16 * n + 16);  // room for every level: the entries stay in place
        while (!level.empty()) {
            std::vector<Planned> next;
            for (const Planned& p : level) {
                ASSERT_LT(crowdCount, set.crowds.size()) << where;
                const dc::ActiveDiscSet::Crowd& c = set.crowds[crowdCount];
                const PlainBuckets inner = plainBuckets(sortedKeys, p.first, p.end);
                EXPECT_EQ(c.keyLow, sortedKeys[p.first]) << where;
                EXPECT_EQ(c.first, static_cast<int32_t>(p.first)) << where;
                EXPECT_EQ(c.end, static_cast<int32_t>(p.end)) << where;
                EXPECT_EQ(c.base, static_cast<int32_t>(crowdStart.size())) << where;
                EXPECT_EQ(c.buckets, inner.starts.size() - 1) << where;
                EXPECT_EQ(c.shift, inner.shift) << where;
                const size_t base = crowdStart.size();
                crowdStart.insert(crowdStart.end(), inner.starts.begin(), inner.starts.end());
                for (const Planned& q : crowdedOf(inner.starts, crowdStart.data() + base))
                    next.push_back(q);
                *p.entry = static_cast<int32_t>(~static_cast<uint32_t>(crowdCount++));
            }
            level = std::move(next);
        }
        EXPECT_EQ(set.crowds.size(), crowdCount) << where;
        EXPECT_EQ(set.bucketStart, bucketStart) << where;
        EXPECT_EQ(set.crowdStart, crowdStart) << where;
        // Whatever the layout, a point's search ends in a bucket of at most kCrowded distinct
        // keys: a few comparisons, not a bisection over a crowd.
        for (size_t k = 0; k < n; k += 1 + k % 3) {
            const dc::Point p{
                static_cast<int32_t>(static_cast<uint32_t>(sortedKeys[k]) ^ 0x8000'0000u),
                static_cast<int32_t>(static_cast<uint32_t>(sortedKeys[k] >> 32) ^ 0x8000'0000u)};
            const dc::CentreProbe probe = dc::centreBucket(set, p);
            ASSERT_NE(probe.bucket, dc::kNoBucket) << where;
            const dc::KeyRange range =
                dc::bucketRange(set, probe.bucket, set.bucketStart[probe.bucket], probe.key);
            ASSERT_TRUE(range.first <= k && k < range.end) << where << " key " << k;
            EXPECT_TRUE(range.end - range.first <= dc::kCrowded ||
                        sortedKeys[range.first] == sortedKeys[range.end - 1])
                << where << " key " << k << ": " << range.end - range.first << " keys";
        }
    }
}

// The held list against a std::set of positions: random inserts and erases up to its
// capacity (capacities on and off its group size), and after every step the neighbours of
// points on, between and beside the held centres, including the int32 extremes that its
// spare entries use.
// The searches taken side by side must each land where a lone search lands: on every
// length around the bisection's steps (powers of two and the pad), with queries below,
// between, on and above the keys, and copies of one query among others.
TEST(KeySearch, SideBySideMatchesALowerBound) {
    constexpr size_t kBatch = 256;  // as many as the sweep searches at once
    std::mt19937_64 rng(11);
    for (size_t len : {0, 1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 63, 64, 65, 255, 256, 257, 300, 4096}) {
        std::set<uint64_t> unique;
        while (unique.size() < len)
            unique.insert(rng() % (8 * len + 8) + 1);
        std::vector<uint64_t> keys(unique.begin(), unique.end());
        const std::vector<uint64_t> sorted = keys;
        keys.resize(len + dc::kKeyPad, ~uint64_t{0});
        std::vector<uint64_t> queries = {0, 1, ~uint64_t{0} - 1, ~uint64_t{0}};
        for (const uint64_t k : sorted)
            queries.insert(queries.end(), {k - 1, k, k + 1});
        while (queries.size() < kBatch)
            queries.push_back(queries[rng() % queries.size()]);
        for (size_t from = 0; from < queries.size(); from += kBatch) {
            const size_t count = std::min(kBatch, queries.size() - from);
            std::vector<uint32_t> at(count);
            dc::firstKeysNotBelow(keys.data(), len, queries.data() + from, count, at.data());
            for (size_t k = 0; k < count; ++k) {
                const uint64_t q = queries[from + k];
                const auto expected = static_cast<uint32_t>(
                    std::lower_bound(sorted.begin(), sorted.end(), q) - sorted.begin());
                ASSERT_EQ(at[k], expected) << "length " << len << ", query " << q;
            }
        }
    }
}

// One form of the list's neighbour pass against a std::set of the held positions, through
// random inserts and erases, with points near the held centres (one apart either way) and
// centres at the ends of int32.
template <typename Neighbours>
void expectNeighboursMatchAStdSet(Neighbours neighbours) {
    for (const size_t capacity : {1u, 3u, 4u, 5u, 8u, 9u, 13u, 32u, 96u}) {
        std::mt19937_64 rng(capacity);
        constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
        constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
        // Discs in centre order, as the set keeps them: a few rows, some cx repeated across rows.
        std::vector<ActiveDisc> discs;
        for (const int32_t cy : {kMin, -5, 0, 7, kMax})
            for (const int32_t cx : {kMin, -3, 0, 1, 9, kMax})
                discs.push_back({cx, cy, 1, static_cast<int32_t>(discs.size())});
        dc::HeldList list = dc::makeHeldList(capacity, discs.size());
        std::set<int32_t> model;
        for (int step = 0; step < 4000; ++step) {
            const auto pos = static_cast<int32_t>(rng() % discs.size());
            if (!model.count(pos) && model.size() < capacity && rng() % 2) {
                dc::listInsert(list, pos, discs[static_cast<size_t>(pos)]);
                model.insert(pos);
            } else if (model.count(pos)) {
                dc::listErase(list, pos);
                model.erase(pos);
            }
            ASSERT_EQ(list.size, model.size());
            for (int probe = 0; probe < 4; ++probe) {
                const ActiveDisc& near = discs[rng() % discs.size()];
                const auto shift = [&](int32_t v) {
                    const int64_t d = static_cast<int64_t>(rng() % 3) - 1;
                    return static_cast<int32_t>(std::clamp<int64_t>(v + d, kMin, kMax));
                };
                const int32_t px = shift(near.cx);
                const int32_t py = shift(near.cy);
                // The model: positions whose centre comes before (py, px) are below.
                int32_t next = dc::kNoHeld;
                int32_t before = -1;
                for (const int32_t q : model) {
                    const ActiveDisc& d = discs[static_cast<size_t>(q)];
                    if (std::tie(d.cy, d.cx) < std::tie(py, px))
                        before = q;
                    else if (next == dc::kNoHeld)
                        next = q;
                }
                const dc::HeldNeighbours got = neighbours(list, px, py);
                ASSERT_EQ(got.next, next) << "capacity " << capacity << " step " << step;
                ASSERT_EQ(got.before, before) << "capacity " << capacity << " step " << step;
            }
        }
    }
}

TEST(HeldList, NeighboursMatchAStdSet) {
    expectNeighboursMatchAStdSet([](const dc::HeldList& list, int32_t px, int32_t py) {
        return dc::listNeighbours(list, px, py);
    });
}

// The AVX2 form of the same pass, where the processor has AVX2.
TEST(HeldList, WideNeighboursMatchAStdSet) {
#if DC_WIDE_LISTS
    if (!dc::wideListsAvailable()) GTEST_SKIP() << "this processor lacks AVX2";
    expectNeighboursMatchAStdSet([](const dc::HeldList& list, int32_t px, int32_t py) {
        return dc::listNeighboursWide(list, px, py);
    });
#else
    GTEST_SKIP() << "built without the AVX2 passes";
#endif
}

TEST(ActiveDiscSet, EmptyUniverse) {
    dc::ActiveDiscSet set = dc::makeActiveDiscSet({});
    EXPECT_EQ(dc::lowerBound(set, {0, 0}), dc::endPos(set));
    EXPECT_EQ(dc::stepBack(set, dc::endPos(set)), dc::kSetNone);
}

}  // namespace
