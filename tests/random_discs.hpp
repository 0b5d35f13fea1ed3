// Random small sets of discs for checking an overlap test against an all-pairs search, for any
// disc type with int32 fields cx, cy and r: one of six kinds by round, and in every third round
// made valid by dropping each disc that shares a point with an earlier one (by `shares`).
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace dctest {

// Up to 39 discs of the kind round % 6 selects: a small box (touching and repeated discs), a
// 5 x 5 lattice (radii 0 to 2 touch across 3-4-5 triangles and axes), nested discs, values at
// the ends of the 32-bit range, any position and radius binade, or a chain whose each disc
// lies at distance r1 + r2 + {-1, 0, 1} from the last. With `negativeRadii`, every fifth
// round turns about a quarter of the discs into discs of negative radius.
template <typename Disc, typename Shares>
std::vector<Disc> randomDiscs(std::mt19937_64& rng, int round, bool negativeRadii, Shares shares) {
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    const auto below = [&](uint64_t n) { return static_cast<int32_t>(rng() % n); };
    std::vector<Disc> discs(static_cast<size_t>(below(40)));
    for (size_t i = 0; i < discs.size(); ++i) {
        Disc& d = discs[i];
        switch (round % 6) {
            case 0:
                d = {below(30), below(30), below(4)};
                break;
            case 1:
                d = {below(8) * 5, below(8) * 5, below(3) + below(2)};
                break;
            case 2:
                d = {below(3), below(3), below(1000)};
                break;
            case 3: {
                const int32_t ends[] = {kMin, kMin + 1, -1, 0, 1, kMax - 1, kMax};
                d = {ends[below(7)], ends[below(7)], below(2) ? below(3) : kMax - below(3)};
                break;
            }
            case 4:
                d = {static_cast<int32_t>(rng()), static_cast<int32_t>(rng()),
                     static_cast<int32_t>(rng() % (uint64_t{1} << (1 + below(31))))};
                break;
            default: {
                const Disc p = i == 0 ? Disc{below(2000) - 1000, 0, 0} : discs[i - 1];
                const int32_t r = below(50);
                const int32_t gap = std::max(p.r, 0) + r + below(3) - 1;
                d = below(2) ? Disc{p.cx + gap, p.cy, r}
                             : Disc{p.cx + 3 * (gap / 5), p.cy + 4 * (gap / 5),
                                    r + (gap % 5 == 0 ? 0 : 1)};
            }
        }
        if (negativeRadii && round % 5 == 1 && below(4) == 0) d.r = below(2) ? -1 - below(5) : kMin;
    }
    if (round % 3 == 0) {
        std::vector<Disc> kept;
        for (const Disc& d : discs)
            if (std::none_of(kept.begin(), kept.end(), [&](const Disc& k) { return shares(d, k); }))
                kept.push_back(d);
        discs = kept;
    }
    return discs;
}

}  // namespace dctest
