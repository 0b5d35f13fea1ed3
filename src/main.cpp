// disc-count: for each disc of file.in, in input order, how many of its points it holds.
// Takes no arguments; see cli.hpp for what it reads, writes and returns.
#include <unistd.h>

#include "cli.hpp"
#include "heap.hpp"

int main() {
    constexpr const char* kInput = "file.in";
    dc::prepareHeap(dc::expectedHeapBytes(kInput));
    return dc::runProgram(kInput, STDOUT_FILENO, STDERR_FILENO);
}
