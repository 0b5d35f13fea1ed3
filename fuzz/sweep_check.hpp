// The sweep fuzz check: decodes arbitrary bytes into a small valid input and compares the
// program's counts with brute force, and the reader's reading of the input's text with the
// input itself. Used by the sweep_fuzz target (which aborts on a complaint) and by the replay
// test (which fails on one).
//
// The decoder aims at the cases the sweep can get wrong: radii of every binade up to 2^31 - 1,
// so that the rounding slack of large radii matters; centres anywhere in int32, including its
// ends; discs packed at exactly the clearance r1 + r2 + 1 next to each other; and points on the
// circles, inside the rounding margin, just outside it, on the sweep's open/close columns and at
// the centres. A disc is kept only when it keeps the clearance from every disc kept before it
// (an exact 128-bit test), so every decoded input is valid and brute force is exact.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "containment.hpp"
#include "oracle.hpp"
#include "reader.hpp"
#include "records.hpp"
#include "strategy.hpp"
#include "sweep.hpp"

namespace dcfuzz {

// Disc and point records are decoded one step at a time, up to kMaxDiscSteps and kMaxPoints;
// a lattice step adds many discs at once, up to kMaxDiscs in all, so that the active set sees
// more than 64 and more than 64^2 centres (its bitmap's second and third levels).
inline constexpr size_t kMaxDiscSteps = 64;
inline constexpr size_t kMaxDiscs = 5000;
inline constexpr size_t kMaxPoints = 256;

// Takes values from the fuzz bytes; once they run out every value is 0.
class ByteStream {
  public:
    explicit ByteStream(std::string_view bytes) : bytes_(bytes) {}

    bool empty() const { return pos_ >= bytes_.size(); }

    uint8_t byte() {
        return pos_ < bytes_.size() ? static_cast<uint8_t>(bytes_[pos_++]) : uint8_t{0};
    }

    uint32_t u32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | byte();
        return v;
    }

    int32_t i32() { return static_cast<int32_t>(u32()); }

    // A value in [0, bound), bound >= 1, from as few bytes as cover the range.
    uint64_t below(uint64_t bound) {
        uint64_t v = 0;
        for (uint64_t span = bound - 1; span != 0; span >>= 8)
            v = (v << 8) | byte();
        return v % bound;
    }

    // A value in [lo, hi].
    int64_t between(int64_t lo, int64_t hi) {
        return lo + static_cast<int64_t>(below(static_cast<uint64_t>(hi - lo) + 1));
    }

  private:
    std::string_view bytes_;
    size_t pos_ = 0;
};

inline constexpr int64_t kI32Min = std::numeric_limits<int32_t>::min();
inline constexpr int64_t kI32Max = std::numeric_limits<int32_t>::max();

inline bool fitsI32(int64_t v) {
    return v >= kI32Min && v <= kI32Max;
}

inline int32_t clampI32(int64_t v) {
    return static_cast<int32_t>(std::clamp(v, kI32Min, kI32Max));
}

// A radius: mostly uniform within a binade picked by the bytes, sometimes a boundary value
// (0, 1, where the slack starts, the largest radius).
inline int32_t decodeRadius(ByteStream& in) {
    static constexpr int32_t kSpecial[] = {
        0, 1, 2, 67'108'863, 67'108'864, 1'000'000'000, 2147483646, 2147483647};
    const uint8_t sel = in.byte();
    if (sel >= 248) return kSpecial[sel - 248];
    const int e = sel % 31;
    const int64_t lo = int64_t{1} << e;
    const int64_t hi = std::min<int64_t>(2 * lo - 1, kI32Max);
    return static_cast<int32_t>(in.between(lo, hi));
}

// The smallest t >= 0 with a*a + t*t >= target, for a >= 0 and target < 2^66.
inline int64_t ceilLeg(int64_t a, U128 target) {
    const U128 aa = U128{static_cast<uint64_t>(a)} * static_cast<uint64_t>(a);
    if (aa >= target) return 0;
    const U128 rest = target - aa;
    auto t = static_cast<int64_t>(isqrt(rest));
    while (U128{static_cast<uint64_t>(t)} * static_cast<uint64_t>(t) < rest)
        ++t;
    return t;
}

// An offset (dx, dy) with dx*dx + dy*dy >= reach*reach, close to that bound, in a direction
// chosen by the bytes: along an axis with a small sideways shift, or anywhere around.
inline void offsetAtLeast(ByteStream& in, int64_t reach, int64_t& dx, int64_t& dy) {
    const uint8_t how = in.byte();
    if (how & 1) {
        dx = reach;
        dy = in.between(-3, 3);
    } else {
        dx = in.between(0, reach);
        dy = ceilLeg(dx, U128{static_cast<uint64_t>(reach)} * static_cast<uint64_t>(reach));
    }
    if (how & 2) std::swap(dx, dy);
    if (how & 4) dx = -dx;
    if (how & 8) dy = -dy;
}

// A rows x cols lattice of discs of radius r, spaced 2r + 1 + gap apart (odd rows shifted by
// half a step when `shear`), from `origin`. Discs of one lattice keep the clearance by
// construction; each is checked only against the discs kept before that overlap the
// lattice's bounding box, so that thousands of discs cost little. A lattice that would need
// too many such checks is left out.
inline void addLattice(ByteStream& in, int32_t r, int64_t ox, int64_t oy,
                       std::vector<dc::Disc>& discs) {
    // Mostly a handful of discs; one lattice in 16 is up to 64 x 64.
    const int64_t sides = in.byte() >= 240 ? 64 : 6;
    const int64_t rows = 1 + in.byte() % sides;
    const int64_t cols = 1 + in.byte() % sides;
    const uint8_t shape = in.byte();
    const int64_t step = 2 * int64_t{r} + 1 + shape % 3;
    const bool shear = shape & 4;
    const int64_t left = ox - r;
    const int64_t right = ox + (cols - 1) * step + (shear ? step / 2 : 0) + r;
    const int64_t bottom = oy - r;
    const int64_t top = oy + (rows - 1) * step + r;
    std::vector<dc::Disc> nearby;
    for (const dc::Disc& d : discs)
        if (int64_t{d.cx} + d.r >= left - 1 && int64_t{d.cx} - d.r <= right + 1 &&
            int64_t{d.cy} + d.r >= bottom - 1 && int64_t{d.cy} - d.r <= top + 1)
            nearby.push_back(d);
    // A big lattice over a crowd of earlier discs would cost millions of checks: skip it.
    if (nearby.size() * static_cast<size_t>(rows * cols) > (size_t{1} << 18)) return;
    for (int64_t i = 0; i < rows; ++i)
        for (int64_t j = 0; j < cols && discs.size() < kMaxDiscs; ++j) {
            const int64_t cx = ox + j * step + (shear && (i & 1) ? step / 2 : 0);
            const int64_t cy = oy + i * step;
            if (!fitsI32(cx) || !fitsI32(cy)) continue;
            const dc::Disc d{static_cast<int32_t>(cx), static_cast<int32_t>(cy), r};
            if (std::all_of(nearby.begin(), nearby.end(),
                            [&](const dc::Disc& k) { return clearOf(k, d); }))
                discs.push_back(d);
        }
}

// One disc, or nothing when its centre would leave int32 or it would come too close to a
// disc already kept; or a lattice of discs.
inline void decodeDisc(ByteStream& in, std::vector<dc::Disc>& discs) {
    if (discs.size() >= kMaxDiscs) return;
    const int32_t r = decodeRadius(in);
    const uint8_t mode = in.byte() % 9;
    if (mode == 8) {
        // Small radii make large lattices; bring most down to a few units.
        const int32_t small = r < 64 ? r : static_cast<int32_t>(r % 64);
        const int32_t lr = in.byte() & 1 ? r : small;
        int64_t ox = in.i32();
        int64_t oy = in.i32();
        if (!discs.empty() && (in.byte() & 1)) {
            // Next to a kept disc, at the clearance.
            const dc::Disc& a = discs[in.below(discs.size())];
            ox = a.cx + int64_t{a.r} + lr + 1;
            oy = a.cy;
        }
        addLattice(in, lr, ox, oy, discs);
        return;
    }
    int64_t cx = 0;
    int64_t cy = 0;
    if (mode < 3 || discs.empty()) {
        cx = in.i32();
        cy = in.i32();
    } else if (mode == 3) {
        // Near the ends of int32 or near zero, one coordinate at a time.
        for (int64_t* c : {&cx, &cy}) {
            const uint8_t where = in.byte();
            const int64_t shift = in.byte();
            *c = where % 3 == 0 ? kI32Min + shift : where % 3 == 1 ? kI32Max - shift : shift - 128;
        }
    } else {
        // Packed against a kept disc at the clearance plus a small extra.
        const dc::Disc& a = discs[in.below(discs.size())];
        const uint8_t extraSel = in.byte();
        const int64_t extra = extraSel < 192 ? extraSel % 3 : extraSel;
        int64_t dx = 0;
        int64_t dy = 0;
        offsetAtLeast(in, int64_t{a.r} + r + 1 + extra, dx, dy);
        cx = a.cx + dx;
        cy = a.cy + dy;
    }
    if (!fitsI32(cx) || !fitsI32(cy)) return;
    const dc::Disc d{static_cast<int32_t>(cx), static_cast<int32_t>(cy), r};
    for (const dc::Disc& kept : discs)
        if (!clearOf(kept, d)) return;
    discs.push_back(d);
}

// A point relative to disc d, aimed at its boundary, its margin, its columns or its centre.
inline void pointNearDisc(ByteStream& in, const dc::Disc& d, int64_t& dx, int64_t& dy) {
    const int64_t r = d.r;
    const auto slack = static_cast<int64_t>(dc::roundingSlack(d.r));
    const uint8_t mode = in.byte();
    switch (mode % 6) {
        case 0: {
            // Near the circle anywhere around: s2 as close below r*r + k as whole numbers
            // allow, or the next point out.
            const uint8_t kSel = in.byte();
            const int64_t k = kSel % 4 == 0   ? 0
                              : kSel % 4 == 1 ? slack
                              : kSel % 4 == 2 ? slack + 1
                                              : in.between(-4, slack + 4);
            dx = in.between(0, r);
            const int64_t target = std::max<int64_t>(0, r * r + k - dx * dx);
            dy = static_cast<int64_t>(isqrt(static_cast<uint64_t>(target)));
            if (kSel & 0x80) ++dy;
            break;
        }
        case 1: {
            // On the axis column dx = r (or one off), shifted sideways by about sqrt(slack):
            // s2 = r*r + dy*dy straddles the end of the margin.
            dx = r + in.between(-1, 1);
            const auto root = static_cast<int64_t>(isqrt(static_cast<uint64_t>(slack)));
            dy = std::max<int64_t>(0, root + in.between(-2, 2));
            break;
        }
        case 2:
            dx = in.between(-2, 2);
            dy = in.between(-2, 2);
            break;
        case 3: {
            // On or next to the columns where the disc opens and closes.
            dx = r + in.between(-1, 1);
            const uint8_t ySel = in.byte();
            dy = ySel & 1 ? in.between(-2, 2) : in.between(-r, r);
            break;
        }
        default:
            // Anywhere in the bounding box.
            dx = in.between(-r - 1, r + 1);
            dy = in.between(-r - 1, r + 1);
            break;
    }
    const uint8_t flip = in.byte();
    if (flip & 1) std::swap(dx, dy);
    if (flip & 2) dx = -dx;
    if (flip & 4) dy = -dy;
}

// One point: near a kept disc, between two kept discs, at the ends of int32, a copy of an
// earlier point, or anywhere.
inline dc::Point decodePoint(ByteStream& in, const std::vector<dc::Disc>& discs,
                             const std::vector<dc::Point>& points, uint8_t mode) {
    if (mode < 4 && !discs.empty()) {
        const dc::Disc& d = discs[in.below(discs.size())];
        int64_t dx = 0;
        int64_t dy = 0;
        pointNearDisc(in, d, dx, dy);
        return {clampI32(d.cx + dx), clampI32(d.cy + dy)};
    }
    if (mode == 4 && discs.size() >= 2) {
        // In the gap between two discs, on the segment joining their centres, where the
        // margins of packed discs come closest.
        const dc::Disc& a = discs[in.below(discs.size())];
        const dc::Disc& b = discs[in.below(discs.size())];
        const long double t =
            (static_cast<long double>(a.r) + 0.5L) / (static_cast<long double>(a.r) + b.r + 1.0L);
        const auto x = static_cast<int64_t>(a.cx + t * (static_cast<long double>(b.cx) - a.cx));
        const auto y = static_cast<int64_t>(a.cy + t * (static_cast<long double>(b.cy) - a.cy));
        return {clampI32(x + in.between(-1, 1)), clampI32(y + in.between(-1, 1))};
    }
    if (mode == 5) {
        const uint8_t a = in.byte();
        const uint8_t b = in.byte();
        return {static_cast<int32_t>(a & 1 ? kI32Max - a / 2 : kI32Min + a / 2),
                static_cast<int32_t>(b & 1 ? kI32Max - b / 2 : kI32Min + b / 2)};
    }
    if (mode == 6 && !points.empty()) {
        const dc::Point p = points[in.below(points.size())];
        return {clampI32(int64_t{p.x} + in.between(-1, 1)), clampI32(int64_t{p.y})};
    }
    return {in.i32(), in.i32()};
}

// How the decoded input is written as text for the reader's round trip.
struct TextStyle {
    uint8_t bits = 0;
    uint32_t seed = 0;
};

// The decoded input and the style of its text.
struct Decoded {
    dc::Input input;
    TextStyle style;
};

// Decodes bytes into a valid input: a style header, then until the bytes run out one record
// per step, a disc or a point as the step's first byte says.
inline Decoded decodeInput(std::string_view bytes) {
    ByteStream in(bytes);
    Decoded out;
    out.style.bits = in.byte();
    out.style.seed = in.u32();
    auto& discs = out.input.discs;
    auto& points = out.input.points;
    size_t discSteps = 0;
    while (!in.empty() && (discSteps < kMaxDiscSteps || points.size() < kMaxPoints)) {
        const bool wantDisc = in.byte() & 1;
        if ((wantDisc && discSteps < kMaxDiscSteps) || points.size() >= kMaxPoints) {
            ++discSteps;
            decodeDisc(in, discs);
            continue;
        }
        const uint8_t mode = in.byte() % 9;
        const dc::Point p = decodePoint(in, discs, points, mode);
        points.push_back(p);
        if (mode == 8) {
            // A run of points from p along a row, a column or a diagonal: many points share
            // an x, or cross many discs' columns.
            const int64_t count = 1 + in.byte() % 32;
            const uint8_t dir = in.byte();
            const int64_t stride = dir & 8 ? in.between(0, 3) : in.between(0, 1 << 20);
            const int64_t sx = dir & 1 ? (dir & 2 ? -stride : stride) : 0;
            const int64_t sy = dir & 4 ? (dir & 2 ? stride : -stride) : 0;
            for (int64_t i = 1; i < count && points.size() < kMaxPoints; ++i)
                points.push_back({clampI32(p.x + i * sx), clampI32(p.y + i * sy)});
        }
    }
    return out;
}

// The input as file.in text, laid out as the style says: separators from all six white-space
// bytes, CRLF, '+' signs, leading zeros, negative counts for empty lists, trailing junk.
inline std::string styledText(const dc::Input& input, TextStyle style) {
    uint32_t state = style.seed | 1;
    const auto rand = [&state]() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    std::string s;
    const auto sep = [&](bool endOfRecord) {
        if (!(style.bits & 1)) {
            s += endOfRecord ? (style.bits & 2 ? "\r\n" : "\n") : " ";
            return;
        }
        static constexpr std::string_view kSpaces[] = {" ",  "\n", "\t",   "\r",
                                                       "\v", "\f", "\r\n", "  \n\t"};
        s += kSpaces[rand() % 8];
    };
    const auto number = [&](int64_t v) {
        if (v < 0) {
            s += '-';
        } else if ((style.bits & 8) && rand() % 2) {
            s += '+';
        }
        if ((style.bits & 4) && rand() % 2) s.append(rand() % 4 + 1, '0');
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, v < 0 ? -v : v).ptr;
        s.append(digits, end);
    };
    const auto count = [&](size_t size) {
        const bool negative = size == 0 && (style.bits & 16);
        number(negative ? -static_cast<int64_t>(rand() % 1000) - 1 : static_cast<int64_t>(size));
    };
    s.reserve(32 * (input.points.size() + input.discs.size()) + 64);
    if (style.bits & 32) sep(false);
    count(input.points.size());
    sep(false);
    count(input.discs.size());
    sep(true);
    for (const dc::Point& p : input.points) {
        number(p.x);
        sep(false);
        number(p.y);
        sep(true);
    }
    for (const dc::Disc& d : input.discs) {
        number(d.cx);
        sep(false);
        number(d.cy);
        sep(false);
        number(d.r);
        sep(true);
    }
    if (style.bits & 64) s += "junk after the last disc -7 x\x01\xff";
    if ((style.bits & 128) && !s.empty()) s.pop_back();  // no separator at the very end
    return s;
}

// Compares counts with the brute-force ones. Returns an empty string when they agree.
inline std::string diffCounts(const std::vector<int64_t>& truth, const dc::HitCounts& counts) {
    if (counts.size() != truth.size())
        return "got " + std::to_string(counts.size()) + " counts for " +
               std::to_string(truth.size()) + " discs";
    std::string diff;
    for (size_t j = 0; j < truth.size(); ++j)
        if (counts[j] != truth[j])
            diff += "disc " + std::to_string(j + 1) + ": got " + std::to_string(counts[j]) +
                    ", brute force " + std::to_string(truth[j]) + "\n";
    return diff;
}

// Compares counts with brute force for a valid input. Returns an empty string when they agree.
inline std::string compareWithBruteForce(const dc::Input& input, const dc::HitCounts& counts) {
    return diffCounts(bruteForceCounts(input.points, input.discs), counts);
}

// The whole check for one fuzz input. Returns an empty string when all is well, else what is
// wrong followed by the decoded input as file.in text.
inline std::string checkSweepBytes(std::string_view bytes) {
    const Decoded decoded = decodeInput(bytes);
    const dc::Input& input = decoded.input;
    const auto fail = [&](const std::string& what) {
        return what + "\ninput:\n" + inputText(input.points, input.discs);
    };

    // The decoder's own promise: without it brute force would not be the truth.
    if (!allClear(input.discs)) return fail("decoder kept discs closer than the clearance");
    const std::vector<int64_t> truth = bruteForceCounts(input.points, input.discs);
    int64_t held = 0;
    for (const int64_t t : truth)
        held += t;
    if (held > static_cast<int64_t>(input.points.size()))
        return fail("decoder made a point that two discs hold");

    // countAll held to every strategy this CPU can run, with its usual bands and, as these
    // inputs are too small for those, again with bands of a few discs, plain and bridged.
    const size_t perBand = 1 + (decoded.style.seed >> 4) % 8;
    for (const dc::Strategy strategy : dc::allStrategies()) {
        if (!dc::strategyRuns(strategy)) continue;
        for (const size_t bands : {dc::kDiscsPerBand, perBand, perBand + 1}) {
            dc::Input sweepInput = input;
            std::optional<dc::DiscPair> met;  // these discs are disjoint
            dc::CountTuning tuning = dc::tuningFor(strategy, bands);
            if (bands == perBand + 1) tuning.bridgedAbove = 1;  // bridged bands wherever they cut
            const dc::HitCounts counts = dc::countAll(sweepInput, tuning, &met);
            if (std::string diff = diffCounts(truth, counts); !diff.empty())
                return fail("countAll by " + std::string(dc::strategyName(strategy)) +
                            " with bands of " + std::to_string(bands) +
                            " discs differs from brute force:\n" + diff);
            if (met)
                return fail("countAll by " + std::string(dc::strategyName(strategy)) +
                            " says discs " + std::to_string(met->first) + " and " +
                            std::to_string(met->second) + " meet, which are disjoint");
        }
    }
    // The cell count with its grid of listed columns and rows wherever its cells would be
    // widened (the inputs are seldom crowded enough to reach it otherwise).
    {
        dc::Input cellsInput = input;
        std::optional<dc::DiscPair> met;
        dc::CountTuning tuning = dc::tuningFor(dc::Strategy::Cells);
        tuning.cellTuning.widenedCrowding = 0;
        const dc::HitCounts counts = dc::countAll(cellsInput, tuning, &met);
        if (std::string diff = diffCounts(truth, counts); !diff.empty())
            return fail("countAll by cells on listed columns and rows differs from brute force:\n" +
                        diff);
        if (met) return fail("countAll by cells on listed columns and rows says two discs meet");
    }

    // countAll holds few discs in a list and turns to the bitmap only past its capacity, which
    // these inputs seldom reach: the sweep again with the bitmap alone or a list of a few
    // discs (SSE2 or AVX2 passes), so that every form and the moves between them are checked.
    if (!input.discs.empty() && !input.points.empty()) {
        const uint32_t pick = decoded.style.seed >> 8;
        const dc::SweepTuning tuning{pick % 3 == 0 ? 0 : 1 + (pick >> 2) % 8, pick % 3 == 2};
        dc::ActiveDiscSet set = dc::makeActiveDiscSet(input.discs);
        const dc::EventQueue events = dc::makeEventQueue(set.discs);
        std::vector<dc::Point> sorted = input.points;
        dc::sortPoints(sorted);
        const dc::HitCounts again = dc::countHits(sorted, set, events, tuning);
        if (std::string diff = diffCounts(truth, again); !diff.empty())
            return fail("countHits with a list of " + std::to_string(tuning.listCapacity) +
                        (tuning.wideLists ? " (AVX2)" : "") + " differs from brute force:\n" +
                        diff);
    }

    const std::string text = styledText(input, decoded.style);
    const auto source = std::make_unique<dc::ByteSource>(dc::sourceFromMemory(text));
    dc::Input back;
    dc::InputError error;
    const int64_t sizeHint = decoded.style.seed & 2 ? static_cast<int64_t>(text.size()) : 0;
    if (!dc::readInput(*source, back, error, sizeHint))
        return fail("reader rejects the input's text (line " + std::to_string(error.line) + ": " +
                    error.message + "); text: " + escapeBytes(text));
    if (back.points != input.points || back.discs != input.discs)
        return fail("reader reads the input's text back differently; text: " + escapeBytes(text));
    return {};
}

}  // namespace dcfuzz
