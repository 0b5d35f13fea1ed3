// The overlap check: do any two of the input's discs share a point? The counts mean "points in
// each disc" only when none do; the library offers the check as disc_count::findOverlap.
//
// findOverlap is exact for every 32-bit centre and every radius >= 0 (radius 0 is a lone
// point) and names one pair that meets, or none. It first tries a linear filter on a uniform
// grid that settles the usual inputs in a few passes; where that filter gives up (discs
// crowded into few cells, too many large discs) it falls back to a sweep that is
// O(M log M) on every input. It does not say how many pairs meet, and which pair it names
// when several do is fixed by the input but otherwise unspecified.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>

#include "cpu.hpp"
#include "records.hpp"

namespace dc {

// Two discs by their 0-based index in the list checked; first < second.
struct DiscPair {
    int32_t first = 0;
    int32_t second = 0;
    friend bool operator==(const DiscPair&, const DiscPair&) = default;
};

// The pair of two distinct ids, the lesser first.
inline DiscPair orderedPair(int32_t a, int32_t b) {
    return a < b ? DiscPair{a, b} : DiscPair{b, a};
}

// Whether closed discs a and b share a point: (a.cx - b.cx)^2 + (a.cy - b.cy)^2 <=
// (a.r + b.r)^2, decided exactly in 64-bit unsigned arithmetic. Constraint: radii >= 0.
//
// Why nothing overflows: with d = a.r + b.r <= 2^32 - 2 and |dx|, |dy| <= 2^32 - 1, the test
// first returns false when |dx| > d or |dy| > d. Otherwise |dx|, |dy| <= d < 2^32, so dx^2,
// dy^2 and d^2 are below 2^64, and dy^2 <= d^2; the sum dx^2 + dy^2 could still pass 2^64,
// so the test compares dx^2 <= d^2 - dy^2 instead, where the difference does not wrap.
inline bool discsMeet(const Disc& a, const Disc& b) {
    const auto gap = [](int32_t u, int32_t v) {
        return u >= v ? uint64_t(int64_t{u} - v) : uint64_t(int64_t{v} - u);
    };
    const uint64_t dx = gap(a.cx, b.cx);
    const uint64_t dy = gap(a.cy, b.cy);
    const uint64_t d = uint64_t(uint32_t(a.r)) + uint64_t(uint32_t(b.r));
    if (dx > d || dy > d) return false;
    return dx * dx <= d * d - dy * dy;
}

// discsMeet without branches, for loops whose tests follow no pattern, on any records with
// int32 fields cx, cy and r (r >= 0): where |dx| or |dy| exceeds d the products may wrap,
// unsigned and defined, and the result is false whatever they hold; otherwise it is
// discsMeet's own test.
template <typename A, typename B>
inline bool discsMeetFlat(const A& a, const B& b) {
    const uint64_t dx = static_cast<uint64_t>(std::abs(int64_t{a.cx} - b.cx));
    const uint64_t dy = static_cast<uint64_t>(std::abs(int64_t{a.cy} - b.cy));
    const uint64_t d = uint64_t(uint32_t(a.r)) + uint32_t(b.r);
    return (dx <= d) & (dy <= d) & (dx * dx <= d * d - dy * dy);
}

// The float test of the checks' filters: whether two discs whose centres lie dx and dy apart
// (differences wrapped to 32 bits) and whose radii are r and r2 (as floats) may meet, where
// the test cannot tell them apart; the exact test then settles the pairs it lets through.
// Why it never leaves out a pair that meets: the wrapped differences are never larger in
// magnitude than the exact ones (where |dx| >= 2^31 the wrapped one is 2^32 - |dx| <= 2^31),
// and each conversion, the sum of the radii and each product round to nearest, within a
// factor 1 +- u of the exact value (u = 2^-24); so the computed dx^2 + dy^2 (with or without
// a fused multiply-add, which rounds once for two steps) is at most (1 + u)^4 times the
// exact one and the computed (r + r2)^2 times kFloatMargin at least (1 - u)^6 kFloatMargin
// times the exact (r + r2)^2, and where the discs meet the first is at most the second, as
// (1 + u)^4 / (1 - u)^6 < 1 + 2^-20. Nothing overflows (every value is below 2^65) and
// nothing is subnormal (each is 0 or at least 1). Of the pairs that do not meet, only those
// within about a millionth of touching get through, and those whose centres lie 2^31 or more
// apart along an axis.
inline constexpr float kFloatMargin = 1.0f + 0x1p-20f;

// The wrapped difference u - v.
inline int32_t wrappedGap(int32_t u, int32_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(u) - static_cast<uint32_t>(v));
}

// The float test on records with int32 fields cx, cy and r (r >= 0), in a form that loops
// turn into vector code.
template <typename A, typename B>
inline bool discsMayMeet(const A& a, const B& b) {
    const auto fx = static_cast<float>(wrappedGap(a.cx, b.cx));
    const auto fy = static_cast<float>(wrappedGap(a.cy, b.cy));
    const float d = static_cast<float>(a.r) + static_cast<float>(b.r);
    return fx * fx + fy * fy <= d * d * kFloatMargin;
}

// One pair of discs that share a point, or nullopt when the discs are pairwise disjoint.
// Constraint: every radius >= 0, discs.size() < 2^31. Complexity: O(M log M) time, O(M)
// memory, whatever the input; no global state.
std::optional<DiscPair> findOverlap(std::span<const Disc> discs);

// findOverlap for one band of the count (bands.hpp): discs ordered by cy (in any order among
// one cy), each with its id; names the pair that meets by id (first < second). The same
// guarantees as findOverlap.
std::optional<DiscPair> findOverlapInBand(std::span<const ActiveDisc> discs);

// For tests and benchmarks: the two methods behind findOverlap, each on its own.
namespace detail {
enum class GridVerdict { Disjoint, Met, GaveUp };
// The filter's first pass comes in vector forms (cpu.hpp); findOverlap takes Best. Its
// AVX-512 form needs AVX-512 F, VL and BW.
using VectorPath = VectorForm;
bool vectorPathAvailable(VectorPath path);
// The grid filter: Met with `met` filled, Disjoint, or GaveUp when the input is not one it
// settles in linear time. O(M) time and memory. The result does not depend on `path`.
GridVerdict gridCheck(std::span<const Disc> discs, DiscPair& met,
                      VectorPath path = VectorPath::Best);
// The sweep alone.
std::optional<DiscPair> sweepCheck(std::span<const Disc> discs);
// findOverlapInBand with its vector code in the widest form this processor has, at most
// `path` (findOverlapInBand takes Best). The result does not depend on `path`.
std::optional<DiscPair> bandCheck(std::span<const ActiveDisc> discs, VectorPath path);
}  // namespace detail

}  // namespace dc
