// The overlap fuzz check: decodes arbitrary bytes into a list of discs, any of which may share
// points, and compares findOverlap, its grid filter and its sweep, the band check (in each
// vector form) and countAll's check under every strategy with an all-pairs search in 128-bit
// arithmetic. Used by the overlap_fuzz target (which aborts on a complaint) and by the replay
// test (which fails on one).
//
// The decoder aims at what the check can get wrong: discs at exactly r1 + r2 from a kept one
// (touching), one unit further or nearer, along an axis or a 3-4-5 diagonal; nested,
// concentric and repeated discs; radius 0; centres at the ends of int32; lattices of touching
// or barely separate discs; crowds packed into one cell of the filter's grid beside discs
// spread far apart, where the filter gives up and the sweep decides; and long staircases of
// discs, each with a few others within twice its radius below it (the band check's sparse
// bands, and those just too crowded to be).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "oracle.hpp"
#include "overlap.hpp"
#include "records.hpp"
#include "strategy.hpp"
#include "sweep.hpp"
#include "sweep_check.hpp"

namespace dcfuzz {

inline constexpr size_t kOverlapSteps = 48;
inline constexpr size_t kOverlapMaxDiscs = 1500;

// A disc at centre (x, y), kept only when the centre fits int32.
inline void keep(std::vector<dc::Disc>& discs, int64_t x, int64_t y, int64_t r) {
    if (fitsI32(x) && fitsI32(y) && r >= 0 && r <= kI32Max && discs.size() < kOverlapMaxDiscs)
        discs.push_back(
            {static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(r)});
}

inline std::vector<dc::Disc> decodeOverlapDiscs(std::string_view bytes) {
    ByteStream in(bytes);
    std::vector<dc::Disc> discs;
    for (size_t step = 0; step < kOverlapSteps && !in.empty(); ++step) {
        const uint8_t mode = in.byte() % 8;
        const int32_t r = decodeRadius(in);
        if (discs.empty() || mode == 0) {
            keep(discs, in.i32(), in.i32(), r);
            continue;
        }
        const dc::Disc a = discs[in.below(discs.size())];
        const int64_t delta = in.between(-1, 1);  // nearer, touching or one apart
        switch (mode) {
            case 1: {  // along an axis, or on a 3-4-5 diagonal, at r1 + r2 + delta
                const int64_t reach = int64_t{a.r} + r + delta;
                const uint8_t how = in.byte();
                const int64_t sx = how & 1 ? 1 : -1, sy = how & 2 ? 1 : -1;
                if (how & 4)
                    keep(discs, a.cx + sx * reach, a.cy, r);
                else if (reach % 5 == 0)
                    keep(discs, a.cx + sx * 3 * (reach / 5), a.cy + sy * 4 * (reach / 5), r);
                else
                    keep(discs, a.cx, a.cy + sy * reach, r);
                break;
            }
            case 2:  // nested or concentric
                keep(discs, a.cx + in.between(-2, 2), a.cy + in.between(-2, 2), r);
                break;
            case 3:  // a copy
                keep(discs, a.cx, a.cy, a.r);
                break;
            case 4: {  // at the ends of int32
                const int64_t ends[] = {kI32Min, kI32Min + 1, kI32Max - 1, kI32Max};
                keep(discs, ends[in.below(4)], ends[in.below(4)], r);
                break;
            }
            case 5:  // radius 0 on, just inside or just outside a's circle
                keep(discs, a.cx + int64_t{a.r} + delta, a.cy, 0);
                break;
            case 6: {  // a lattice of radius q, spaced 2q + delta + 1 apart
                const int64_t q = r % 8;
                const int64_t step = 2 * q + 1 + delta;
                const int64_t rows = 1 + in.below(12), cols = 1 + in.below(12);
                for (int64_t i = 0; i < rows; ++i)
                    for (int64_t j = 0; j < cols; ++j)
                        keep(discs, a.cx + int64_t{a.r} + q + 1 + j * step, a.cy + i * step, q);
                break;
            }
            default: {  // a crowd of radius-0 or 1 discs 3 apart, far from a; or a staircase
                        // of discs of radius s, 2s + 1 + delta apart in x, k (1 to 8) within
                        // 2s below each
                const uint8_t how = in.byte();
                const int64_t ox = in.i32(), oy = in.i32();
                const int64_t n = 100 + in.below(400);
                if (how & 2) {
                    const int64_t s = r % 64, k = 1 + (how >> 2) % 8;
                    for (int64_t i = 0; i < 3 * n; ++i)
                        keep(discs, ox + i * (2 * s + 1 + delta), oy + i * (2 * s / k), s);
                    break;
                }
                for (int64_t i = 0; i < n; ++i)
                    keep(discs, ox + 3 * (i % 20), oy + 3 * (i / 20), how & 1);
                break;
            }
        }
    }
    return discs;
}

// A complaint naming what differs from brute force, or "".
inline std::string checkOverlapDiscs(const std::vector<dc::Disc>& discs) {
    std::optional<dc::DiscPair> truth;
    for (size_t i = 0; i < discs.size() && !truth; ++i)
        for (size_t j = i + 1; j < discs.size() && !truth; ++j)
            if (shareAPoint(discs[i], discs[j]))
                truth = dc::DiscPair{static_cast<int32_t>(i), static_cast<int32_t>(j)};
    // A wrong answer, or a pair named that is not one.
    const auto bad = [&](const std::optional<dc::DiscPair>& got) {
        if (got.has_value() != truth.has_value()) return true;
        return got && !(got->first >= 0 && got->first < got->second &&
                        static_cast<size_t>(got->second) < discs.size() &&
                        shareAPoint(discs[static_cast<size_t>(got->first)],
                                    discs[static_cast<size_t>(got->second)]));
    };
    const auto complain = [&](const char* who, const std::optional<dc::DiscPair>& got) {
        std::string s = std::string(who) + " says ";
        s += got ? "discs " + std::to_string(got->first) + " and " + std::to_string(got->second) +
                       " meet"
                 : "no discs meet";
        s += truth ? "; brute force: " + std::to_string(truth->first) + " and " +
                         std::to_string(truth->second) + " meet"
                   : "; brute force: none meet";
        return s + "\ndiscs: " + inputText({}, discs) + "\n";
    };
    const std::optional<dc::DiscPair> found = dc::findOverlap(discs);
    if (bad(found)) return complain("findOverlap", found);
    const std::optional<dc::DiscPair> swept = dc::detail::sweepCheck(discs);
    if (bad(swept)) return complain("sweepCheck", swept);
    dc::DiscPair met;
    const dc::detail::GridVerdict v = dc::detail::gridCheck(discs, met);
    if (v != dc::detail::GridVerdict::GaveUp) {
        const std::optional<dc::DiscPair> grid =
            v == dc::detail::GridVerdict::Met ? std::optional<dc::DiscPair>(met) : std::nullopt;
        if (bad(grid)) return complain("gridCheck", grid);
    }
    // The band check, on the discs ordered by cy alone as a band's may be.
    std::vector<dc::ActiveDisc> band(discs.size());
    for (size_t i = 0; i < discs.size(); ++i)
        band[i] = {discs[i].cx, discs[i].cy, discs[i].r, static_cast<int32_t>(i)};
    std::stable_sort(band.begin(), band.end(),
                     [](const dc::ActiveDisc& a, const dc::ActiveDisc& b) { return a.cy < b.cy; });
    if (const auto inBand = dc::findOverlapInBand(band); bad(inBand))
        return complain("findOverlapInBand", inBand);
    for (const dc::detail::VectorPath path :
         {dc::detail::VectorPath::Portable, dc::detail::VectorPath::Avx2}) {
        if (!dc::detail::vectorPathAvailable(path)) continue;
        if (const auto inBand = dc::detail::bandCheck(band, path); bad(inBand))
            return complain(path == dc::detail::VectorPath::Avx2 ? "the band check in AVX2"
                                                                 : "the portable band check",
                            inBand);
    }
    // countAll's check, which goes band by band and leaves the bands that the cell count
    // takes to it: under every strategy this CPU runs, in bands of the usual size with a
    // point at every centre (every band counted), and in bands of two discs with no points.
    std::vector<dc::Point> centres(discs.size());
    for (size_t i = 0; i < discs.size(); ++i)
        centres[i] = {discs[i].cx, discs[i].cy};
    // The slab sweep's filter also in its eight-lane form, which AVX-512 hosts leave out.
    for (const dc::Strategy strategy : dc::allStrategies()) {
        if (!dc::strategyRuns(strategy)) continue;
        for (const dc::VectorForm form : {dc::VectorForm::Best, dc::VectorForm::Avx2}) {
            if (form != dc::VectorForm::Best && strategy != dc::Strategy::Slabs) continue;
            for (const bool withPoints : {true, false}) {
                const size_t perBand = withPoints ? dc::kDiscsPerBand : 2;
                dc::Input input{withPoints ? centres : std::vector<dc::Point>{}, discs};
                std::optional<dc::DiscPair> met;
                dc::CountTuning tuning = dc::tuningFor(strategy, perBand);
                tuning.slabCheck = form;
                dc::countAll(input, tuning, &met);
                if (bad(met))
                    return complain(
                        ("countAll by " + std::string(dc::strategyName(strategy)) +
                         (form == dc::VectorForm::Avx2 ? " (eight lanes)" : "") + ", bands of " +
                         std::to_string(perBand) + (withPoints ? "" : ", no points"))
                            .c_str(),
                        met);
            }
        }
    }
    // The cell count with its grid of listed columns and rows wherever its cells would be
    // widened (the inputs are seldom crowded enough to reach it otherwise).
    {
        dc::CountTuning tuning = dc::tuningFor(dc::Strategy::Cells);
        tuning.cellTuning.widenedCrowding = 0;
        dc::Input input{centres, discs};
        std::optional<dc::DiscPair> met;
        dc::countAll(input, tuning, &met);
        if (bad(met)) return complain("countAll by cells on listed columns and rows", met);
    }
    return "";
}

inline std::string checkOverlapBytes(std::string_view bytes) {
    return checkOverlapDiscs(decodeOverlapDiscs(bytes));
}

}  // namespace dcfuzz
