// measure: runs one program and writes how long it took and how much memory it held.
//
//   measure RESULT_FILE PROGRAM [ARGS...]
//
// Forks, execs PROGRAM (inheriting the working directory and standard streams), waits for it
// with wait4 and writes "EXIT WALL_NS MAXRSS_KB USER_US SYS_US" to RESULT_FILE. EXIT is the
// exit status, or 128 + the signal that ended it.
//
// Why bench/run.py needs this instead of calling os.wait4 itself: Linux copies the peak RSS
// of a process's old address space into its ru_maxrss when it execs, so a program started
// straight from Python reports at least the Python interpreter's peak. Forked from this
// small process, the inherited share is only this process's own few hundred kilobytes.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

namespace {

long long nowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: measure RESULT_FILE PROGRAM [ARGS...]\n");
        return 2;
    }
    const long long start = nowNs();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("measure: fork");
        return 2;
    }
    if (pid == 0) {
        execv(argv[2], argv + 2);
        std::perror("measure: exec");
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            std::perror("measure: wait4");
            return 2;
        }
    }
    const long long wall = nowNs() - start;
    const int exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);

    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror("measure: result file");
        return 2;
    }
    std::fprintf(
        out, "%d %lld %ld %lld %lld\n", exitCode, wall, usage.ru_maxrss,
        static_cast<long long>(usage.ru_utime.tv_sec) * 1'000'000 + usage.ru_utime.tv_usec,
        static_cast<long long>(usage.ru_stime.tv_sec) * 1'000'000 + usage.ru_stime.tv_usec);
    return std::fclose(out) == 0 ? 0 : 2;
}
