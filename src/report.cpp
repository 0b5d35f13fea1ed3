#include "report.hpp"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace dc {

namespace {

// Appends the lines for `counts` through `sink(data, size)`, which receives full chunks of
// at most kChunk bytes and returns 0 or an errno.
constexpr size_t kChunk = 1 << 16;

// The lines of counts below 100, which most discs have, ready to copy: four bytes each (the
// buffer always has room for them), of which the line takes `length`. A table lookup in place
// of the general conversion, whose branches on the number of digits mispredict from one
// count to the next.
struct ShortLines {
    char text[100][4] = {};
    uint8_t length[100] = {};
    constexpr ShortLines() {
        for (int c = 0; c < 100; ++c) {
            int n = 0;
            if (c >= 10) text[c][n++] = static_cast<char>('0' + c / 10);
            text[c][n++] = static_cast<char>('0' + c % 10);
            text[c][n++] = '\n';
            length[c] = static_cast<uint8_t>(n);
        }
    }
};
inline constexpr ShortLines kShortLines;

template <typename Sink>
int emit(std::span<const int32_t> counts, Sink&& sink) {
    std::array<char, kChunk> buf;
    size_t used = 0;
    for (const int32_t c : counts) {
        if (buf.size() - used < 16) {  // an int32 with its sign and newline takes at most 12
            if (const int err = sink(buf.data(), used)) return err;
            used = 0;
        }
        char* const start = buf.data() + used;
        if (static_cast<uint32_t>(c) < 100) {
            std::memcpy(start, kShortLines.text[c], 4);
            used += kShortLines.length[c];
            continue;
        }
        char* end = std::to_chars(start, buf.data() + buf.size(), c).ptr;
        *end++ = '\n';
        used += static_cast<size_t>(end - start);
    }
    return used ? sink(buf.data(), used) : 0;
}

}  // namespace

std::string formatReport(std::span<const int32_t> counts) {
    std::string out;
    emit(counts, [&](const char* data, size_t size) {
        out.append(data, size);
        return 0;
    });
    return out;
}

int writeReport(int fd, std::span<const int32_t> counts) {
    return emit(counts, [fd](const char* data, size_t size) {
        while (size > 0) {
            const ssize_t n = ::write(fd, data, size);
            if (n < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            data += n;
            size -= static_cast<size_t>(n);
        }
        return 0;
    });
}

}  // namespace dc
