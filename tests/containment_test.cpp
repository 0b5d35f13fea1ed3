// The containment rule against two independent models: the hardware's 64-bit-significand
// square root (sqrtl where long double has one, i.e. x86-64) rounded to double, and an exact
// integer emulation of that double rounding that runs everywhere.
#include "containment.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

using dc::holds;
using dc::roundingSlack;
using dc::squaredReach;
__extension__ typedef unsigned __int128 u128;

constexpr bool kHasX87LongDouble = LDBL_MANT_DIG == 64;

// double(r) >= double(sqrtl(s2)), computed by the platform: only meaningful on x86-64.
bool sqrtlRule(int64_t r, uint64_t s2) {
    const long double root = sqrtl(static_cast<long double>(s2));
    return static_cast<double>(r) >= static_cast<double>(root);
}

u128 isqrt128(u128 x) {
    u128 lo = 0, hi = u128{1} << 64;  // sqrt(x) < 2^64 for x < 2^128
    while (lo < hi) {
        const u128 mid = lo + (hi - lo + 1) / 2;
        if (mid * mid <= x)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

// The same rule in exact integer arithmetic: the root of s2 rounded to a 64-bit significand
// (nearest), then to 53 bits (nearest, ties to even), compared with r.
bool emulatedRule(int64_t r, uint64_t s2) {
    if (s2 == 0) return r >= 0;
    const int e = (std::bit_width(s2) - 1) / 2;  // 2^e <= sqrt(s2) < 2^(e+1)
    // y = round(sqrt(s2) * 2^(63-e)) = round(sqrt(s2 * 2^(126-2e))); s2*2^(126-2e) < 2^128.
    const u128 x = u128{s2} << (126 - 2 * e);
    u128 y = isqrt128(x);
    if ((2 * y + 1) * (2 * y + 1) <= 4 * x) ++y;  // never a tie: x is not (y + 1/2)^2
    // Round y (up to 2^64, units of 2^(e-63)) to 53 significant bits: drop 11 bits.
    u128 z = y >> 11;
    const u128 rest = y & 2047;
    if (rest > 1024 || (rest == 1024 && (z & 1))) ++z;
    // The rounded root is z * 2^(e-52); compare r * 2^(52-e) >= z.
    return (u128(r) << (52 - e)) >= z;
}

// The largest s2 that the rule admits for r, found by stepping from r*r.
int64_t firstRejectedOffset(int64_t r, bool (*rule)(int64_t, uint64_t)) {
    const auto r2 = static_cast<uint64_t>(r) * static_cast<uint64_t>(r);
    int64_t k = 0;
    while (rule(r, r2 + static_cast<uint64_t>(k)))
        ++k;
    return k;
}

// Radii of every binade from 1 to 2^31-1: its bottom, top and a few seeded random ones.
std::vector<int64_t> radiiOfEveryBinade() {
    std::mt19937_64 rng(20261220);
    std::vector<int64_t> radii;
    for (int e = 0; e <= 30; ++e) {
        const int64_t lo = int64_t{1} << e, hi = (int64_t{2} << e) - 1;
        radii.push_back(lo);
        radii.push_back(hi);
        for (int i = 0; i < 4 && hi > lo; ++i)
            radii.push_back(lo + static_cast<int64_t>(rng() % static_cast<uint64_t>(hi - lo)));
    }
    return radii;
}

TEST(Containment, KnownFigures) {
    struct Case {
        int32_t r;
        int64_t k;  // s2 = r*r + k
        bool counted;
    };
    const Case cases[] = {
        {5, 0, true},
        {5, 1, false},
        {67'108'863, 0, true},
        {67'108'863, 1, false},  // below 2^26 the rule is exact
        {67'108'864, 1, true},   // from 2^26 on, points just outside count
        {67'108'864, 2, false},
        {134'154'659, 2, true},  // a correctly rounded root would exceed r here
        {134'154'659, 3, false},
        {1'000'000'000, 119, true},
        {1'000'000'000, 120, false},
        {1'000'000'000, -1, true},
        {std::numeric_limits<int32_t>::max(), 0, true},
    };
    for (const Case& c : cases) {
        const auto s2 = static_cast<uint64_t>(int64_t{c.r} * c.r + c.k);
        EXPECT_EQ(s2 <= squaredReach(c.r), c.counted) << "r=" << c.r << " k=" << c.k;
        EXPECT_EQ(emulatedRule(c.r, s2), c.counted) << "r=" << c.r << " k=" << c.k;
        if (kHasX87LongDouble) {
            EXPECT_EQ(sqrtlRule(c.r, s2), c.counted) << "r=" << c.r;
        }
    }
}

// The threshold is the first k that each model rejects, for radii across every binade, and
// every k from a little below 0 to past that first rejected value agrees.
TEST(Containment, ThresholdMatchesModelsInEveryBinade) {
    for (const int64_t r : radiiOfEveryBinade()) {
        const auto r32 = static_cast<int32_t>(r);
        const auto slack = static_cast<int64_t>(roundingSlack(r32));
        ASSERT_EQ(firstRejectedOffset(r, emulatedRule), slack + 1) << "r=" << r;
        if (kHasX87LongDouble) {
            ASSERT_EQ(firstRejectedOffset(r, sqrtlRule), slack + 1) << "r=" << r;
        }
        const auto r2 = static_cast<uint64_t>(r) * static_cast<uint64_t>(r);
        for (int64_t k = std::max<int64_t>(-3, -static_cast<int64_t>(r2)); k <= slack + 3; ++k) {
            const uint64_t s2 = r2 + static_cast<uint64_t>(k);
            const bool mine = s2 <= squaredReach(r32);
            ASSERT_EQ(mine, emulatedRule(r, s2)) << "r=" << r << " k=" << k;
            if (kHasX87LongDouble) {
                ASSERT_EQ(mine, sqrtlRule(r, s2)) << "r=" << r << " k=" << k;
            }
        }
    }
}

// holds() on real points: the box test, signs, and coordinates at the ends of int32.
TEST(Containment, HoldsOnPoints) {
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    struct Case {
        int32_t cx, cy, r, px, py;
        bool inside;
    };
    const Case cases[] = {
        {0, 0, 5, 3, 4, true},                            // on the circle
        {0, 0, 5, -3, -4, true},                          // on it, other quadrant
        {0, 0, 5, 4, 4, false},                           // inside the box, outside the circle
        {0, 0, 5, 6, 0, false},                           // outside the box
        {7, -7, 0, 7, -7, true},                          // radius 0 holds its centre
        {7, -7, 0, 8, -7, false},                         // and nothing else
        {0, 0, 67'108'864, 67'108'864, 1, true},          // s2 = r*r + 1, counted
        {0, 0, 67'108'863, 67'108'863, 1, false},         // s2 = r*r + 1, not counted
        {0, 0, 1'000'000'000, 1'000'000'000, 10, true},   // k = 100 <= 119
        {0, 0, 1'000'000'000, 1'000'000'000, 11, false},  // k = 121 > 119
        {kMax, kMax, kMax, 0, 0, false},                  // dx*dx+dy*dy would pass 2^63
        {kMax, kMax, kMax, 0, kMax, true},                // leftmost point
        {kMax, 0, kMax, kMin, 0, false},                  // dx = 2^32 - 1
        {kMin, kMin, kMax, kMax, kMax, false},            // both differences 2^32 - 1
        {kMin, 0, kMax, -1, 0, true},                     // rightmost point of the disc
        {kMin, 0, kMax, 0, 0, false},                     // one past it
    };
    for (const Case& c : cases)
        EXPECT_EQ(holds(c.cx, c.cy, c.r, c.px, c.py), c.inside)
            << "disc (" << c.cx << ", " << c.cy << ", " << c.r << ") point (" << c.px << ", "
            << c.py << ")";
}

// Random points near random circles of every scale: holds() against the models, with the
// coordinates shifted anywhere in int32 so that the differences are what matters.
TEST(Containment, RandomPointsNearCircles) {
    std::mt19937_64 rng(7);
    for (int i = 0; i < 200'000; ++i) {
        const int e = static_cast<int>(rng() % 31);
        const auto r = static_cast<int32_t>((int64_t{1} << e) + rng() % (uint64_t{1} << e));
        const auto dx = static_cast<int64_t>(rng() % (uint64_t(r) + 1)) * (rng() & 1 ? 1 : -1);
        const auto rest = static_cast<uint64_t>(int64_t{r} * r - dx * dx);
        int64_t dy = static_cast<int64_t>(std::sqrt(static_cast<double>(rest)));
        dy += static_cast<int64_t>(rng() % 5) - 2;
        if (dy < 0 || dy > r) continue;
        const int64_t cx = static_cast<int32_t>(rng()) / 2, cy = static_cast<int32_t>(rng()) / 2;
        const int64_t px = cx + dx, py = cy - dy;
        if (px != static_cast<int32_t>(px) || py != static_cast<int32_t>(py)) continue;
        const auto s2 = static_cast<uint64_t>(dx * dx + dy * dy);
        const bool mine = holds(static_cast<int32_t>(cx), static_cast<int32_t>(cy), r,
                                static_cast<int32_t>(px), static_cast<int32_t>(py));
        ASSERT_EQ(mine, emulatedRule(r, s2)) << "r=" << r << " dx=" << dx << " dy=" << dy;
        if (kHasX87LongDouble) {
            ASSERT_EQ(mine, sqrtlRule(r, s2)) << "r=" << r << " dx=" << dx;
        }
    }
}

}  // namespace
