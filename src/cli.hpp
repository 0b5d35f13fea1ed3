// The program's run from start to end: read file.in from the working directory, count, write
// the report to standard output. Errors go to standard error as one line
// "disc-count: file.in[:LINE]: what is wrong"; nothing is written to standard output unless
// the whole input was read and counted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

// Runs the program with standard output on `outFd` and messages on `errFd`; returns the exit
// status.
int runProgram(const char* inputPath, int outFd, int errFd);

}  // namespace dc
