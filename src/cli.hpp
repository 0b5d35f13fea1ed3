// The program's run from start to end: read file.in from the working directory, count, write
// the report to standard output. Errors go to standard error as one line
// "disc-count: file.in[:LINE]: what is wrong"; nothing is written to standard output unless
// the whole input was read and counted.
#pragma once

namespace dc {

// Exit statuses of the program.
inline constexpr int kExitOk = 0;
inline constexpr int kExitBadInput = 1;  // file.in is not a valid input
inline constexpr int kExitIoError = 2;   // file.in cannot be opened or read, or the report
                                         // cannot be written, or memory ran out

// Runs the program with standard output on `outFd` and messages on `errFd`; returns the exit
// status.
int runProgram(const char* inputPath, int outFd, int errFd);

}  // namespace dc
