// The library's interface (include/disc_count/disc_count.hpp) over the program's components:
// the records are copied into the program's own, counted by countAll and read by the
// program's reader, so that the library's answers and messages are the program's.
#include <algorithm>
#include <cstddef>
#include <disc_count/disc_count.hpp>
#include <limits>
#include <memory>
#include <stdexcept>

#include "cli.hpp"
#include "containment.hpp"
#include "overlap.hpp"
#include "reader.hpp"
#include "records.hpp"
#include "report.hpp"
#include "sweep.hpp"

namespace disc_count {

namespace {

constexpr size_t kMaxRecords = std::numeric_limits<int32_t>::max();

Records recordsFrom(const dc::Input& input) {
    Records records;
    records.points.reserve(input.points.size());
    for (const dc::Point& p : input.points)
        records.points.push_back({p.x, p.y});
    records.discs.reserve(input.discs.size());
    for (const dc::Disc& d : input.discs)
        records.discs.push_back({d.cx, d.cy, d.r});
    return records;
}

ReadResult resultOf(bool ok, const dc::Input& input, const dc::InputError& error,
                    std::string_view source) {
    ReadResult result;
    if (ok) {
        result.records = recordsFrom(input);
    } else {
        result.error =
            ReadError{error.kind == dc::InputError::Kind::System ? ReadError::Kind::System
                                                                 : ReadError::Kind::Malformed,
                      std::string(source), error.line, error.message};
    }
    return result;
}

// The discs of non-negative radius, which are all that can hold a point or share one with
// another disc. Where some were left out (not all), `positions` maps the kept discs' indices
// back to the caller's; otherwise the indices are the caller's own.
struct KeptDiscs {
    std::vector<dc::Disc> discs;
    bool all = true;
    std::vector<size_t> positions;
};

KeptDiscs withoutNegativeRadii(std::span<const Disc> discs) {
    const bool allKept =
        std::none_of(discs.begin(), discs.end(), [](const Disc& d) { return d.r < 0; });
    KeptDiscs kept;
    kept.all = allKept;
    kept.discs.reserve(discs.size());
    for (size_t i = 0; i < discs.size(); ++i) {
        const Disc& d = discs[i];
        if (d.r < 0) continue;
        if (!allKept) kept.positions.push_back(i);
        kept.discs.push_back({d.cx, d.cy, d.r});
    }
    return kept;
}

size_t callerPosition(const KeptDiscs& kept, size_t index) {
    return kept.all ? index : kept.positions[index];
}

}  // namespace

bool holds(const Disc& disc, const Point& point) noexcept {
    return disc.r >= 0 && dc::holds(disc.cx, disc.cy, disc.r, point.x, point.y);
}

std::vector<int32_t> count(std::span<const Point> points, std::span<const Disc> discs) {
    if (points.size() > kMaxRecords || discs.size() > kMaxRecords)
        throw std::length_error("disc_count::count: more than 2^31 - 1 points or discs");
    dc::Input input;
    input.points.reserve(points.size());
    for (const Point& p : points)
        input.points.push_back({p.x, p.y});
    // Discs of negative radius hold nothing and stay out of the count.
    KeptDiscs kept = withoutNegativeRadii(discs);
    input.discs = std::move(kept.discs);
    dc::HitCounts hits = dc::countAll(input);
    if (kept.all) return hits;
    std::vector<int32_t> counts(discs.size(), 0);
    for (size_t id = 0; id < hits.size(); ++id)
        counts[callerPosition(kept, id)] = hits[id];
    return counts;
}

std::optional<DiscPair> findOverlap(std::span<const Disc> discs) {
    if (discs.size() > kMaxRecords)
        throw std::length_error("disc_count::findOverlap: more than 2^31 - 1 discs");
    // Discs of negative radius share no point with any disc: the check runs without them.
    const KeptDiscs kept = withoutNegativeRadii(discs);
    const std::optional<dc::DiscPair> met = dc::findOverlap(kept.discs);
    if (!met) return std::nullopt;
    return DiscPair{callerPosition(kept, static_cast<size_t>(met->first)),
                    callerPosition(kept, static_cast<size_t>(met->second))};
}

std::string ReadError::diagnostic() const {
    return dc::diagnosticLine(source, line, message);
}

int ReadError::exitStatus() const noexcept {
    return kind == Kind::System ? dc::kExitIoError : dc::kExitBadInput;
}

ReadResult parse(std::string_view text, std::string_view name) {
    // The source holds a 64 KiB buffer; keep it off the stack.
    const auto source = std::make_unique<dc::ByteSource>(dc::sourceFromMemory(text));
    dc::Input input;
    dc::InputError error;
    const bool ok = dc::readInput(*source, input, error);
    return resultOf(ok, input, error, name);
}

ReadResult readFile(const std::string& path) {
    dc::Input input;
    dc::InputError error;
    const bool ok = dc::readInputFile(path.c_str(), input, error);
    return resultOf(ok, input, error, path);
}

std::string formatReport(std::span<const int32_t> counts) {
    return dc::formatReport(counts);
}

}  // namespace disc_count
