// The program's run from start to end: read file.in from the working directory, count, write
// the report to standard output. Errors go to standard error as one line
// "disc-count: file.in[:LINE]: what is wrong"; nothing is written to standard output unless
// the whole input was read and counted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "overlap.hpp"
#include "reader.hpp"
#include "records.hpp"

namespace dc {

// Exit statuses of the program.
inline constexpr int kExitOk = 0;
inline constexpr int kExitBadInput = 1;  // file.in is not a valid input
inline constexpr int kExitIoError = 2;   // file.in cannot be opened or read, or the report
                                         // cannot be written, or memory ran out

// How many bytes of heap a run on the regular file at `path` can be expected to fill, for
// prepareHeap: what its counts N and M ask for, or its size if that is more (0 if it is not
// a regular file). Reads only the head of the file, without blocking.
int64_t expectedHeapBytes(const char* path);

// Reads the input file at `path` as the program does: false, with `error` filled, when it
// cannot be opened or read or is not a valid input (see readInput). The file is closed again
// before this returns.
bool readInputFile(const char* path, Input& input, InputError& error);

// The program's line for what is wrong with `source` (at `line`, if above 0), without the
// newline: "disc-count: SOURCE[:LINE]: WHAT". The library's ReadError::diagnostic() is this
// line too.
std::string diagnosticLine(std::string_view source, int64_t line, std::string_view what);

// The warning for discs that break the input's promise to be pairwise disjoint, without the
// newline: disc `second` meets disc `first` (first < second, 0-based in input order, printed
// from 1 as the report numbers its lines), each at the line where its record starts if the
// lines are known (above 0). The report is unchanged, and so is the exit status.
std::string overlapWarning(std::string_view source, DiscPair pair, int64_t firstLine,
                           int64_t secondLine);

// How the run goes beyond what file.in says; the program runs with the defaults.
struct RunOptions {
    // Whether to check that no two discs share a point, and warn on standard error where two
    // do. Off only to measure what the check costs.
    bool checkOverlap = true;
};

// Runs the program with standard output on `outFd` and messages on `errFd`; returns the exit
// status.
int runProgram(const char* inputPath, int outFd, int errFd, RunOptions options = {});

}  // namespace dc
