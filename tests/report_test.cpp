// The report against a plain formatting (snprintf, one line per count): short counts from
// their table and longer ones from the general conversion, side by side and across the
// writer's buffer boundaries, and written to a file exactly as formatted.
#include "report.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace {

std::string plainReport(const std::vector<int32_t>& counts) {
    std::string out;
    char line[16];
    for (const int32_t c : counts) {
        std::snprintf(line, sizeof line, "%d\n", c);
        out += line;
    }
    return out;
}

TEST(Report, MatchesPlainFormatting) {
    std::vector<int32_t> counts;
    for (int32_t c = -12; c <= 1'200; ++c)
        counts.push_back(c);
    for (const int32_t c : {std::numeric_limits<int32_t>::min(),
                            std::numeric_limits<int32_t>::max(), 99, 100, 9, 10, 0, 1'000'000'000})
        counts.push_back(c);
    std::mt19937 rng(7);
    // Enough lines to fill the writer's buffer many times, mostly short ones.
    for (int i = 0; i < 100'000; ++i)
        counts.push_back(static_cast<int32_t>(rng() % 8 == 0 ? rng() : rng() % 120));
    const std::string expected = plainReport(counts);
    EXPECT_EQ(dc::formatReport(counts), expected);

    const dc::test::TempDir dir;
    const auto path = dir.path() / "report";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(dc::writeReport(fd, counts), 0);
    ::close(fd);
    EXPECT_EQ(dc::test::readWholeFile(path), expected);
    EXPECT_EQ(dc::formatReport({}), "");
}

}  // namespace
