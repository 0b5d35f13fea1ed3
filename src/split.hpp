// The split by size: a band whose discs differ much in size (small discs packed in the gaps of
// large ones, which crowds the cell count's cells) counted as two parts, the large discs and
// the rest, each over all the band's points by whatever way suits that part.
//
// Why the counts are the band's: where the discs are pairwise disjoint, a point lies in at most
// one disc, of one of the two parts, and each part's count credits it to that disc and no
// other (the parts' discs are disjoint too). So each disc's count is its count in its own part.
// Where the discs are not known to be disjoint, the split first decides it: a pair that meets
// lies within one part, which its count checks, or has one disc in each, which crossMeeting
// (split.cpp) tests exactly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "active_set.hpp"
#include "overlap.hpp"
#include "records.hpp"

namespace dc {

// The radius from which a disc counts as large: a quarter of the largest, or 0 where no disc
// is smaller than that (discs of about one size, which the split would not part).
int32_t largeFrom(std::span<const ActiveDisc> discs);

// How many tests of a small disc against a large one the split's check may make, a disc.
inline constexpr size_t kCrossTestsPerDisc = 4;

// Counts one part: its discs (in the band's order) and its rows (long runs of one cy, as
// positions in the part), over all the band's points, into the caller's counters by id;
// `large` says which part. Returns a pair of the part's discs that meet where it was asked to
// check them (see countBySize), else nullopt.
using CountPart = std::function<std::optional<DiscPair>(std::vector<ActiveDisc>&& discs,
                                                        std::span<const DiscRow> rows, bool large)>;

// What countBySize did. Counted: each part counted into `hits`. Met: two discs meet (`met`,
// by id, first < second), and `hits` holds nothing for the band's discs. GaveUp: nothing
// counted, as the small discs that the large ones reach are too many to test one by one.
enum class SizeCount { Counted, Met, GaveUp };

// Splits `discs` (in sortByRow's order, `rows` its long rows) into the discs of radius at least
// `large` and the rest and counts each part by countPart. With `verify` (the discs not known
// to be pairwise disjoint), a small disc is first tested against the large ones that it may
// reach, within kCrossTestsPerDisc tests a disc, and countPart is to check its part. `hits`
// holds the counters that countPart writes (empty until the first count).
SizeCount countBySize(std::span<const ActiveDisc> discs, std::span<const DiscRow> rows,
                      int32_t large, bool verify, const CountPart& countPart, HitCounts& hits,
                      DiscPair& met);

}  // namespace dc
