// disc-count-relayout LAYOUT SEED < IN > OUT: the numbers of IN (a file.in) laid out as LAYOUT
// (see relayout.hpp), the same input to any reader. disc-count-relayout --list: the layout
// names, one per line. Exit status 0 on success, 1 on bad arguments, 2 when reading or writing
// fails; every failure prints one line "disc-count-relayout: ..." on standard error.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "relayout.hpp"

int main(int argc, char** argv) {
    const auto fail = [](int status, const std::string& message) {
        std::fprintf(stderr, "disc-count-relayout: %s\n", message.c_str());
        return status;
    };
    if (argc == 2 && std::string_view(argv[1]) == "--list") {
        for (const dc::relayout::Layout layout : dc::relayout::layouts())
            std::printf("%s\n", dc::relayout::layoutName(layout));
        return 0;
    }
    const char* const usage = " (usage: disc-count-relayout LAYOUT SEED < IN > OUT | --list)";
    if (argc != 3) return fail(1, std::string("two arguments expected") + usage);
    const auto layout = dc::relayout::layoutNamed(argv[1]);
    if (!layout) return fail(1, std::string("unknown layout '") + argv[1] + "'" + usage);
    uint64_t seed = 0;
    const std::string_view seedText = argv[2];
    const auto [end, ec] =
        std::from_chars(seedText.data(), seedText.data() + seedText.size(), seed);
    if (ec != std::errc{} || end != seedText.data() + seedText.size() || seedText.empty())
        return fail(
            1, "the seed must be a decimal number, not '" + std::string(seedText) + "'" + usage);
    std::string text;
    char chunk[1 << 16];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, stdin)) > 0;)
        text.append(chunk, got);
    if (std::ferror(stdin)) return fail(2, std::string("cannot read: ") + std::strerror(errno));
    const std::string out = dc::relayout::relayout(text, *layout, seed);
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0)
        return fail(2, std::string("cannot write: ") + std::strerror(errno));
    return 0;
}
