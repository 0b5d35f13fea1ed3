// disc-count: for each disc of file.in, in input order, how many of its points it holds.
// Takes no arguments; see cli.hpp for what it reads, writes and returns.
#include <unistd.h>

#include "cli.hpp"
#include "heap.hpp"

// Built as 0 only for the benchmark's twin of the program without the overlap check.
#ifndef DISC_COUNT_CHECK_OVERLAP
#define DISC_COUNT_CHECK_OVERLAP 1
#endif

int main() {
    constexpr const char* kInput = "file.in";
    dc::prepareHeap(dc::expectedHeapBytes(kInput));
    return dc::runProgram(kInput, STDOUT_FILENO, STDERR_FILENO,
                          {.checkOverlap = DISC_COUNT_CHECK_OVERLAP != 0});
}
