// Counts with disc-count's library as another program would: the point (3, 4) lies on the
// circle of the disc (0, 0, 5), so the count is {1}; a file.in is read too. Prints what it
// found and exits 0 only when both are right.
#include <cstdint>
#include <cstdio>
#include <disc_count/disc_count.hpp>
#include <vector>

int main() {
    const std::vector<disc_count::Point> points = {{3, 4}};
    const std::vector<disc_count::Disc> discs = {{0, 0, 5}};
    const std::vector<int32_t> counts = disc_count::count(points, discs);
    std::printf("count of (3, 4) in (0, 0, 5): %s", disc_count::formatReport(counts).c_str());
    if (counts != std::vector<int32_t>{1}) return 1;

    const disc_count::ReadResult read = disc_count::parse("1 1\n3 4\n0 0 5\n");
    if (!read.ok() || read.records.points != points || read.records.discs != discs) return 1;
    const disc_count::ReadResult missing = disc_count::readFile("no/such/file.in");
    std::printf("%s\n", missing.ok() ? "read a missing file" : missing.error->diagnostic().c_str());
    return missing.ok() || missing.error->exitStatus() != 2 ? 1 : 0;
}
