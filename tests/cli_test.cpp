// End-to-end tests of the built program: each run gets a fresh directory holding the file.in
// written by the test, and the exit status, standard output and standard error are compared
// whole. Covers the report's order and format, every error class with its status and message,
// values at the ends of the 32-bit range, more discs than any fixed table would hold, inputs
// arriving through a FIFO, and a seeded comparison with a brute-force count.
#include "cli.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "containment.hpp"
#include "records.hpp"
#include "test_support.hpp"

namespace {

using dc::test::runOnInput;
using dc::test::RunOptions;
using dc::test::runProgramIn;
using dc::test::RunResult;
using dc::test::TempDir;

constexpr int kOk = 0;
constexpr int kBadInput = 1;
constexpr int kIoError = 2;

void expectRun(const RunResult& r, std::string_view input, int status, std::string_view out,
               std::string_view err) {
    EXPECT_EQ(r.status, status) << r.describe(input);
    EXPECT_EQ(r.out, out) << r.describe(input);
    EXPECT_EQ(r.err, err) << r.describe(input);
}

// Valid inputs and their whole reports. Guards against a report in sweep order instead of
// input order, a reader that needs one record per line or only spaces, mishandled signs,
// duplicates merged, header counts at or below zero not meaning "none", a trailing newline
// demanded, content after the last disc read, arguments taken as input, and boundary points
// (on the circle, a radius-0 disc) decided by anything but the exact rule.
TEST(Cli, ValidInputsTable) {
    const std::string order = "3 3\n100 0\n101 0\n-100 0\n100 0 5\n0 50 1\n-100 0 2\n";
    struct Case {
        const char* what;
        std::string input;
        std::string out;
        std::vector<std::string> args = {};
    };
    const Case cases[] = {
        {"smallest", "1 1\n3 4\n0 0 5\n", "1\n"},
        {"input order, leftmost disc last", order, "2\n0\n1\n"},
        {"one line", "3 3 100 0 101 0 -100 0 100 0 5 0 50 1 -100 0 2", "2\n0\n1\n"},
        {"CRLF and tabs",
         "3\t3\r\n100\t0\r\n101 \t0\r\n-100\t0\r\n100\t0\t5\r\n0 50 1\r\n-100\t0\t2", "2\n0\n1\n"},
        {"signs", "+3 +3\n+100 -0\n+101 +0\n-100 -0\n+100 +0 +5\n-0 +50 +1\n-100 0 +2\n",
         "2\n0\n1\n"},
        {"leading zeros", "003 03\n0100 0\n101 00\n-0100 0\n100 0 005\n0 050 1\n-100 0 02\n",
         "2\n0\n1\n"},
        {"duplicates all counted", "4 2\n1 1\n1 1\n-1 -1\n1 1\n0 0 2\n9 9 0\n", "4\n0\n"},
        {"radius 0 holds its centre only", "4 1\n9 9\n9 9\n9 10\n10 9\n9 9 0\n", "2\n"},
        {"on the circle counts, just outside not", "4 1\n3 4\n3 5\n-4 -3\n0 -6\n0 0 5\n", "2\n"},
        {"stacked discs", "4 3\n0 10\n0 16\n0 4\n4 -17\n0 0 5\n0 20 5\n0 -20 5\n", "1\n1\n1\n"},
        {"N = 0", "0 3\n0 0 1\n5 5 1\n9 9 1\n", "0\n0\n0\n"},
        {"negative N", "-4 2\n0 0 1\n5 5 1\n", "0\n0\n"},
        {"M = 0", "2 0\n1 1\n2 2\n", ""},
        {"negative M", "2 -7\n1 1\n2 2\n", ""},
        {"content after the last disc", "1 1\n3 4\n0 0 5\nnot read 1.5 \xff\n", "1\n"},
        {"arguments ignored", "1 1\n3 4\n0 0 5\n", "1\n", {"--help", "other.in", "-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunOptions options;
        options.args = c.args;
        expectRun(runOnInput(c.input, options), c.input, kOk, c.out, "");
    }
}

// Every error class: its status, its one-line message and an empty standard output (nothing
// of a partial report). Guards against an implementation that ignores errors and prints counts
// for whatever it managed to read, and against wrong statuses or line numbers.
TEST(Cli, ErrorsTable) {
    struct Case {
        const char* what;
        std::string input;  // file.in's bytes; see `kind`
        int status;
        std::string err;
        enum { File, Missing, Directory } kind = File;
    };
    const std::string p = "disc-count: file.in";
    const Case cases[] = {
        {"missing file.in", "", kIoError, p + ": cannot open: No such file or directory\n",
         Case::Missing},
        {"file.in is a directory", "", kIoError, p + ": cannot read: Is a directory\n",
         Case::Directory},
        {"empty", "", kBadInput, p + ":1: expected the number of points, found end of file\n"},
        {"only white space", " \n\t\r\n \v\f", kBadInput,
         p + ":3: expected the number of points, found end of file\n"},
        {"ends before the points", "2 1\n0 0\n", kBadInput,
         p + ":3: expected the x coordinate of point 2 of 2, found end of file\n"},
        {"ends before the discs", "1 2\n0 0\n1 1 1\n5 5", kBadInput,
         p + ":4: expected the radius of disc 2 of 2, found end of file\n"},
        {"a word", "1 1\nabc 0\n0 0 1\n", kBadInput,
         p + ":2: expected the x coordinate of point 1 of 1 as a decimal integer, found 'abc'\n"},
        {"a fraction", "1 1\n0 1.5\n0 0 1\n", kBadInput,
         p + ":2: expected the y coordinate of point 1 of 1 as a decimal integer, found '1.5'\n"},
        {"hexadecimal", "1 1\n0 0\n\n0x10 0 1\n", kBadInput,
         p + ":4: expected the centre x of disc 1 of 1 as a decimal integer, found '0x10'\n"},
        {"above int32", "1 1\n0 0\n0 2147483648 1\n", kBadInput,
         p + ":3: the centre y of disc 1 of 1 '2147483648' is out of range "
             "(-2147483648 to 2147483647)\n"},
        {"below int32 in the header", "-2147483649 0\n", kBadInput,
         p + ":1: the number of points '-2147483649' is out of range "
             "(-2147483648 to 2147483647)\n"},
        {"negative radius after a good disc", "1 2\n0 0\n0 0 1\n5 5\n-3\n", kBadInput,
         p + ":5: disc 2 of 2 has a negative radius (-3)\n"},
        // Without a size bound, reserving for the announced count asks for 16 GB and the run
        // ends with "out of memory" under the test's address-space limit.
        {"two billion points announced", "2000000000 1\n1 2\n", kBadInput,
         p + ":3: expected the x coordinate of point 2 of 2000000000, found end of file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TempDir dir;
        if (c.kind == Case::File) dir.write("file.in", c.input);
        if (c.kind == Case::Directory) std::filesystem::create_directory(dir.path() / "file.in");
        expectRun(runProgramIn(dir.path()), c.input, c.status, "", c.err);
    }
}

// A report that cannot be written is an I/O error, not a silent success. Guards against
// unchecked writes.
TEST(Cli, FailedReportWrite) {
    if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no writable /dev/full";
    const std::string input = "1 1\n3 4\n0 0 5\n";
    RunOptions options;
    options.stdoutPath = "/dev/full";
    expectRun(runOnInput(input, options), input, kIoError, "",
              "disc-count: file.in: cannot write the report: No space left on device\n");
}

// Centres and radii at the ends of the 32-bit range, where cx - r and cx + r leave it and
// coordinate differences reach 2^32 - 1. Guards against 32-bit sweep positions (a wrapped
// Close before its Open leaves the disc never active) and 32-bit differences (a point on the
// far side of the plane wrapping into the disc).
TEST(Cli, ExtremeValues) {
    const std::string max = "2147483647";
    const std::string min = "-2147483648";
    struct Case {
        const char* what;
        std::string input;
        std::string out;
    };
    const Case cases[] = {
        // cx + r = 2^32 - 2. Held: the left edge, top and bottom, and (0, 22), whose squared
        // distance r*r + 484 is inside the rounding slack 512 of this radius; (0, 23) at
        // r*r + 529 is not. Not held: dy = 2^31, and x = -1 just left of the edge.
        {"right half-plane disc",
         "7 1\n0 0\n" + max + " " + max + "\n" + max + " -" + max + "\n0 22\n" + max + " " + min +
             "\n0 23\n-1 0\n" + max + " 0 " + max + "\n",
         "4\n"},
        // cx - r = -2^32 + 2. Held: dx = r and dy = r. Not held: the far right edge of the
        // plane (a 32-bit difference wraps to 1), the origin (dx = 2^31), dy = 2^31.
        {"left half-plane disc",
         "5 1\n" + max + " 0\n0 0\n-2 0\n" + min + " 2147483646\n" + min + " " + min + "\n" + min +
             " 0 2147483646\n",
         "2\n"},
        // Two half-plane discs whose centres are r1 + r2 + 2 apart, the closest disjoint
        // discs of these radii can be with integer centres on one line; (-1, 0) lies
        // between them, in neither.
        {"two huge discs one apart",
         "4 2\n-2 0\n-1 0\n0 0\n" + max + " 5\n" + max + " 0 " + max + "\n" + min +
             " 0 2147483646\n",
         "2\n1\n"},
        // Discs at the top and bottom edge with points at the opposite edge, the only
        // active disc in each case: a 32-bit dy = 2^32 - 1 would wrap to -1 and count them.
        {"points across the plane vertically",
         "3 2\n7 " + min + "\n-7 " + max + "\n7 2147483642\n7 " + max + " 5\n-7 " + min + " 5\n",
         "1\n0\n"},
        {"corner discs",
         "5 2\n" + min + " " + min + "\n" + min + " -2147483647\n-2147483647 " + max + "\n" + min +
             " 2147483646\n-2147483647 2147483646\n" + min + " " + min + " 0\n" + min + " " + max +
             " 1\n",
         "1\n2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectRun(runOnInput(c.input), c.input, kOk, c.out, "");
    }
}

// 150,000 discs, more than the usual 100,000 and past 100,009. Guards against a fixed-size
// counter table (out-of-bounds writes or lost counts for high disc ids).
TEST(Cli, MoreDiscsThanAFixedTable) {
    constexpr int kDiscs = 150'000;
    // Disc i: centre (3i, 0), radius 1; neighbours are 3 apart, one more than r1 + r2.
    const std::vector<std::pair<std::pair<int, int>, int>> points = {
        {{0, 0}, 0},
        {{3 * 100'009, 1}, 100'009},
        {{3 * 149'999 + 1, 0}, 149'999},
        {{3 * 100'008 - 1, 0}, 100'008},
        {{3 * 120'000, -1}, 120'000},
        {{3 * 120'000, -1}, 120'000},
        {{1, 1}, -1},  // next to discs 0 and 1, in neither
    };
    std::string input = std::to_string(points.size()) + " " + std::to_string(kDiscs) + "\n";
    std::vector<int> want(kDiscs, 0);
    for (const auto& [xy, disc] : points) {
        input += std::to_string(xy.first) + " " + std::to_string(xy.second) + "\n";
        if (disc >= 0) ++want[static_cast<size_t>(disc)];
    }
    for (int i = 0; i < kDiscs; ++i)
        input += std::to_string(3 * i) + " 0 1\n";
    std::string out;
    for (const int w : want)
        out += std::to_string(w) + "\n";
    const RunResult r = runOnInput(input);
    EXPECT_EQ(r.status, kOk) << r.describe(input);
    EXPECT_EQ(r.err, "") << r.describe(input);
    EXPECT_TRUE(r.out == out) << "the report differs from the expected one\n" << r.describe(input);
}

// file.in as a FIFO: no size is known in advance and the bytes arrive in pieces. Guards
// against relying on a regular file (its size, or one read returning everything) and against
// reserving by the announced count when no size bounds it.
TEST(Cli, InputFromAFifo) {
    std::signal(SIGPIPE, SIG_IGN);  // the program may stop reading before the writer is done
    std::string big = "40000 2\n";
    for (int i = 0; i < 40'000; ++i)
        big += std::to_string(i % 200) + " -" + std::to_string(i % 7) + "\n";
    big += "100 0 150\n-1000 -1000 3\n";
    struct Case {
        const char* what;
        std::string input;
        int status;
        std::string out;
        std::string err;
    };
    const Case cases[] = {
        {"large valid input", big, kOk, "40000\n0\n", ""},
        {"overlapping discs, whose lines cannot be read again", "2 2\n0 0\n5 5\n0 0 2\n1 1 1\n",
         kOk, "1\n0\n",
         "disc-count: file.in: warning: disc 2 overlaps disc 1; the counts of discs that "
         "overlap are not point counts\n"},
        {"two billion points announced", "2000000000 1\n1 2\n", kBadInput, "",
         "disc-count: file.in:3: expected the x coordinate of point 2 of 2000000000, found end "
         "of file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TempDir dir;
        const auto fifo = dir.path() / "file.in";
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        RunOptions options;
        options.whileRunning = [&] {
            // Waits for the program to open the FIFO; gives up (the run then fails on its own)
            // if it never does, so that a broken program cannot hang the test.
            int fd = -1;
            for (int tries = 0; fd < 0 && tries < 2000; ++tries) {
                fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            if (fd < 0) return;
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            for (size_t done = 0; done < c.input.size();) {
                const ssize_t n = ::write(fd, c.input.data() + done, c.input.size() - done);
                if (n <= 0) break;
                done += static_cast<size_t>(n);
            }
            ::close(fd);
        };
        expectRun(runProgramIn(dir.path(), options), c.input, c.status, c.out, c.err);
    }
}

// The report of this build with the overlap check off, run in this process: what a warning
// must leave unchanged.
std::string uncheckedReport(std::string_view input) {
    const TempDir dir;
    const std::string in = dir.write("file.in", input).string();
    const std::string outPath = (dir.path() / "out").string();
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int err = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    EXPECT_EQ(dc::runProgram(in.c_str(), out, err, {.checkOverlap = false}), kOk);
    ::close(out);
    ::close(err);
    std::ifstream f(outPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

std::string overlapLine(int second, int first, int secondLine, int firstLine) {
    return "disc-count: file.in:" + std::to_string(secondLine) + ": warning: disc " +
           std::to_string(second) + " overlaps disc " + std::to_string(first) + " (line " +
           std::to_string(firstLine) + "); the counts of discs that overlap are not point counts\n";
}

// Discs that share a point: one warning line naming a pair by number and line, the report and
// the exit status as without the check; nothing on standard error where no two meet, down to
// discs one unit of squared distance apart and at the ends of the 32-bit range.
TEST(Cli, OverlapWarning) {
    struct Case {
        const char* what;
        std::string input;
        std::string err;
    };
    const Case cases[] = {
        {"touching, records over several lines", "1 2\n0 0\n0 0\n1\n\n2 0 1\n",
         overlapLine(2, 1, 6, 3)},
        {"one past touching", "1 2\n0 0\n0 0 1\n2 1 1\n", ""},
        {"nested", "2 2\n0 0\n1 1\n0 0 10\n1 1 2\n", overlapLine(2, 1, 5, 4)},
        {"far from every point", "1 3\n0 0\n0 0 1\n1000 1000 5\n1003 1004 1\n",
         overlapLine(3, 2, 5, 4)},
        {"no points", "0 3\n0 0 1\n50 50 1\n50 51 1\n", overlapLine(3, 2, 4, 3)},
        {"negative N", "-3 2\n0 0 1\n0 1 1\n", overlapLine(2, 1, 3, 2)},
        {"one line", "1 2 0 0 0 0 1 1 0 1", overlapLine(2, 1, 1, 1)},
        {"radius 0 on one spot, 32-bit ends",
         "1 3\n2147483647 2147483647\n-2147483648 -2147483648 0\n"
         "2147483647 2147483647 0\n2147483647 2147483647 0\n",
         overlapLine(3, 2, 5, 4)},
        {"widest radii, one past touching",
         "1 2\n0 0\n-2147483648 0 2147483647\n2147483647 0 2147483647\n", ""},
        {"widest radii touching", "1 2\n0 0\n-2147483648 0 2147483647\n2147483646 0 2147483647\n",
         overlapLine(2, 1, 4, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectRun(runOnInput(c.input), c.input, kOk, uncheckedReport(c.input), c.err);
    }
}

// However many pairs meet, one line: here every disc meets every other.
TEST(Cli, OneWarningForManyOverlaps) {
    std::string input = "3 200\n0 0\n1 1\n5 5\n";
    for (int i = 0; i < 200; ++i)
        input += std::to_string(i % 7) + " " + std::to_string(i % 5) + " 40\n";
    const RunResult r = runOnInput(input);
    EXPECT_EQ(r.status, kOk);
    EXPECT_EQ(r.out, uncheckedReport(input));
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.err.rfind("disc-count: file.in:", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(": warning: disc "), std::string::npos) << r.err;
}

// The heap the run expects to fill: what a regular file's counts ask for (about 16 bytes a
// point and 56 a disc), its size where that is more or its head is no valid pair of counts,
// counts bounded by what the file could hold, and nothing for a FIFO or a missing file.
TEST(Cli, ExpectedHeapBytes) {
    std::string body = "1000 500\n";
    for (int i = 0; i < 1000; ++i)
        body += std::to_string(i) + " 1\n";
    for (int i = 0; i < 500; ++i)
        body += std::to_string(i) + " 2 3\n";
    const TempDir dir;
    const auto file = dir.write("counts.in", body);
    EXPECT_EQ(dc::expectedHeapBytes(file.c_str()), 16 * 1000 + 56 * 500);
    const std::string padded = body + std::string(100'000, ' ');
    EXPECT_EQ(dc::expectedHeapBytes(dir.write("padded.in", padded).c_str()),
              static_cast<int64_t>(padded.size()));
    const std::string bold = "2000000000 2000000000\n1 2\n";
    EXPECT_EQ(
        dc::expectedHeapBytes(dir.write("bold.in", bold).c_str()),
        16 * static_cast<int64_t>(bold.size() / 4) + 56 * static_cast<int64_t>(bold.size() / 6));
    const std::string junk = "many points\n";
    EXPECT_EQ(dc::expectedHeapBytes(dir.write("junk.in", junk).c_str()),
              static_cast<int64_t>(junk.size()));
    EXPECT_EQ(dc::expectedHeapBytes((dir.path() / "missing.in").c_str()), 0);
    const auto fifo = dir.path() / "fifo.in";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(dc::expectedHeapBytes(fifo.c_str()), 0);
}

// Seeded random valid inputs, small coordinates and coordinates spread over the whole 32-bit
// plane with radii up to 2^27 (where the rounding slack applies), compared with a brute-force
// count over all discs. Each disc lies inside its own grid cell with a gap of one to the cell's
// edge, so centres are at least r1 + r2 + 2 apart; many points sit on or next to a circle.
// Guards against any fault anywhere between reading file.in and writing the report. The long
// run tries many more seeds.
TEST(Cli, MatchesBruteForceOnSeededInputs) {
    const uint64_t seeds = DISC_COUNT_LONG_TESTS ? 400 : 12;
    for (uint64_t seed = 1; seed <= seeds; ++seed) {
        std::mt19937_64 rng(seed);
        auto uniform = [&](int64_t lo, int64_t hi) {
            return lo + static_cast<int64_t>(rng() % static_cast<uint64_t>(hi - lo + 1));
        };
        const bool wide = seed % 2 == 0;
        const int64_t cell = wide ? int64_t{1} << 28 : 24;
        const int grid = 16;
        const int64_t origin = wide ? -(int64_t{1} << 31) : -200;
        std::vector<dc::Disc> discs;
        for (int gx = 0; gx < grid; ++gx) {
            for (int gy = 0; gy < grid; ++gy) {
                if (uniform(0, 3) == 0) continue;
                const int64_t x0 = origin + gx * cell;
                const int64_t y0 = origin + gy * cell;
                const int64_t r = uniform(0, 3) == 0 ? uniform(0, 2) : uniform(0, cell / 2 - 1);
                const int64_t cx = uniform(x0 + 1 + r, x0 + cell - 1 - r);
                const int64_t cy = uniform(y0 + 1 + r, y0 + cell - 1 - r);
                discs.push_back(
                    {static_cast<int32_t>(cx), static_cast<int32_t>(cy), static_cast<int32_t>(r)});
            }
        }
        std::shuffle(discs.begin(), discs.end(), rng);
        std::vector<dc::Point> points;
        const int64_t lo = origin;
        const int64_t hi = std::min<int64_t>(origin + grid * cell - 1, INT32_MAX);
        for (int i = 0; i < 1500; ++i) {
            int64_t x, y;
            if (discs.empty() || uniform(0, 2) == 0) {
                x = uniform(lo, hi);
                y = uniform(lo, hi);
            } else {
                // On or next to a circle.
                const dc::Disc& d =
                    discs[static_cast<size_t>(uniform(0, int64_t(discs.size()) - 1))];
                const int64_t dx = uniform(-d.r, d.r);
                const auto dy = static_cast<int64_t>(
                    std::llround(std::sqrt(double(d.r) * d.r - double(dx) * dx)));
                x = d.cx + dx + uniform(-1, 1);
                y = d.cy + (uniform(0, 1) ? dy : -dy) + uniform(-1, 1);
            }
            points.push_back({static_cast<int32_t>(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)),
                              static_cast<int32_t>(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX))});
            if (uniform(0, 20) == 0) points.push_back(points.back());
        }
        std::string input =
            std::to_string(points.size()) + " " + std::to_string(discs.size()) + "\n";
        for (const dc::Point& p : points)
            input += std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
        for (const dc::Disc& d : discs)
            input += std::to_string(d.cx) + " " + std::to_string(d.cy) + " " + std::to_string(d.r) +
                     "\n";
        std::string want;
        for (const dc::Disc& d : discs) {
            int count = 0;
            for (const dc::Point& p : points)
                count += dc::holds(d.cx, d.cy, d.r, p.x, p.y);
            want += std::to_string(count) + "\n";
        }
        SCOPED_TRACE("seed " + std::to_string(seed));
        expectRun(runOnInput(input), input, kOk, want, "");
    }
}

}  // namespace
