// ActiveDiscSet and its bitmap against std::set models: random operation sequences on small
// universes (with repeated centres), checked after every step.
#include "active_set.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <set>
#include <tuple>
#include <vector>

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

// The bucketed index against a plain binary search, on centre layouts that make its buckets
// empty, crowded (one cy for all, a column) or uneven, and points on, between and beyond them.
TEST(ActiveDiscSet, FirstCentreNotBeforeMatchesABinarySearch) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    for (uint64_t seed = 0; seed < 90; ++seed) {
        std::mt19937_64 rng(seed);
        const int layout = static_cast<int>(seed % 6);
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

TEST(ActiveDiscSet, EmptyUniverse) {
    dc::ActiveDiscSet set = dc::makeActiveDiscSet({});
    EXPECT_EQ(dc::lowerBound(set, {0, 0}), dc::endPos(set));
    EXPECT_EQ(dc::stepBack(set, dc::endPos(set)), dc::kSetNone);
}

}  // namespace
