// Helpers for the tests that run the built program: a scratch directory that is removed when
// the test ends, and a runner that starts disc-count inside such a directory with its standard
// output and standard error captured. The child is started with fork/exec and an argument
// vector, never through a shell, so no input text is ever interpreted as a command.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// AddressSanitizer's shadow memory needs far more address space than any limit set here.
#if defined(__SANITIZE_ADDRESS__)
#define DISC_COUNT_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DISC_COUNT_TEST_ASAN 1
#endif
#endif

namespace dc::test {

// A fresh directory under the system's temporary directory, removed with its contents.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "disc-count-XXXXXX");
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
        path_ = pattern;
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }

    const std::filesystem::path& path() const { return path_; }

    // Writes `bytes` to the file `name` inside the directory, replacing it.
    std::filesystem::path write(const std::string& name, std::string_view bytes) const {
        const std::filesystem::path p = path_ / name;
        std::ofstream f(p, std::ios::binary | std::ios::trunc);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!f) throw std::runtime_error("cannot write " + p.string());
        return p;
    }

  private:
    std::filesystem::path path_;
};

inline std::string readWholeFile(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// Bytes shown in failure messages: control and non-ASCII bytes escaped, long text cut.
inline std::string printable(std::string_view bytes, size_t limit = 1500) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < bytes.size() && i < limit; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == '\n') {
            out += "\\n\n";
        } else if (b >= 0x20 && b < 0x7f && b != '\\') {
            out.push_back(static_cast<char>(b));
        } else {
            out += "\\x";
            out.push_back(kHex[b >> 4]);
            out.push_back(kHex[b & 15]);
        }
    }
    if (bytes.size() > limit) out += "... (" + std::to_string(bytes.size()) + " bytes in all)";
    return out;
}

struct RunOptions {
    std::vector<std::string> args;  // after the program name
    std::string stdoutPath;         // when set, standard output goes there and is not captured
    // Called in the parent after the child has started and before waiting for it (to feed a
    // FIFO, for instance).
    std::function<void()> whileRunning;
};

struct RunResult {
    std::string command;
    int status = -1;  // exit status, or 128 + signal number when killed by a signal
    std::string out;
    std::string err;

    // Everything needed to understand a failure.
    std::string describe(std::string_view input) const {
        return "command: " + command + "\ninput:\n" + printable(input) +
               "\nstatus: " + std::to_string(status) + "\nstdout:\n" + printable(out) +
               "\nstderr:\n" + printable(err) + "\n";
    }
};

// The address space the program may use when it is not built with AddressSanitizer. A run that
// tried to reserve room for billions of records would fail under it instead of quietly
// overcommitting.
inline constexpr rlim_t kAddressSpaceLimit = rlim_t{1} << 30;

// Runs the built program with `dir` as its working directory.
inline RunResult runProgramIn(const std::filesystem::path& dir, const RunOptions& options = {}) {
    const TempDir capture;
    const std::string outPath =
        options.stdoutPath.empty() ? (capture.path() / "stdout").string() : options.stdoutPath;
    const std::string errPath = (capture.path() / "stderr").string();
    const std::string bin = DISC_COUNT_BIN;
    const std::string cwd = dir.string();

    // Everything the child needs is prepared before fork: it only makes system calls.
    std::vector<std::string> argvStore{bin};
    argvStore.insert(argvStore.end(), options.args.begin(), options.args.end());
    std::vector<char*> argv;
    RunResult result;
    result.command = "cd " + cwd + " &&";
    for (std::string& a : argvStore) {
        argv.push_back(a.data());
        result.command += " '" + a + "'";
    }
    if (!options.stdoutPath.empty()) result.command += " >" + options.stdoutPath;
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (pid == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || ::dup2(out, STDOUT_FILENO) < 0 ||
            ::dup2(err, STDERR_FILENO) < 0 || ::chdir(cwd.c_str()) != 0)
            ::_exit(126);
        // The program must see the default SIGPIPE whatever the test process chose.
        ::signal(SIGPIPE, SIG_DFL);
#if !defined(DISC_COUNT_TEST_ASAN)
        const rlimit limit{kAddressSpaceLimit, kAddressSpaceLimit};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
#endif
        ::execv(bin.c_str(), argv.data());
        ::_exit(127);
    }
    if (options.whileRunning) options.whileRunning();
    int wstatus = 0;
    while (::waitpid(pid, &wstatus, 0) < 0) {
        if (errno != EINTR)
            throw std::runtime_error(std::string("waitpid: ") + std::strerror(errno));
    }
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    if (options.stdoutPath.empty()) result.out = readWholeFile(outPath);
    result.err = readWholeFile(errPath);
    return result;
}

// Runs the program in a fresh directory whose file.in holds `input`.
inline RunResult runOnInput(std::string_view input, const RunOptions& options = {}) {
    const TempDir dir;
    dir.write("file.in", input);
    return runProgramIn(dir.path(), options);
}

}  // namespace dc::test
