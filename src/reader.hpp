// The input reader: turns the bytes of file.in into an Input, or into an InputError that says
// what was expected, what was found and on which line.
//
// Format: decimal integers separated by any white space: N M, then N points "x y", then M discs
// "cx cy r". N <= 0 means no points and M <= 0 no discs; anything after the last disc is
// ignored. Each number is an optional sign and one or more digits, within the 32-bit signed
// range; radii are non-negative. The reader streams: it holds one fixed buffer, never the whole
// file, and grows the point and disc lists only as their records arrive. O(bytes read).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cpu.hpp"
#include "records.hpp"

namespace dc {

// Where the reader takes its bytes from: a file descriptor read in chunks into `buffer`, or
// (fd < 0) just the span [next, end) given at the start. Either way the reader never looks
// outside [next, end).
struct ByteSource {
    int fd = -1;
    bool ended = false;  // the fd has reported end of file
    const char* next = nullptr;
    const char* end = nullptr;
    std::array<char, 1 << 16> buffer;
};

ByteSource sourceFromMemory(std::string_view bytes);
ByteSource sourceFromFd(int fd);

struct InputError {
    enum class Kind {
        Malformed,  // the bytes are not a valid input
        System,     // reading failed; message holds the system's reason
    };
    Kind kind = Kind::Malformed;
    int64_t line = 0;  // 1-based; 0 when no line applies
    std::string message;
};

// Reads one whole input with the widest kernel this processor runs, or the one the
// environment variable DISC_COUNT_KERNEL names (see detail::kernels). On success fills `input`
// (previous contents are replaced) and returns true; otherwise fills `error` and returns false,
// leaving `input` unspecified. `sizeHint`, when positive, is the total byte count (a regular file's
// size): it bounds how much the lists reserve up front, since no record is shorter than its digits
// and separators.
bool readInput(ByteSource& source, Input& input, InputError& error, int64_t sizeHint = 0);

// The counts N and M that open the bytes [first, first + size), for sizing memory before the
// input is read: false unless they are two integers, each ended by white space, within those
// bytes. Checks nothing else; readInput reports what is wrong with an input.
bool peekCounts(const char* first, size_t size, int64_t& points, int64_t& discs);

// The line on which each wanted number of the input starts, the numbers counted from 0 in
// the order of the file (the header's N is number 0): lines[i] for wanted[i], which must be
// ascending, with lines.size() == wanted.size(). For messages about records of an input
// already read, whose numbers are then the runs of bytes between white space, which is all
// it looks for (about 0.3 ns a byte here). False when the bytes end or fail to read before
// the last number wanted.
bool linesOfNumbers(ByteSource& source, std::span<const int64_t> wanted, std::span<int64_t> lines);

// For tests, benchmarks and fuzzers: the record loop's kernels, and readInput with a chosen
// one, so that each is checked and timed on any machine that has what it needs.
namespace detail {
enum class Kernel {
    Portable,     // plain C++, eight bytes at a time in 64-bit words
    Avx512Vbmi2,  // 64-byte windows, up to eight numbers at once
    Avx2,         // 64-byte windows, eight numbers converted four at a time
};
struct KernelInfo {
    Kernel kernel;
    const char* name;                   // "portable", "avx2", "avx512vbmi2"
    std::span<const CpuFeature> needs;  // what the processor must offer for it to run
};
// Every kernel of this build, the one readInput prefers first: it takes the first that runs.
std::span<const KernelInfo> kernels();
const KernelInfo& kernelInfo(Kernel kernel);
// The features of `kernel` that this processor lacks (none: it runs here).
std::vector<CpuFeature> missingFeatures(Kernel kernel);
// Why `kernel` cannot run here, naming it and what this processor lacks, for messages and
// skipped tests; empty when it runs.
std::string whyNotHere(Kernel kernel);
// The kernel readInput takes on this processor (unless DISC_COUNT_KERNEL names another).
Kernel chosenKernel();
// readInput with `kernel`, which must run here (see missingFeatures).
bool readInputWith(Kernel kernel, ByteSource& source, Input& input, InputError& error,
                   int64_t sizeHint = 0);
}  // namespace detail

}  // namespace dc
