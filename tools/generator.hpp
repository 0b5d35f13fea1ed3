// disc-count-gen's library: seeded, deterministic inputs of chosen shapes for the tests, the
// benchmarks and the fuzz corpus, and an exact check that discs keep the clearance the
// generator promises.
//
// Every generated input is valid: exactly the requested counts, coordinates in [-1e9, 1e9],
// radii in [1, 1e9], and every pair of discs at centre distance >= r1 + r2 + 1. That clearance
// keeps every point within one disc's rounding margin outside every other disc, so a
// brute-force count over all discs agrees with the program's sweep. The output of generate()
// depends only on its arguments: the random numbers come from a fixed integer generator, never
// from std:: distributions, and no decision depends on floating point.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records.hpp"

namespace dc::gen {

// What an input looks like.
enum class Shape {
    Grid,    // jittered grid of discs of varied radii; points inside, on and between them
    Column,  // discs stacked on one vertical line: all active at once mid-sweep
    Row,     // discs along one horizontal line, many at exactly the minimum clearance
    Edge,    // points at squared distance r*r + k, k in [-3, 130], radii up to 1e9
    Giants,  // a few discs of radius near 1e9 among many tiny ones
    Random,  // random radii across scales, rejection-sampled, uniformly random points
};

inline constexpr int64_t kCoordLimit = 1'000'000'000;   // |coordinate| <= this
inline constexpr int64_t kRadiusLimit = 1'000'000'000;  // radii in [1, this]
inline constexpr int64_t kMaxPoints = 20'000'000;       // what generate() accepts
inline constexpr int64_t kMaxDiscs = 10'000'000;

// Every shape, in declaration order.
std::span<const Shape> allShapes();
std::string_view shapeName(Shape shape);
std::optional<Shape> parseShape(std::string_view name);

// An input of the given shape with exactly `points` points and `discs` discs. Throws
// std::invalid_argument when a count is negative or above kMaxPoints / kMaxDiscs (and
// std::runtime_error if rejection sampling ever found no room, far beyond those counts).
dc::Input generate(Shape shape, uint64_t seed, int64_t points, int64_t discs);

// The input in the file format: "N M\n", then one "x y\n" per point and one "cx cy r\n" per
// disc.
std::string formatInput(const dc::Input& input);

// True when the two discs' centres are at distance >= a.r + b.r + 1. Exact for any 32-bit
// values with non-negative radii.
bool pairSeparated(const dc::Disc& a, const dc::Disc& b);

// True when every pair of discs is pairSeparated and no radius is negative. A sweep by x that
// keeps the discs it crosses ordered by centre and compares only neighbours: O(M log M).
bool discsWellSeparated(const std::vector<dc::Disc>& discs);

// The exact integer square root floor(sqrt(n)).
uint64_t isqrt(uint64_t n);

}  // namespace dc::gen
