// disc-count: for each disc of file.in, in input order, how many of its points it holds.
// Takes no arguments; see cli.hpp for what it reads, writes and returns.
#include <unistd.h>

#include "cli.hpp"

int main() {
    return dc::runProgram("file.in", STDOUT_FILENO, STDERR_FILENO);
}
