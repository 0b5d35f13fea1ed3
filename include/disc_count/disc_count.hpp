// disc-count as a library: for each disc of a set of pairwise-disjoint closed discs, how many
// of a set of integer points it holds, counted exactly as the disc-count program counts them,
// whether such discs are in fact pairwise disjoint, and the program's input format read into
// records with the program's own error messages.
//
// Counting N points in M discs takes O((N + M) log M) time at worst and O(N + M) memory.
// Nothing here keeps state between calls, so calls from several threads at once are safe, and
// nothing is written to standard output or standard error. This header is the whole interface:
// it includes no other header of the project.
//
// Example (built and run as a test of the project):
//
//     #include <disc_count/disc_count.hpp>
//
//     #include <cstdint>
//     #include <vector>
//
//     int main() {
//         const disc_count::Point points[] = {{3, 4}, {9, 9}};
//         const disc_count::Disc discs[] = {{0, 0, 5}, {20, 20, 1}};
//         // (3, 4) lies on the first circle; (9, 9) is in neither disc.
//         const std::vector<int32_t> counts = disc_count::count(points, discs);
//         if (counts != std::vector<int32_t>{1, 0}) return 1;
//
//         const disc_count::ReadResult read = disc_count::parse("1 1\n3 4\n0 0 -5\n");
//         if (read.ok()) return 1;
//         // read.error->diagnostic() is the program's line for it:
//         // "disc-count: file.in:3: disc 1 of 1 has a negative radius (-5)"
//         return read.error->exitStatus() == 1 ? 0 : 1;
//     }
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace disc_count {

// The library's version, the same as the program's.
inline constexpr int kVersionMajor = 1;
inline constexpr int kVersionMinor = 0;
inline constexpr int kVersionPatch = 0;

// A point with integer coordinates.
struct Point {
    int32_t x, y;
    friend bool operator==(const Point&, const Point&) = default;
};

// A closed disc: centre (cx, cy) and radius r. A radius of 0 is a disc holding only its centre;
// a negative radius is a disc holding nothing.
struct Disc {
    int32_t cx, cy, r;
    friend bool operator==(const Disc&, const Disc&) = default;
};

// Whether `disc` holds `point` under the program's rounding rule: with s2 the squared distance
// from the centre, the square root of s2 taken with a 64-bit significand and rounded to double
// is at most r. Below r = 2^26 that is the exact test s2 <= r^2; from 2^26 on, points a hair
// outside the circle count too (for r = 10^9, up to s2 = r^2 + 119). Decided in integer
// arithmetic, so it is the same on every platform. False for every point when r < 0. Defined
// for every 32-bit value; O(1).
bool holds(const Disc& disc, const Point& point) noexcept;

// For each disc, in the order given, the number of points that it holds: the disc-count
// program's report for these records. Points and discs may come in any order, and points may
// repeat (each copy counts).
//
// The discs are expected to be pairwise disjoint. Where they are not, each point still counts
// at most once, for one of the discs that hold it (the first of its two neighbours in the
// order of the centres by y, then x), so the counts of overlapping discs are not point counts.
//
// A disc with a negative radius holds nothing: its count is 0, and the other discs are counted
// as if it were absent. (The program refuses such a disc in its input; see parse.)
//
// The caller's data is not changed: the records are copied, and the copies are consumed.
// Throws std::length_error if there are more than 2^31 - 1 points or discs (the counts are
// 32-bit, as in the program's input), and std::bad_alloc if memory runs out.
std::vector<int32_t> count(std::span<const Point> points, std::span<const Disc> discs);

// Two discs by their 0-based positions in the span given to findOverlap; first < second.
struct DiscPair {
    size_t first, second;
    friend bool operator==(const DiscPair&, const DiscPair&) = default;
};

// One pair of discs that share a point, or nullopt when the discs are pairwise disjoint, as
// count expects them to be. Two closed discs share a point of the plane (not necessarily an
// integer point) when (cx1 - cx2)^2 + (cy1 - cy2)^2 <= (r1 + r2)^2: touching, nested and
// repeated discs all do. Decided exactly for every 32-bit value, with no overflow. A disc of
// radius 0 is its centre alone; a disc with a negative radius holds nothing (as in count) and
// so shares a point with no disc. Which pair is named, when several share points, is fixed by
// the input but otherwise unspecified; there is no count of pairs.
//
// Cost: O(M log M) time and O(M) memory, whatever the discs. On 100,000 valid discs (the
// program's benchmark inputs at their largest) one call took 1.8 to 5.0 ms on the six
// generated benchmark shapes, and 7.5 to 8.3 ms where crowds of 256 to 1,024 discs cross
// every line (there a sweep decides), against 11 to 27 ms for the program's whole run on those
// inputs with their 200,000 points; so the disc-count program does not run this check.
// Throws std::length_error if there are more than 2^31 - 1 discs, and std::bad_alloc if
// memory runs out.
std::optional<DiscPair> findOverlap(std::span<const Disc> discs);

// Everything an input holds, in input order.
struct Records {
    std::vector<Point> points;
    std::vector<Disc> discs;
    friend bool operator==(const Records&, const Records&) = default;
};

// Why an input could not be read.
struct ReadError {
    enum class Kind {
        Malformed,  // the bytes are not a valid input (the program's exit status 1)
        System,     // the file cannot be opened or read (exit status 2)
    };
    Kind kind = Kind::Malformed;
    std::string source;   // the path given to readFile, or the name given to parse
    int64_t line = 0;     // 1-based line of the fault; 0 when no line applies
    std::string message;  // what is wrong, e.g. "expected the x coordinate of point 1 of 1
                          // as a decimal integer, found '1.5'", or "cannot open: No such
                          // file or directory"

    // The line the program prints on standard error for this error, without the newline:
    // "disc-count: SOURCE:LINE: MESSAGE", or "disc-count: SOURCE: MESSAGE" when line is 0.
    std::string diagnostic() const;
    // The program's exit status for this error: 1 for Malformed, 2 for System.
    int exitStatus() const noexcept;
};

// What reading an input gives: the records, or the reason there are none.
struct ReadResult {
    Records records;                 // empty when error is set
    std::optional<ReadError> error;  // set when the input could not be read

    bool ok() const noexcept { return !error.has_value(); }
};

// Reads the program's input format from `text`: decimal integers separated by any white space,
// "N M", then N points "x y", then M discs "cx cy r". Each number is an optional sign and one
// or more digits within the 32-bit signed range; radii must not be negative. N <= 0 means no
// points and M <= 0 no discs; anything after the last disc is ignored. An error names `name`
// as its source, as the program names its file. Throws std::bad_alloc if memory runs out;
// O(text.size()).
ReadResult parse(std::string_view text, std::string_view name = "file.in");

// Reads the file at `path` as the program reads its file.in, with the same errors (open and
// read failures are System errors). Reads the file once, front to back, holding one 64 KiB
// buffer besides the records, so it also reads a pipe. Throws std::bad_alloc if memory runs
// out.
ReadResult readFile(const std::string& path);

// The program's report for `counts`: one decimal count a line, each ended by '\n'. O(M).
std::string formatReport(std::span<const int32_t> counts);

}  // namespace disc_count
