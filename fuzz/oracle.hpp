// Exact reference helpers shared by the fuzz targets and their replay test: an integer square
// root, the clearance test that makes brute force an exact oracle, the brute-force count itself
// and a printable rendering of inputs for failure reports. Header-only, standard library only,
// no allocation beyond the returned containers.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "containment.hpp"
#include "records.hpp"

namespace dcfuzz {

// 128-bit arithmetic is a GNU extension; __extension__ keeps -Wpedantic quiet about it.
__extension__ typedef unsigned __int128 U128;

// floor(sqrt(v)) for any v < 2^128, found by bisection so that it needs no floating point.
inline uint64_t isqrt(U128 v) {
    U128 lo = 0;
    U128 hi = U128{1} << 64;  // hi*hi > v always holds
    while (hi - lo > 1) {
        const U128 mid = lo + (hi - lo) / 2;
        if (mid * mid <= v) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return static_cast<uint64_t>(lo);
}

// Two discs keep the clearance the oracle needs when their centres are at least r1 + r2 + 1
// apart. Then the circles are disjoint and a point within one disc's rounding margin (less than
// one unit past its circle) lies in no other disc. Exact: every term fits in 128 bits.
inline bool clearOf(const dc::Disc& a, const dc::Disc& b) {
    const int64_t dx = int64_t{a.cx} - b.cx;
    const int64_t dy = int64_t{a.cy} - b.cy;
    const U128 ux = static_cast<U128>(dx < 0 ? -dx : dx);
    const U128 uy = static_cast<U128>(dy < 0 ? -dy : dy);
    const U128 reach = U128{static_cast<uint64_t>(a.r)} + static_cast<uint64_t>(b.r) + 1;
    return ux * ux + uy * uy >= reach * reach;
}

// Two closed discs share a point: centres at most r1 + r2 apart. Exact in 128 bits.
inline bool shareAPoint(const dc::Disc& a, const dc::Disc& b) {
    const int64_t dx = int64_t{a.cx} - b.cx;
    const int64_t dy = int64_t{a.cy} - b.cy;
    const U128 ux = static_cast<U128>(dx < 0 ? -dx : dx);
    const U128 uy = static_cast<U128>(dy < 0 ? -dy : dy);
    const U128 reach = U128{static_cast<uint64_t>(a.r)} + static_cast<uint64_t>(b.r);
    return ux * ux + uy * uy <= reach * reach;
}

// True when every pair of discs keeps the clearance. Discs are taken in order of their left
// edge cx - r; a pair whose x ranges are apart (the later left edge past the earlier right
// edge) is more than r1 + r2 apart in x alone, so only pairs with overlapping x ranges are
// tested: O(M log M + pairs tested), O(M^2) at worst.
inline bool allClear(std::span<const dc::Disc> discs) {
    std::vector<dc::Disc> byLeft(discs.begin(), discs.end());
    const auto left = [](const dc::Disc& d) { return int64_t{d.cx} - d.r; };
    std::sort(byLeft.begin(), byLeft.end(),
              [&](const dc::Disc& a, const dc::Disc& b) { return left(a) < left(b); });
    for (size_t i = 0; i < byLeft.size(); ++i) {
        const int64_t right = int64_t{byLeft[i].cx} + byLeft[i].r;
        for (size_t j = i + 1; j < byLeft.size() && left(byLeft[j]) <= right; ++j)
            if (!clearOf(byLeft[i], byLeft[j])) return false;
    }
    return true;
}

// For each disc, how many points it holds under the program's containment rule. O(N*M).
inline std::vector<int64_t> bruteForceCounts(std::span<const dc::Point> points,
                                             std::span<const dc::Disc> discs) {
    std::vector<int64_t> counts(discs.size(), 0);
    for (size_t j = 0; j < discs.size(); ++j) {
        const dc::Disc& d = discs[j];
        for (const dc::Point& p : points)
            if (dc::holds(d.cx, d.cy, d.r, p.x, p.y)) ++counts[j];
    }
    return counts;
}

// The input as file.in text, one record a line: what a failure report prints so that the case
// can be rerun through the program itself.
inline std::string inputText(std::span<const dc::Point> points, std::span<const dc::Disc> discs) {
    std::string s = std::to_string(points.size()) + " " + std::to_string(discs.size()) + "\n";
    for (const dc::Point& p : points)
        s += std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
    for (const dc::Disc& d : discs)
        s += std::to_string(d.cx) + " " + std::to_string(d.cy) + " " + std::to_string(d.r) + "\n";
    return s;
}

// Raw bytes as a C-style escaped string, so that a failing reader input survives a log.
inline std::string escapeBytes(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b == '\n') {
            out += "\\n";
        } else if (b >= 0x20 && b < 0x7f && b != '\\' && b != '"') {
            out.push_back(ch);
        } else {
            out += "\\x";
            out.push_back(kHex[b >> 4]);
            out.push_back(kHex[b & 15]);
        }
    }
    return out;
}

}  // namespace dcfuzz
