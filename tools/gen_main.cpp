// disc-count-gen SHAPE SEED POINTS DISCS: writes one generated input to standard output.
// disc-count-gen --list: prints the shape names, one per line.
// disc-count-gen --help: prints the usage and one line about each shape.
// Exit status 0 on success, 1 on bad arguments, 2 when the output cannot be written or memory
// runs out; every failure prints one line "disc-count-gen: ..." on standard error.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <string_view>

#include "generator.hpp"

namespace {

constexpr int kExitBadArguments = 1;
constexpr int kExitFailure = 2;

int fail(int status, const std::string& message) {
    std::fprintf(stderr, "disc-count-gen: %s\n", message.c_str());
    return status;
}

int usage(const std::string& problem) {
    return fail(kExitBadArguments,
                problem + " (usage: disc-count-gen SHAPE SEED POINTS DISCS | --list | --help)");
}

std::string helpText() {
    using namespace dc::gen;
    std::string text =
        "usage: disc-count-gen SHAPE SEED POINTS DISCS\n"
        "       disc-count-gen --list    (the shape names, one per line)\n"
        "Writes one valid input: POINTS points and DISCS pairwise-disjoint discs (clear of\n"
        "each other by at least 1), coordinates within +-1e9, radii in [1, 1e9]. The same\n"
        "arguments always give the same file. SHAPE is NAME, or NAME-K for a shape that takes\n"
        "a parameter K (default in brackets), optionally followed by -sorted (records in sweep\n"
        "order: points by x, discs by cx - r) or -reversed (the reverse): crowd-257,\n"
        "hex-sorted, stagger-reversed.\nshapes:\n";
    for (Shape s : allShapes()) {
        std::string name(shapeName(s));
        if (defaultParameter(s) != 0) name += "-K [" + std::to_string(defaultParameter(s)) + "]";
        name.resize(std::max<size_t>(name.size() + 1, 20), ' ');
        text += "  " + name + std::string(shapeSummary(s)) + "\n";
    }
    return text;
}

// The whole of `text` as a decimal number of type T, or false.
template <class T>
bool parseNumber(std::string_view text, T& value) {
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size();
}

// Writes all of `bytes` to standard output and flushes; false with errno set on failure.
bool writeAll(std::string_view bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) return false;
    return std::fflush(stdout) == 0 && !std::ferror(stdout);
}

int run(int argc, char** argv) {
    using namespace dc::gen;
    if (argc == 2 && std::string_view(argv[1]) == "--help") {
        if (!writeAll(helpText()))
            return fail(kExitFailure, std::string("write error: ") + std::strerror(errno));
        return 0;
    }
    if (argc == 2 && std::string_view(argv[1]) == "--list") {
        std::string names;
        for (Shape s : allShapes())
            names.append(shapeName(s)).push_back('\n');
        if (!writeAll(names))
            return fail(kExitFailure, std::string("write error: ") + std::strerror(errno));
        return 0;
    }
    if (argc != 5) return usage("expected 4 arguments");
    const auto shape = parseShapeName(argv[1]);
    if (!shape) return usage(std::string("unknown shape '") + argv[1] + "' (see --help)");
    uint64_t seed = 0;
    if (!parseNumber(argv[2], seed)) {
        return usage(std::string("SEED must be a decimal number in [0, 2^64), not '") + argv[2] +
                     "'");
    }
    int64_t points = 0;
    if (!parseNumber(argv[3], points) || points < 0 || points > kMaxPoints) {
        return usage(std::string("POINTS must be in [0, ") + std::to_string(kMaxPoints) +
                     "], not '" + argv[3] + "'");
    }
    int64_t discs = 0;
    if (!parseNumber(argv[4], discs) || discs < 0 || discs > kMaxDiscs) {
        return usage(std::string("DISCS must be in [0, ") + std::to_string(kMaxDiscs) + "], not '" +
                     argv[4] + "'");
    }
    const std::string text = formatInput(generate(*shape, seed, points, discs));
    if (!writeAll(text)) {
        return fail(kExitFailure, std::string("write error: ") + std::strerror(errno));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        return fail(kExitFailure, "out of memory");
    } catch (const std::exception& e) {
        return fail(kExitFailure, e.what());
    }
}
