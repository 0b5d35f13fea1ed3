// disc-count: for each disc of file.in, in input order, how many of its points it holds.
// Takes no arguments; see cli.hpp for what it reads, writes and returns.
#include <sys/stat.h>
#include <unistd.h>

#include "cli.hpp"
#include "heap.hpp"

int main() {
    constexpr const char* kInput = "file.in";
    struct stat st {};
    dc::prepareHeap(::stat(kInput, &st) == 0 && S_ISREG(st.st_mode) ? st.st_size : 0);
    return dc::runProgram(kInput, STDOUT_FILENO, STDERR_FILENO);
}
