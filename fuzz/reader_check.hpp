// The reader fuzz check: runs arbitrary bytes, as the content of file.in, through the reader,
// the sweep and the report, and says what went wrong, if anything. Used by the reader_fuzz
// target (which aborts on a complaint) and by the replay test (which fails on one).
//
// Beyond "no crash", every outcome is checked against facts that can fail:
//  * the reader reads the bytes alike from memory and from a file descriptor that returns them
//    in small pieces (so that numbers straddle refills), and every kernel this processor can
//    run reads them as the portable kernel does;
//  * a small reference tokenizer decides independently whether the bytes are a valid input,
//    which numbers they hold and on which line the first fault sits; the reader must agree;
//  * on failure the message is non-empty, one line and printable ASCII;
//  * the point and disc lists never reserve more than the bytes can hold, whatever the header
//    announces;
//  * on success there is one count per disc, each in [0, N], their sum at most N, no count
//    above the number of points its disc holds, and exactly that number when the discs keep
//    the clearance (then brute force is exact); the report is one decimal line per count.
#pragma once

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "oracle.hpp"
#include "reader.hpp"
#include "records.hpp"
#include "report.hpp"
#include "sweep.hpp"

namespace dcfuzz {

// What the bytes should read as: the input, or the line of the first fault.
struct ReferenceRead {
    bool ok = false;
    int64_t errorLine = 0;
    dc::Input input;
};

// An independent reading of the input format: white space is the six C locale space bytes, a
// number is an optional sign and decimal digits within int32, N <= 0 / M <= 0 mean none, radii
// are non-negative, and whatever follows the last disc is ignored. Only '\n' ends a line.
inline ReferenceRead referenceRead(std::string_view bytes) {
    ReferenceRead out;
    size_t pos = 0;
    int64_t line = 1;
    const auto isSpace = [](char c) {
        return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
    };
    // The next number, or nullopt after recording the line of the fault.
    const auto next = [&]() -> std::optional<int32_t> {
        while (pos < bytes.size() && isSpace(bytes[pos])) {
            if (bytes[pos] == '\n') ++line;
            ++pos;
        }
        out.errorLine = line;
        const size_t start = pos;
        while (pos < bytes.size() && !isSpace(bytes[pos]))
            ++pos;
        std::string_view token = bytes.substr(start, pos - start);
        if (token.empty()) return std::nullopt;  // end of input
        const bool negative = token.front() == '-';
        if (token.front() == '-' || token.front() == '+') token.remove_prefix(1);
        if (token.empty()) return std::nullopt;
        int64_t magnitude = 0;
        for (const char c : token) {
            if (c < '0' || c > '9') return std::nullopt;
            magnitude = std::min<int64_t>(magnitude * 10 + (c - '0'), int64_t{1} << 40);
        }
        const int64_t value = negative ? -magnitude : magnitude;
        if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
        return static_cast<int32_t>(value);
    };

    const auto n = next();
    if (!n) return out;
    const auto m = next();
    if (!m) return out;
    for (int64_t i = 0; i < *n; ++i) {
        const auto x = next();
        if (!x) return out;
        const auto y = next();
        if (!y) return out;
        out.input.points.push_back({*x, *y});
    }
    for (int64_t j = 0; j < *m; ++j) {
        const auto cx = next();
        if (!cx) return out;
        const auto cy = next();
        if (!cy) return out;
        const auto r = next();
        if (!r || *r < 0) return out;
        out.input.discs.push_back({*cx, *cy, *r});
    }
    out.ok = true;
    out.errorLine = 0;
    return out;
}

// Checks the counts of a successfully read input (points in any order) and their report.
// Returns an empty string when all is well, else what is wrong.
inline std::string checkCounts(const dc::Input& input, const dc::HitCounts& counts,
                               const std::string& report) {
    const int64_t n = static_cast<int64_t>(input.points.size());
    if (counts.size() != input.discs.size())
        return "got " + std::to_string(counts.size()) + " counts for " +
               std::to_string(input.discs.size()) + " discs";
    int64_t sum = 0;
    for (size_t j = 0; j < counts.size(); ++j) {
        if (counts[j] < 0 || counts[j] > n)
            return "disc " + std::to_string(j + 1) + " has count " + std::to_string(counts[j]) +
                   " outside [0, " + std::to_string(n) + "]";
        sum += counts[j];
    }
    if (sum > n) return "counts sum to " + std::to_string(sum) + " > N = " + std::to_string(n);

    // Brute force is quadratic; above this size only the cheap invariants are checked.
    constexpr int64_t kBruteLimit = int64_t{1} << 18;
    if (n * static_cast<int64_t>(input.discs.size()) <= kBruteLimit) {
        const std::vector<int64_t> truth = bruteForceCounts(input.points, input.discs);
        const bool exact = input.discs.size() <= 512 && allClear(input.discs);
        for (size_t j = 0; j < counts.size(); ++j) {
            if (counts[j] > truth[j])
                return "disc " + std::to_string(j + 1) + " has count " + std::to_string(counts[j]) +
                       " but holds only " + std::to_string(truth[j]) + " points";
            if (exact && counts[j] != truth[j])
                return "disc " + std::to_string(j + 1) + " has count " + std::to_string(counts[j]) +
                       ", brute force says " + std::to_string(truth[j]) +
                       " (discs keep the clearance)";
        }
    }

    size_t pos = 0;
    for (size_t j = 0; j < counts.size(); ++j) {
        const size_t eol = report.find('\n', pos);
        if (eol == std::string::npos) return "report ends before line " + std::to_string(j + 1);
        int32_t value = 0;
        const char* first = report.data() + pos;
        const char* last = report.data() + eol;
        const auto [ptr, ec] = std::from_chars(first, last, value);
        if (ec != std::errc() || ptr != last || value != counts[j])
            return "report line " + std::to_string(j + 1) + " is '" +
                   report.substr(pos, eol - pos) + "', count is " + std::to_string(counts[j]);
        pos = eol + 1;
    }
    if (pos != report.size()) return "report has text after the last count";
    return {};
}

// Reads `bytes` through a file descriptor that hands them out in pieces, so that the reader
// must refill its buffer inside numbers and separators: a unix SOCK_SEQPACKET socket returns
// one written record per read. The cuts come from a hash of the bytes, so a case replays the
// same way. A record longer than the reader's read request would lose its tail, so records
// stay within kPieceLimit, below any sensible read size. Returns false (not compared) when
// the socket cannot be made or cannot hold the whole input.
inline bool readInPieces(std::string_view bytes, dc::Input& input, dc::InputError& error,
                         bool& ok) {
    uint64_t h = 1469598103934665603u;
    for (const char c : bytes)
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211u;
    std::vector<size_t> cuts = {0, bytes.size()};
    for (int i = 0; i < 8 && bytes.size() > 1; ++i) {
        h ^= h >> 29;
        h *= 0xbf58476d1ce4e5b9u;
        h ^= h >> 32;
        cuts.push_back(1 + h % (bytes.size() - 1));
    }
    constexpr size_t kPieceLimit = 4096;
    for (size_t at = kPieceLimit; at < bytes.size(); at += kPieceLimit)
        cuts.push_back(at);
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

    // Non-blocking, so that an input too large for the socket's buffer is skipped, not hung on.
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK, 0, fds) != 0) return false;
    bool filled = true;
    // A zero-length record would read as end of input, so only non-empty pieces are sent.
    for (size_t i = 0; i + 1 < cuts.size() && filled; ++i) {
        const size_t len = cuts[i + 1] - cuts[i];
        filled = ::write(fds[1], bytes.data() + cuts[i], len) == static_cast<ssize_t>(len);
    }
    ::close(fds[1]);
    // The reading end blocks as a file would (all data is queued already, so it never waits).
    filled = filled && ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) & ~O_NONBLOCK) == 0;
    if (filled) {
        const auto source = std::make_unique<dc::ByteSource>(dc::sourceFromFd(fds[0]));
        ok = dc::readInput(*source, input, error);
    }
    ::close(fds[0]);
    return filled;
}

// The whole check for one input. Copies the bytes into an exactly sized heap block so that
// AddressSanitizer sees any read past the end. Returns an empty string when all is well.
inline std::string checkReaderBytes(std::string_view bytes) {
    const auto copy = std::make_unique<char[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), copy.get());
    const std::string_view exact(copy.get(), bytes.size());

    // The source holds a 64 KiB buffer: keep it off the stack.
    const auto source = std::make_unique<dc::ByteSource>(dc::sourceFromMemory(exact));
    dc::Input input;
    dc::InputError error;
    const bool ok = dc::readInput(*source, input, error, static_cast<int64_t>(exact.size()));
    const ReferenceRead ref = referenceRead(exact);

    // The lists may only grow with what the bytes hold (a record takes at least 4 bytes),
    // never with what the header announces.
    const size_t capacityLimit = exact.size() + 64;
    if (input.points.capacity() > capacityLimit || input.discs.capacity() > capacityLimit)
        return "lists reserved " + std::to_string(input.points.capacity()) + " points and " +
               std::to_string(input.discs.capacity()) + " discs for " +
               std::to_string(exact.size()) + " bytes";

    dc::Input pieceInput;
    dc::InputError pieceError;
    bool pieceOk = false;
    if (readInPieces(exact, pieceInput, pieceError, pieceOk)) {
        if (pieceOk != ok)
            return std::string("read in pieces, the input is ") + (pieceOk ? "" : "not ") +
                   "valid; read from memory, it is" + (ok ? "" : " not");
        if (ok && (pieceInput.points != input.points || pieceInput.discs != input.discs))
            return "read in pieces, the input differs from the one read from memory";
        if (!ok && (pieceError.kind != error.kind || pieceError.line != error.line ||
                    pieceError.message != error.message))
            return "read in pieces, the error is line " + std::to_string(pieceError.line) + ": " +
                   pieceError.message + "; from memory, line " + std::to_string(error.line) + ": " +
                   error.message;
    }

    // Every kernel this processor can run must read as the portable one, which every
    // processor runs, and readInput (whichever kernel it chose) as well.
    struct Read {
        bool ok = false;
        dc::Input input;
        dc::InputError error;
    };
    const auto readWith = [&](dc::detail::Kernel kernel) {
        const auto kernelSource = std::make_unique<dc::ByteSource>(dc::sourceFromMemory(exact));
        Read r;
        r.ok = dc::detail::readInputWith(kernel, *kernelSource, r.input, r.error,
                                         static_cast<int64_t>(exact.size()));
        return r;
    };
    const auto differs = [](const Read& a, bool bOk, const dc::Input& b, const dc::InputError& e) {
        return a.ok != bOk || (bOk && (a.input.points != b.points || a.input.discs != b.discs)) ||
               (!bOk && (a.error.line != e.line || a.error.message != e.message));
    };
    const auto describe = [](bool readOk, const dc::InputError& e) {
        return readOk ? std::string("valid") : "line " + std::to_string(e.line) + ": " + e.message;
    };
    const Read portable = readWith(dc::detail::Kernel::Portable);
    if (differs(portable, ok, input, error))
        return "readInput reads otherwise than the portable kernel: " + describe(ok, error) +
               " against " + describe(portable.ok, portable.error);
    for (const dc::detail::KernelInfo& k : dc::detail::kernels()) {
        if (k.kernel == dc::detail::Kernel::Portable || !dc::detail::whyNotHere(k.kernel).empty())
            continue;
        const Read other = readWith(k.kernel);
        if (differs(other, portable.ok, portable.input, portable.error))
            return std::string("the ") + k.name +
                   " kernel reads otherwise than the portable one: " +
                   describe(other.ok, other.error) + " against " +
                   describe(portable.ok, portable.error);
    }

    if (!ok) {
        if (ref.ok) return "reader rejects a valid input: " + error.message;
        if (error.kind != dc::InputError::Kind::Malformed)
            return "reading memory failed as a system error: " + error.message;
        if (error.line != ref.errorLine)
            return "error on line " + std::to_string(error.line) + ", first fault is on line " +
                   std::to_string(ref.errorLine) + ": " + error.message;
        if (error.message.empty()) return "empty error message";
        for (const char c : error.message)
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f)
                return "error message is not one printable line: " + escapeBytes(error.message);
        return {};
    }
    if (!ref.ok)
        return "reader accepts an invalid input (fault on line " + std::to_string(ref.errorLine) +
               ")";
    if (input.points != ref.input.points) return "points differ from the reference reading";
    if (input.discs != ref.input.discs) return "discs differ from the reference reading";

    // countAll consumes what it is given.
    dc::Input consumed = input;
    const dc::HitCounts counts = dc::countAll(consumed);
    return checkCounts(input, counts, dc::formatReport(counts));
}

}  // namespace dcfuzz
