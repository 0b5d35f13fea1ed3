#include "cli.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "reader.hpp"
#include "report.hpp"
#include "sweep.hpp"

namespace dc {

namespace {

int complain(int errFd, const char* path, int64_t line, const std::string& what, int status) {
    const std::string msg = diagnosticLine(path, line, what) + "\n";
    // Nothing useful is left to do if even this write fails.
    [[maybe_unused]] const ssize_t n = ::write(errFd, msg.data(), msg.size());
    return status;
}

struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
};

}  // namespace

std::string diagnosticLine(std::string_view source, int64_t line, std::string_view what) {
    std::string text = "disc-count: ";
    text.append(source);
    if (line > 0) text.append(":").append(std::to_string(line));
    return text.append(": ").append(what);
}

namespace {

// The file at `path` opened for reading if it is a regular file, with its size; fd -1 where
// it is not or cannot be opened. Opened only once it is known to be a regular file: opening a
// FIFO, even without blocking, would let its writer start while nobody reads.
struct RegularFile {
    int fd = -1;
    int64_t size = 0;
};
RegularFile openRegular(const char* path) {
    struct stat named {};
    if (::stat(path, &named) != 0 || !S_ISREG(named.st_mode)) return {};
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return {};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return {};
    }
    return {fd, st.st_size};
}

}  // namespace

int64_t expectedHeapBytes(const char* path) {
    const auto [fd, size] = openRegular(path);
    if (fd < 0) return 0;
    const FdCloser closer{fd};
    char head[64];
    const ssize_t got = ::pread(fd, head, sizeof head, 0);
    int64_t n = 0;
    int64_t m = 0;
    if (got <= 0 || !peekCounts(head, static_cast<size_t>(got), n, m)) return size;
    // The points and their sort buffer, then the set's discs and theirs and its rank index
    // (events and counters reuse what those free): about 16 bytes a point and 40 a disc at
    // the peak where the line crosses few discs, and 16 a disc more where it crosses many
    // and the sweep builds its rank index and bitmap (at the largest input 1.4 MB, which in
    // 4 KiB pages cost 0.6 to 0.7 ms a run; a sweep that never builds them leaves the last
    // large page untouched). No record's text is shorter than 4 bytes a point or 6 a disc,
    // which bounds what a header can claim.
    const int64_t points = std::clamp<int64_t>(n, 0, size / 4);
    const int64_t discs = std::clamp<int64_t>(m, 0, size / 6);
    return std::max(size, 16 * points + 56 * discs);
}

bool readInputFile(const char* path, Input& input, InputError& error) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = {InputError::Kind::System, 0, std::string("cannot open: ") + std::strerror(errno)};
        return false;
    }
    const FdCloser closer{fd};

    struct stat st {};
    const int64_t sizeHint = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? st.st_size : 0;

    // The buffer is large; keep it off the stack.
    const auto source = std::make_unique<ByteSource>(sourceFromFd(fd));
    return readInput(*source, input, error, sizeHint);
}

std::string overlapWarning(std::string_view source, DiscPair pair, int64_t firstLine,
                           int64_t secondLine) {
    std::string what = "warning: disc " + std::to_string(int64_t{pair.second} + 1) +
                       " overlaps disc " + std::to_string(int64_t{pair.first} + 1);
    if (firstLine > 0) what += " (line " + std::to_string(firstLine) + ")";
    what += "; the counts of discs that overlap are not point counts";
    return diagnosticLine(source, secondLine, what);
}

namespace {

// The lines where the records of the two discs start, read again from the file, which must
// still be a regular file: 0 for both where they cannot be had (a pipe, a file changed since).
std::pair<int64_t, int64_t> linesOfDiscs(const char* path, int64_t points, DiscPair pair) {
    const int fd = openRegular(path).fd;
    if (fd < 0) return {0, 0};
    const FdCloser closer{fd};
    // The header's two numbers, then two a point and three a disc.
    const auto firstNumber = [points](int32_t disc) { return 2 + 2 * points + 3 * int64_t{disc}; };
    const int64_t wanted[] = {firstNumber(pair.first), firstNumber(pair.second)};
    int64_t lines[2] = {0, 0};
    const auto source = std::make_unique<ByteSource>(sourceFromFd(fd));
    if (!linesOfNumbers(*source, wanted, lines)) return {0, 0};
    return {lines[0], lines[1]};
}

}  // namespace

int runProgram(const char* inputPath, int outFd, int errFd, RunOptions options) {
    try {
        Input input;
        InputError error;
        if (!readInputFile(inputPath, input, error))
            return complain(errFd, inputPath, error.line, error.message,
                            error.kind == InputError::Kind::System ? kExitIoError : kExitBadInput);

        const auto points = static_cast<int64_t>(input.points.size());
        std::optional<DiscPair> overlap;
        const HitCounts hits = countAll(input, {}, options.checkOverlap ? &overlap : nullptr);
        if (const int err = writeReport(outFd, hits))
            return complain(errFd, inputPath, 0,
                            std::string("cannot write the report: ") + std::strerror(err),
                            kExitIoError);
        if (overlap) {
            const auto [first, second] = linesOfDiscs(inputPath, points, *overlap);
            const std::string msg = overlapWarning(inputPath, *overlap, first, second) + "\n";
            [[maybe_unused]] const ssize_t n = ::write(errFd, msg.data(), msg.size());
        }
        return kExitOk;
    } catch (const std::bad_alloc&) {
        return complain(errFd, inputPath, 0, "out of memory", kExitIoError);
    }
}

}  // namespace dc
