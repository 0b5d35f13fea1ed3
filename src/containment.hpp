// The containment test: does disc (cx, cy, r) hold point (px, py)?
//
// The program's rule is: take s2 = dx*dx + dy*dy, its square root at a 64-bit significand
// (rounded to nearest), round that to double, and count the point when double(r) is at least
// the result. For r >= 2^26 this admits points a little outside the circle. The rule is
// decided here in integer arithmetic alone, so it is the same on every platform whatever its
// long double is. O(1), no allocation, defined for every 32-bit input.
#pragma once

#include <bit>
#include <cassert>
#include <cstdint>
#include <limits>

namespace dc {

inline constexpr int64_t kMaxRadius = std::numeric_limits<int32_t>::max();

// How far past r*r the squared distance may go and the point still count.
//
// Let r >= 1 lie in the binade [2^e, 2^(e+1)), e <= 30, and z = sqrt(s2).
//  * double(r) >= round53(y) iff y <= r + 2^(e-53): that is the midpoint above r at 53 bits,
//    and a tie there goes to r, whose 53-bit significand ends in zeros (r has e+1 <= 31 bits).
//  * y = round64(z) <= r + 2^(e-53) iff z < r + 2^(e-53) + 2^(e-64) =: r + d, half a 64-bit
//    ulp past that midpoint. z never sits exactly on a 64-bit rounding boundary: such a value
//    has 65 significant bits and is not an integer, while z is an integer or irrational.
//  * So the point counts iff k := s2 - r*r < 2*r*d + d*d. Here 2*r*d = 2049*r*2^(e-63) and
//    0 < d*d < 2^(e-63), the grain of 2*r*d, so the largest integer k that passes is
//    floor(2049*r / 2^(63-e)).
// 2049*r < 2^12 * 2^31 fits easily in 64 bits. r = 0 holds its centre only.
constexpr uint64_t roundingSlack(int32_t r) {
    assert(r >= 0 && "roundingSlack: radius must be non-negative");
    // 63 - e is the count of leading zeros; r = 0 shifts its zero product by 63. No branch:
    // the sweep asks this for every disc it tests.
    const auto ur = static_cast<uint64_t>(r);
    return (2049 * ur) >> std::countl_zero(ur | 1);
}

// The largest squared distance that disc radius r admits: r*r + roundingSlack(r).
// At most (2^31-1)^2 + 2^11 < 2^62.
constexpr uint64_t squaredReach(int32_t r) {
    const auto ur = static_cast<uint64_t>(r);
    return ur * ur + roundingSlack(r);
}

static_assert(squaredReach(std::numeric_limits<int32_t>::max()) < (uint64_t{1} << 62));

// True when the disc (cx, cy) with squared reach `reach` (see squaredReach) holds (px, py).
// A coordinate difference larger than r rules the point out before squaring: then s2 >=
// (r+1)^2 = r*r + 2r + 1, well past the slack. Otherwise |dx|, |dy| <= r < 2^31, so
// dx*dx + dy*dy < 2^63 and nothing can overflow.
constexpr bool holds(int32_t cx, int32_t cy, int32_t r, uint64_t reach, int32_t px, int32_t py) {
    const int64_t dx = int64_t{cx} - px;
    const int64_t dy = int64_t{cy} - py;
    if (dx > r || -dx > r || dy > r || -dy > r) return false;
    const auto s2 = static_cast<uint64_t>(dx * dx) + static_cast<uint64_t>(dy * dy);
    return s2 <= reach;
}

constexpr bool holds(int32_t cx, int32_t cy, int32_t r, int32_t px, int32_t py) {
    return holds(cx, cy, r, squaredReach(r), px, py);
}

static_assert(roundingSlack(67'108'863) == 0);
static_assert(roundingSlack(67'108'864) == 1);
static_assert(roundingSlack(134'154'659) == 2);
static_assert(roundingSlack(1'000'000'000) == 119);

}  // namespace dc
