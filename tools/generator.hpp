// disc-count-gen's library: seeded, deterministic inputs of chosen shapes for the tests, the
// benchmarks and the fuzz corpus, and an exact check that discs keep the clearance the
// generator promises.
//
// Every generated input is valid: exactly the requested counts, coordinates in [-1e9, 1e9],
// radii in [1, 1e9], and every pair of discs at centre distance >= r1 + r2 + 1 (but for one
// shape, see Separation). That clearance keeps every point within one disc's rounding margin
// outside every other disc, so a brute-force count over all discs agrees with the program's
// sweep. The output of generate()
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

// What an input looks like. The first six are the benchmark's original shapes; the rest each
// aim at one of the count's thresholds (list capacities, slab capacity, rows of equal cy,
// rank-index buckets, bands that need a free horizontal line, the cell count's capacity,
// budget of cells and window). Every one is summarised in shapeSummary and in
// `disc-count-gen --help`.
enum class Shape {
    Grid,         // jittered grid of discs of varied radii; points inside, on and between them
    Column,       // discs stacked on one vertical line: all active at once mid-sweep
    Row,          // discs along one horizontal line, many at exactly the minimum clearance
    Edge,         // points at squared distance r*r + k, k in [-3, 130], radii up to 1e9
    Giants,       // a few discs of radius near 1e9 among many tiny ones
    Random,       // random radii across scales, rejection-sampled, uniformly random points
    Crowd,        // K (the parameter) discs cross every vertical line of the points' range
    Stagger,      // staggered columns of 250-400 discs: no horizontal line free
    StaggerTail,  // columns of 96-128 discs, one of 300 at the right end
    OneLine,      // every point on one vertical line through a crowd of 250
    Alternate,    // columns of 320 and 64 discs by turns
    SubBucket,    // ~270 discs across a 99,600-disc row whose keys share one sub-bucket
    Hex,          // radius-1 discs on a hexagonal lattice, a point on every site
    Brick,        // radius-1 discs in rows 2 apart, ~270 across every vertical line
    Dense,        // radius-1 discs sqrt(5) apart (only disjoint), ~390 across every line
    Rows,         // rows of exactly K (the parameter) equal-cy discs, staggered
    Staircase,    // columns of K discs, each opening where the last closes, raised by half
    Arcs,         // near-vertical arcs of small discs around one disc of radius 9e8
    Spine,        // random discs and a diagonal chain that crosses every horizontal line
    OneSpot,      // every point at one spot, inside a crowd of 300
    DupPoints,    // a crowd of 200; points are copies of 2,000 spots
    Extreme,      // discs of radius ~5e8 and points at the field's edges and corners
    CellFill,     // the fullest cell of side 2R holds exactly K (the parameter) discs
    CellSpread,   // a crowd and three far discs: about K / 10 cells of side 2R per disc
    CellRun,      // every disc's two runs of two cells of side 2R hold K points each
    SizeMix,      // a hexagonal lattice of radius-100 discs, one in a hundred of radius 10 K
};

// The order of the records in the file: shuffled, in sweep order (points by x then y, discs by
// cx - r), or the reverse of it.
enum class Order { Shuffled, Sorted, Reversed };

// A shape with its parameter (for the shapes that take one, else 0) and the records' order.
// Named "NAME", "NAME-K" for a parameter K, with "-sorted" or "-reversed" appended for an
// order: "crowd-257", "hex-sorted", "rows-32-reversed".
struct ShapeChoice {
    Shape shape = Shape::Grid;
    int64_t parameter = 0;
    Order order = Order::Shuffled;
};

inline constexpr int64_t kCoordLimit = 1'000'000'000;   // |coordinate| <= this
inline constexpr int64_t kRadiusLimit = 1'000'000'000;  // radii in [1, this]
inline constexpr int64_t kMaxPoints = 20'000'000;       // what generate() accepts
inline constexpr int64_t kMaxDiscs = 10'000'000;

// Every shape, in declaration order, and the benchmark's six original ones (the first six).
std::span<const Shape> allShapes();
std::span<const Shape> benchmarkShapes();
std::string_view shapeName(Shape shape);
std::string_view shapeSummary(Shape shape);  // one line
// The parameter a shape takes when its name gives none; 0 for a shape that takes none.
int64_t defaultParameter(Shape shape);
std::optional<Shape> parseShape(std::string_view name);  // a bare name: "grid", "crowd"
// A full name as ShapeChoice describes; a parameter must be in [1, kMaxDiscs].
std::optional<ShapeChoice> parseShapeName(std::string_view name);
std::string choiceName(const ShapeChoice& choice);

// An input of the given shape with exactly `points` points and `discs` discs. Throws
// std::invalid_argument when a count is negative or above kMaxPoints / kMaxDiscs (and
// std::runtime_error if rejection sampling ever found no room, far beyond those counts).
dc::Input generate(Shape shape, uint64_t seed, int64_t points, int64_t discs);
dc::Input generate(const ShapeChoice& choice, uint64_t seed, int64_t points, int64_t discs);

// The input in the file format: "N M\n", then one "x y\n" per point and one "cx cy r\n" per
// disc.
std::string formatInput(const dc::Input& input);

// How far apart a shape's discs are. Clear: centre distance >= r1 + r2 + 1, which keeps every
// point within one disc's rounding margin (radii from 2^26 on) outside every other disc.
// Disjoint: only centre distance > r1 + r2, what the input format itself asks; the one shape
// with this (dense) has radius-1 discs only, where the containment test is exact.
enum class Separation { Clear, Disjoint };
Separation separationOf(Shape shape);

// True when the two discs are that far apart. Exact for any 32-bit values with non-negative
// radii.
bool pairSeparated(const dc::Disc& a, const dc::Disc& b, Separation s = Separation::Clear);

// True when every pair of discs is pairSeparated and no radius is negative. A sweep by x that
// keeps the discs it crosses ordered by centre and compares only neighbours: O(M log M).
bool discsWellSeparated(const std::vector<dc::Disc>& discs, Separation s = Separation::Clear);

// True when some horizontal line between the discs meets none of them (a line along which the
// plane could be cut in two with discs on both sides). Exact: O(M log M).
bool hasFreeHorizontalLine(std::span<const dc::Disc> discs);

// The least and the most discs that cross one vertical line x = c, over the integers c in
// [x0, x1] (a disc crosses it when cx - r <= c <= cx + r). Exact: O(M log M).
struct Crossings {
    int64_t least = 0;
    int64_t most = 0;
};
Crossings crossingsOver(std::span<const dc::Disc> discs, int64_t x0, int64_t x1);

// The exact integer square root floor(sqrt(n)).
uint64_t isqrt(uint64_t n);

}  // namespace dc::gen
