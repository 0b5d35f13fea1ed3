// disc-count: for each disc of file.in, in input order, how many of its points it holds.
// Takes no arguments; see cli.hpp for what it reads, writes and returns.
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "cli.hpp"

int main() {
#if defined(__GLIBC__)
    // The run allocates and frees a handful of lists of a megabyte or two, one after another.
    // By default each is mapped on its own and unmapped when freed, so every list starts on
    // fresh pages, and a fresh page costs a fault and a clear (about 2 us in a VM). Kept in
    // the heap instead, a freed list's pages serve the next one: about a fifth fewer faults
    // and a tenth less time, at the cost of not returning memory before exit.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);  // the largest glibc accepts
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
    return dc::runProgram("file.in", STDOUT_FILENO, STDERR_FILENO);
}
