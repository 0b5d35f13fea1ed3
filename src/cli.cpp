#include "cli.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "reader.hpp"
#include "report.hpp"
#include "sweep.hpp"

namespace dc {

namespace {

int complain(int errFd, const char* path, int64_t line, const std::string& what, int status) {
    std::string msg = "disc-count: ";
    msg.append(path);
    if (line > 0) msg.append(":").append(std::to_string(line));
    msg.append(": ").append(what).append("\n");
    // Nothing useful is left to do if even this write fails.
    [[maybe_unused]] const ssize_t n = ::write(errFd, msg.data(), msg.size());
    return status;
}

struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
};

}  // namespace

int runProgram(const char* inputPath, int outFd, int errFd) {
    try {
        const int fd = ::open(inputPath, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return complain(errFd, inputPath, 0,
                            std::string("cannot open: ") + std::strerror(errno), kExitIoError);
        const FdCloser closer{fd};

        struct stat st {};
        const int64_t sizeHint = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? st.st_size : 0;

        // The buffer is large; keep it off the stack.
        auto source = std::make_unique<ByteSource>(sourceFromFd(fd));
        Input input;
        InputError error;
        if (!readInput(*source, input, error, sizeHint))
            return complain(errFd, inputPath, error.line, error.message,
                            error.kind == InputError::Kind::System ? kExitIoError : kExitBadInput);
        source.reset();

        const HitCounts hits = countAll(input);
        if (const int err = writeReport(outFd, hits))
            return complain(errFd, inputPath, 0,
                            std::string("cannot write the report: ") + std::strerror(err),
                            kExitIoError);
        return kExitOk;
    } catch (const std::bad_alloc&) {
        return complain(errFd, inputPath, 0, "out of memory", kExitIoError);
    }
}

}  // namespace dc
