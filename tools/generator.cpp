// The input generator. Each shape places its discs by a construction that keeps the clearance
// by design (cells, slots, a packed row) or by an exact test against the discs placed so far,
// then draws points from a per-shape mix of kinds (inside a disc, on or next to a circle,
// uniform). Points and discs are shuffled at the end so that input order says nothing about
// position.
#include "generator.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "containment.hpp"

namespace dc::gen {

namespace {

__extension__ typedef unsigned __int128 U128;

// xoshiro256** seeded through splitmix64: small, fast, and the same on every platform.
class Rng {
  public:
    explicit Rng(uint64_t seed) {
        for (auto& word : state_)
            word = splitmix(seed);
    }

    uint64_t next() {
        const uint64_t result = std::rotl(state_[1] * 5, 7) * 9;
        const uint64_t t = state_[1] << 17;
        state_[2] ^= state_[0];
        state_[3] ^= state_[1];
        state_[1] ^= state_[2];
        state_[0] ^= state_[3];
        state_[2] ^= t;
        state_[3] = std::rotl(state_[3], 45);
        return result;
    }

    // Uniform in [0, n), n >= 1, without bias (Lemire's multiply-and-reject).
    uint64_t below(uint64_t n) {
        U128 m = U128{next()} * n;
        auto low = static_cast<uint64_t>(m);
        if (low < n) {
            const uint64_t threshold = (0 - n) % n;
            while (low < threshold) {
                m = U128{next()} * n;
                low = static_cast<uint64_t>(m);
            }
        }
        return static_cast<uint64_t>(m >> 64);
    }

    // Uniform in [lo, hi], lo <= hi.
    int64_t between(int64_t lo, int64_t hi) {
        const auto span = static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo);
        return lo + static_cast<int64_t>(
                        span == std::numeric_limits<uint64_t>::max() ? next() : below(span + 1));
    }

    bool chance(uint64_t numerator, uint64_t denominator) { return below(denominator) < numerator; }

    // Spread evenly over the binary scales of [lo, hi] (1 <= lo <= hi), then uniform within
    // the chosen scale: small radii are as common as large ones.
    int64_t logUniform(int64_t lo, int64_t hi) {
        const int wlo = std::bit_width(static_cast<uint64_t>(lo));
        const int whi = std::bit_width(static_cast<uint64_t>(hi));
        const int w = static_cast<int>(between(wlo, whi));
        const int64_t from = std::max(lo, int64_t{1} << (w - 1));
        const int64_t to = std::min(hi, (int64_t{1} << w) - 1);
        return between(from, to);
    }

    template <class T>
    void shuffle(std::vector<T>& v) {
        for (size_t i = v.size(); i > 1; --i)
            std::swap(v[i - 1], v[below(i)]);
    }

  private:
    static uint64_t splitmix(uint64_t& x) {
        uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

    std::array<uint64_t, 4> state_{};
};

constexpr int64_t kSpan = 2 * kCoordLimit;  // width of the field [-1e9, 1e9]

bool inField(int64_t v) {
    return v >= -kCoordLimit && v <= kCoordLimit;
}

bool inField(int64_t x, int64_t y) {
    return inField(x) && inField(y);
}

Point makePoint(int64_t x, int64_t y) {
    return Point{static_cast<int32_t>(x), static_cast<int32_t>(y)};
}

Disc makeDisc(int64_t cx, int64_t cy, int64_t r) {
    return Disc{static_cast<int32_t>(cx), static_cast<int32_t>(cy), static_cast<int32_t>(r)};
}

int64_t sq(int64_t v) {
    return v * v;
}

// The offset (dx, dy) turned by one of the eight symmetries of the square lattice.
std::pair<int64_t, int64_t> symmetric(Rng& rng, int64_t dx, int64_t dy) {
    const auto s = rng.below(8);
    if (s & 1) std::swap(dx, dy);
    if (s & 2) dx = -dx;
    if (s & 4) dy = -dy;
    return {dx, dy};
}

// A point within disc d (and within the field), uniform over the disc's lattice points.
Point insidePoint(Rng& rng, const Disc& d) {
    for (int attempt = 0; attempt < 64; ++attempt) {
        const int64_t dx = rng.between(-d.r, d.r);
        const int64_t dy = rng.between(-d.r, d.r);
        if (sq(dx) + sq(dy) <= sq(d.r) && inField(d.cx + dx, d.cy + dy)) {
            return makePoint(d.cx + dx, d.cy + dy);
        }
    }
    return makePoint(d.cx, d.cy);
}

// A point on the circle of d or one lattice step inside or outside it: an axis end, or the
// last lattice point inside the circle above a random dx, or the first one past it.
Point boundaryPoint(Rng& rng, const Disc& d) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        int64_t dx = 0;
        int64_t dy = 0;
        if (rng.chance(1, 3)) {
            dx = d.r + rng.between(-1, 1);
        } else {
            dx = rng.between(0, d.r);
            dy = static_cast<int64_t>(isqrt(static_cast<uint64_t>(sq(d.r) - sq(dx))));
            dy += rng.between(0, 1);
        }
        const auto [ox, oy] = symmetric(rng, dx, dy);
        if (inField(d.cx + ox, d.cy + oy)) return makePoint(d.cx + ox, d.cy + oy);
    }
    return makePoint(d.cx, d.cy);
}

// A point just left of, on, or just right of where the sweep opens or closes disc d.
Point eventPoint(Rng& rng, const Disc& d) {
    static constexpr std::array<int64_t, 4> kOffsets{-1, 0, 0, 1};
    for (int attempt = 0; attempt < 16; ++attempt) {
        const int64_t side = rng.chance(1, 2) ? d.r : -int64_t{d.r};
        const int64_t x = d.cx + side + kOffsets[rng.below(4)];
        const int64_t y = d.cy + rng.between(-2, 2);
        if (inField(x, y)) return makePoint(x, y);
    }
    return makePoint(d.cx, d.cy);
}

Point uniformPoint(Rng& rng, int64_t x0, int64_t x1, int64_t y0, int64_t y1) {
    return makePoint(rng.between(x0, x1), rng.between(y0, y1));
}

Point fieldPoint(Rng& rng) {
    return uniformPoint(rng, -kCoordLimit, kCoordLimit, -kCoordLimit, kCoordLimit);
}

const Disc& anyDisc(Rng& rng, const std::vector<Disc>& discs) {
    return discs[rng.below(discs.size())];
}

int64_t maxRadius(const std::vector<Disc>& discs) {
    int64_t m = 0;
    for (const auto& d : discs)
        m = std::max<int64_t>(m, d.r);
    return m;
}

// Picks an index by integer weights.
template <size_t K>
size_t pick(Rng& rng, const std::array<uint64_t, K>& weights) {
    uint64_t total = 0;
    for (auto w : weights)
        total += w;
    uint64_t x = rng.below(total);
    for (size_t i = 0; i < K; ++i) {
        if (x < weights[i]) return i;
        x -= weights[i];
    }
    return K - 1;
}

// Keeps discs for rejection sampling and answers "may this disc go here?" exactly. Discs of
// any radius go to a short list that every query scans; small discs (r <= kSmallMaxR) go to
// a dense grid of square cells, where a small disc can only conflict with small discs in the
// 3 x 3 cells around its centre (cells are at least 2 * (kSmallMaxR + 1) wide). The grid has
// about four cells per small disc expected, so a query reads few discs. Large discs must all be
// placed before the first small one, so that a large disc never has to be tested against the grid.
// When many small discs are to come, the cells that lie wholly inside a large disc are dropped from
// the centres offered, so that crowded fields do not waste attempts.
class Placer {
  public:
    static constexpr int64_t kSmallMaxR = (int64_t{1} << 19) - 1;

    Placer(std::vector<Disc>& out, int64_t smallCount) : out_(out) {
        while (shift_ < 30 && sq(cellsPerSide(shift_)) > 4 * std::max<int64_t>(smallCount, 16)) {
            ++shift_;
        }
        cells_ = cellsPerSide(shift_);
    }

    bool fits(const Disc& d) const {
        for (const auto& other : large_) {
            const int64_t reach = int64_t{d.r} + other.r;
            if (std::abs(int64_t{d.cx} - other.cx) > reach ||
                std::abs(int64_t{d.cy} - other.cy) > reach) {
                continue;
            }
            if (!pairSeparated(d, other)) return false;
        }
        if (head_.empty()) return true;
        const int64_t gx = cellOf(d.cx);
        const int64_t gy = cellOf(d.cy);
        for (int64_t y = std::max<int64_t>(gy - 1, 0); y <= std::min(gy + 1, cells_ - 1); ++y) {
            for (int64_t x = std::max<int64_t>(gx - 1, 0); x <= std::min(gx + 1, cells_ - 1); ++x) {
                for (int32_t i = head_[y * cells_ + x]; i >= 0; i = small_[i].next) {
                    if (!pairSeparated(d, small_[i].disc)) return false;
                }
            }
        }
        return true;
    }

    void addLarge(const Disc& d) {
        if (!small_.empty()) throw std::logic_error("Placer: large disc after small ones");
        large_.push_back(d);
        out_.push_back(d);
    }

    void addSmall(const Disc& d) {
        if (d.r > kSmallMaxR) throw std::logic_error("Placer: small disc too large");
        if (head_.empty()) head_.assign(static_cast<size_t>(cells_ * cells_), -1);
        const int64_t cell = cellOf(d.cy) * cells_ + cellOf(d.cx);
        small_.push_back({d, head_[cell]});
        head_[cell] = static_cast<int32_t>(small_.size() - 1);
        out_.push_back(d);
    }

    // Announces `count` small discs after the large ones. For many, lists the cells not
    // wholly covered by a large disc: a centre c in such a cell has |c - L| < L.r + 1 for
    // that large disc L, too close for any radius.
    void expectSmall(int64_t count) {
        if (count < 20'000 || large_.empty()) return;
        std::vector<uint8_t> covered(static_cast<size_t>(cells_ * cells_), 0);
        for (const Disc& l : large_) {
            const int64_t reach = int64_t{l.r} + 1;
            for (int64_t gy = cellOf(std::max(l.cy - reach, -kCoordLimit));
                 gy <= cellOf(std::min(l.cy + reach, kCoordLimit)); ++gy) {
                for (int64_t gx = cellOf(std::max(l.cx - reach, -kCoordLimit));
                     gx <= cellOf(std::min(l.cx + reach, kCoordLimit)); ++gx) {
                    const int64_t fx =
                        std::max(std::abs(cellLow(gx) - l.cx), std::abs(cellHigh(gx) - l.cx));
                    const int64_t fy =
                        std::max(std::abs(cellLow(gy) - l.cy), std::abs(cellHigh(gy) - l.cy));
                    if (fx * fx + fy * fy < reach * reach) covered[gy * cells_ + gx] = 1;
                }
            }
        }
        for (int64_t c = 0; c < cells_ * cells_; ++c) {
            if (!covered[c]) open_.push_back(static_cast<uint32_t>(c));
        }
    }

    // A random centre for radius r, inset so that the disc stays in the field when it can
    // (then every point on its circle is a valid point): uniform over the field, or over the
    // cells that expectSmall left open. nullopt when the cell drawn has no room for it.
    std::optional<Disc> randomDisc(Rng& rng, int64_t r, bool inset) const {
        const int64_t margin = inset ? std::min(r, kCoordLimit) : 0;
        int64_t lo = -kCoordLimit + margin;
        int64_t hi = kCoordLimit - margin;
        if (open_.empty() || r > kSmallMaxR) {
            return makeDisc(rng.between(lo, hi), rng.between(lo, hi), r);
        }
        const uint32_t cell = open_[rng.below(open_.size())];
        const int64_t gx = cell % cells_;
        const int64_t gy = cell / cells_;
        const int64_t x0 = std::max(lo, cellLow(gx)), x1 = std::min(hi, cellHigh(gx));
        const int64_t y0 = std::max(lo, cellLow(gy)), y1 = std::min(hi, cellHigh(gy));
        if (x0 > x1 || y0 > y1) return std::nullopt;
        return makeDisc(rng.between(x0, x1), rng.between(y0, y1), r);
    }

  private:
    static int64_t cellsPerSide(int shift) { return (kSpan >> shift) + 1; }

    int64_t cellOf(int64_t v) const { return (v + kCoordLimit) >> shift_; }
    int64_t cellLow(int64_t g) const { return -kCoordLimit + (g << shift_); }
    int64_t cellHigh(int64_t g) const {
        return std::min(cellLow(g) + (int64_t{1} << shift_) - 1, kCoordLimit);
    }

    struct Node {
        Disc disc;
        int32_t next;  // the next small disc in the same cell, or -1
    };

    int shift_ = 20;  // cells are 2^shift_ wide; 2^20 = 2 * (kSmallMaxR + 1)
    int64_t cells_ = 0;
    std::vector<Disc>& out_;
    std::vector<Disc> large_;
    std::vector<Node> small_;
    std::vector<int32_t> head_;   // per cell: its last small disc, or -1
    std::vector<uint32_t> open_;  // cells offered for centres of small discs
};

// Places a disc of radius about r by rejection, halving the radius after every `tries`
// misses. Returns the disc placed.
template <class MakeRadius>
Disc placeByRejection(Rng& rng, Placer& placer, int64_t r, bool large, bool inset, int tries,
                      MakeRadius&& finalRadius) {
    for (int64_t round = 0;; ++round) {
        const int64_t radius = finalRadius(r);
        for (int attempt = 0; attempt < tries; ++attempt) {
            const std::optional<Disc> d = placer.randomDisc(rng, radius, inset);
            if (d && placer.fits(*d)) {
                if (large) {
                    placer.addLarge(*d);
                } else {
                    placer.addSmall(*d);
                }
                return *d;
            }
        }
        if (r > 1) {
            r = std::max<int64_t>(1, r / 2);
        } else if (round > 1'000'000) {
            throw std::runtime_error("generate: no room left for another disc");
        }
    }
}

// A centre coordinate for radius r in the slot [start, start + width - 1], which it must not
// leave: a third of the time at its low end, a third at its high end, else anywhere. Discs at
// the facing ends of adjacent slots are exactly at clearance.
int64_t inSlot(Rng& rng, int64_t start, int64_t width, int64_t r) {
    const int64_t lo = start + r;
    const int64_t hi = start + width - 1 - r;
    switch (rng.below(3)) {
        case 0:
            return lo;
        case 1:
            return hi;
        default:
            return rng.between(lo, hi);
    }
}

// The smallest g with g * g >= n.
int64_t ceilSqrt(int64_t n) {
    auto g = static_cast<int64_t>(isqrt(static_cast<uint64_t>(n)));
    if (g * g < n) ++g;
    return g;
}

// ---- grid -------------------------------------------------------------------------------

// Discs in distinct cells of a g x g grid, each inside its cell (often against a side of it),
// so any two discs are separated by at least their radii plus one, many by exactly that.
Input makeGrid(Rng& rng, int64_t nPoints, int64_t nDiscs) {
    Input in;
    if (nDiscs > 0) {
        const int64_t g = ceilSqrt(nDiscs);
        const int64_t side = kSpan / g;
        std::vector<uint32_t> cells(static_cast<size_t>(g * g));
        std::iota(cells.begin(), cells.end(), 0u);
        for (int64_t i = 0; i < nDiscs; ++i) {
            std::swap(cells[i], cells[i + rng.below(cells.size() - i)]);
            const int64_t x0 = -kCoordLimit + (cells[i] % g) * side;
            const int64_t y0 = -kCoordLimit + (cells[i] / g) * side;
            const int64_t r = rng.logUniform(1, std::min((side - 1) / 2, kRadiusLimit));
            in.discs.push_back(makeDisc(inSlot(rng, x0, side, r), inSlot(rng, y0, side, r), r));
        }
    }
    for (int64_t i = 0; i < nPoints; ++i) {
        const size_t kind = in.discs.empty() ? 2 : pick(rng, std::array<uint64_t, 3>{45, 12, 43});
        if (kind == 0) {
            in.points.push_back(insidePoint(rng, anyDisc(rng, in.discs)));
        } else if (kind == 1) {
            in.points.push_back(boundaryPoint(rng, anyDisc(rng, in.discs)));
        } else {
            in.points.push_back(fieldPoint(rng));
        }
    }
    return in;
}

// ---- column and row ---------------------------------------------------------------------

// The discs take equal slots of height kSpan / M along x = 0, each at the bottom, the top or
// anywhere in its slot (see inSlot). |cx| <= r / 2, so the vertical line x = 0 crosses every disc.
Input makeColumn(Rng& rng, int64_t nPoints, int64_t nDiscs) {
    Input in;
    if (nDiscs > 0) {
        const int64_t slot = kSpan / nDiscs;
        const int64_t rmax = std::min((slot - 1) / 2, kRadiusLimit);
        for (int64_t i = 0; i < nDiscs; ++i) {
            const int64_t y0 = -kCoordLimit + i * slot;
            const int64_t r = rng.logUniform(std::max<int64_t>(1, rmax / 64), rmax);
            const int64_t cy = inSlot(rng, y0, slot, r);
            const int64_t cx = rng.chance(1, 2) ? 0 : rng.between(-r / 2, r / 2);
            in.discs.push_back(makeDisc(cx, cy, r));
        }
    }
    const int64_t width = std::max<int64_t>(maxRadius(in.discs), 1);
    for (int64_t i = 0; i < nPoints; ++i) {
        const size_t kind =
            in.discs.empty() ? 4 : pick(rng, std::array<uint64_t, 5>{35, 15, 15, 10, 25});
        switch (kind) {
            case 0:
                in.points.push_back(insidePoint(rng, anyDisc(rng, in.discs)));
                break;
            case 1:
                in.points.push_back(boundaryPoint(rng, anyDisc(rng, in.discs)));
                break;
            case 2:
                in.points.push_back(makePoint(0, rng.between(-kCoordLimit, kCoordLimit)));
                break;
            case 3:
                in.points.push_back(eventPoint(rng, anyDisc(rng, in.discs)));
                break;
            default:
                in.points.push_back(uniformPoint(rng, -width, width, -kCoordLimit, kCoordLimit));
        }
    }
    return in;
}

// The discs are packed left to right, each within a slot of width kSpan / M; half of them
// start right where the previous one's clearance ends (cx2 - r2 == cx1 + r1 + 1).
Input makeRow(Rng& rng, int64_t nPoints, int64_t nDiscs) {
    Input in;
    if (nDiscs > 0) {
        const int64_t slot = kSpan / nDiscs;
        const int64_t rmax = std::min((slot - 1) / 2, kRadiusLimit);
        int64_t left = -kCoordLimit;
        for (int64_t i = 0; i < nDiscs; ++i) {
            const int64_t r = rng.logUniform(1, rmax);
            const int64_t gap = rng.chance(1, 2) ? 0 : rng.between(0, slot - (2 * r + 1));
            const int64_t cy = rng.chance(3, 4) ? 0 : rng.between(-r, r);
            in.discs.push_back(makeDisc(left + r, cy, r));
            left += 2 * r + 1 + gap;
        }
    }
    const int64_t height = std::max<int64_t>(maxRadius(in.discs), 1);
    for (int64_t i = 0; i < nPoints; ++i) {
        const size_t kind =
            in.discs.empty() ? 4 : pick(rng, std::array<uint64_t, 5>{30, 15, 25, 10, 20});
        switch (kind) {
            case 0:
                in.points.push_back(insidePoint(rng, anyDisc(rng, in.discs)));
                break;
            case 1:
                in.points.push_back(boundaryPoint(rng, anyDisc(rng, in.discs)));
                break;
            case 2:
                in.points.push_back(eventPoint(rng, anyDisc(rng, in.discs)));
                break;
            case 3:
                in.points.push_back(makePoint(rng.between(-kCoordLimit, kCoordLimit), 0));
                break;
            default:
                in.points.push_back(uniformPoint(rng, -kCoordLimit, kCoordLimit, -height, height));
        }
    }
    return in;
}

// ---- edge -------------------------------------------------------------------------------

constexpr int64_t kEdgeKMin = -3;
constexpr int64_t kEdgeKMax = 130;

// A lattice offset (dx, dy) from a disc's centre, dx, dy >= 0.
struct Offset {
    int64_t dx = 0;
    int64_t dy = 0;
};

// A radius near r0 together with an offset at squared distance r*r + k, k close to the
// target. With dx = r - 1 and dy = b: dx^2 + dy^2 - r^2 = b^2 + 1 - 2r, so picking b first
// and r = (b^2 + 1 - k) / 2 hits k exactly whenever b^2 + 1 - k is even.
std::pair<int64_t, Offset> radiusWithOffset(int64_t r0, int64_t k, int64_t rLimit) {
    const int64_t t = 2 * r0 - 1 + k;
    if (t >= 1) {
        auto b = static_cast<int64_t>(isqrt(static_cast<uint64_t>(t)));
        if ((b % 2 == 0) == (k % 2 == 0)) ++b;  // b odd exactly when k is even
        const int64_t r = (b * b + 1 - k) / 2;
        if (r >= 1 && r <= rLimit) return {r, Offset{r - 1, b}};
    }
    return {r0, Offset{r0, 0}};
}

// The k a large radius should aim at: at or next to the last one its rounding margin
// admits, or on or just inside the circle, or now and then anywhere in the window.
int64_t edgeTarget(Rng& rng, int64_t r) {
    if (rng.chance(1, 5)) return rng.between(kEdgeKMin, kEdgeKMax);
    if (rng.chance(1, 5)) return rng.between(kEdgeKMin, 0);
    static constexpr std::array<int64_t, 6> kNear{-1, 0, 0, 1, 1, 2};
    const auto slack = static_cast<int64_t>(dc::roundingSlack(static_cast<int32_t>(r)));
    return std::clamp(slack + kNear[rng.below(kNear.size())], kEdgeKMin, kEdgeKMax);
}

int64_t smallTarget(Rng& rng) {
    if (rng.chance(1, 4)) return rng.between(kEdgeKMin, kEdgeKMax);
    static constexpr std::array<int64_t, 9> kNear{-3, -2, -1, 0, 0, 0, 1, 1, 2};
    return kNear[rng.below(kNear.size())];
}

// Discs whose radii come with a lattice point at a chosen squared distance r*r + k: up to
// 48 large ones (half of them r >= 2^26, where the rounding margin is positive) placed first,
// then small ones. Points sit on those offsets, on lattice points near the axis ends (k =
// t^2), on other offsets found by search (dx = r - a for small a), next to circles, or
// anywhere.
Input makeEdge(Rng& rng, int64_t nPoints, int64_t nDiscs) {
    Input in;
    std::vector<Offset> offsets;  // per disc, in placement order
    Placer placer(in.discs, nDiscs);
    const int64_t nLarge = std::min<int64_t>(nDiscs, 48);
    // A radius near `want` with its offset; large radii aim at their rounding margin.
    Offset chosen;
    const auto radiusNear = [&](int64_t want, bool large) {
        const int64_t limit = large ? kRadiusLimit : Placer::kSmallMaxR;
        const int64_t k = large ? edgeTarget(rng, want) : smallTarget(rng);
        auto [r, off] = radiusWithOffset(want, k, limit);
        if (large && dc::roundingSlack(static_cast<int32_t>(r)) !=
                         dc::roundingSlack(static_cast<int32_t>(want))) {
            std::tie(r, off) = radiusWithOffset(r, edgeTarget(rng, r), limit);
        }
        chosen = off;
        return r;
    };
    if (nDiscs > 0) {
        // The largest scale, always: r >= 9e8, centred near a corner so that it leaves room
        // for the others; the quarter of its circle inside the field takes the points.
        const int64_t r = radiusNear(rng.between(900'000'000, kRadiusLimit - 65'536), true);
        const int64_t sx = rng.chance(1, 2) ? 1 : -1;
        const int64_t sy = rng.chance(1, 2) ? 1 : -1;
        placer.addLarge(makeDisc(sx * (kCoordLimit - rng.between(0, 1'000'000)),
                                 sy * (kCoordLimit - rng.between(0, 1'000'000)), r));
        offsets.push_back(chosen);
    }
    for (int64_t i = 1; i < nDiscs; ++i) {
        const bool large = i < nLarge;
        if (i == nLarge) placer.expectSmall(nDiscs - nLarge);
        int64_t r0 = 0;
        if (large) {
            r0 = rng.chance(1, 2) ? rng.logUniform(int64_t{1} << 26, kRadiusLimit - 65'536)
                                  : rng.logUniform(Placer::kSmallMaxR + 1, kRadiusLimit - 65'536);
        } else {
            r0 = rng.logUniform(1, Placer::kSmallMaxR - 4'096);
        }
        placeByRejection(rng, placer, r0, large, true, large ? 200 : 64,
                         [&](int64_t want) { return radiusNear(want, large); });
        offsets.push_back(chosen);
    }
    for (int64_t i = 0; i < nPoints; ++i) {
        if (in.discs.empty() || rng.chance(8, 100)) {
            in.points.push_back(fieldPoint(rng));
            continue;
        }
        const size_t id =
            nLarge > 0 && rng.chance(3, 5) ? rng.below(nLarge) : rng.below(in.discs.size());
        const Disc& d = in.discs[id];
        Point p{d.cx, d.cy};
        for (int attempt = 0; attempt < 16; ++attempt) {
            Offset off = offsets[id];
            const size_t kind = pick(rng, std::array<uint64_t, 4>{40, 15, 25, 12});
            if (kind == 1) {
                // Search dx = r - a for one a: a square within the window above 2ar - a^2.
                const int64_t a = rng.between(1, std::min<int64_t>(64, d.r));
                const int64_t q = 2 * a * d.r - a * a;
                const auto b = static_cast<int64_t>(isqrt(static_cast<uint64_t>(q + kEdgeKMax)));
                if (b * b - q >= kEdgeKMin) off = Offset{d.r - a, b};
            } else if (kind == 2) {
                off = Offset{d.r + (rng.chance(1, 5) ? 1 : 0), rng.between(0, 12)};
            } else if (kind == 3) {
                const Point q = boundaryPoint(rng, d);
                off = Offset{std::abs(int64_t{q.x} - d.cx), std::abs(int64_t{q.y} - d.cy)};
            }
            const auto [ox, oy] = symmetric(rng, off.dx, off.dy);
            if (inField(d.cx + ox, d.cy + oy)) {
                p = makePoint(d.cx + ox, d.cy + oy);
                break;
            }
        }
        in.points.push_back(p);
    }
    return in;
}

// ---- giants -----------------------------------------------------------------------------

// Up to four discs of radius in [9e8, 1e9) centred on corners of the field (adjacent corners
// are 2e9 apart, so they clear), sometimes one more of radius up to 4e8 near the middle, and
// tiny discs (r <= 1000) in the gaps.
Input makeGiants(Rng& rng, int64_t nPoints, int64_t nDiscs) {
    Input in;
    Placer placer(in.discs, nDiscs);
    std::array<std::pair<int64_t, int64_t>, 4> corners{{{-kCoordLimit, -kCoordLimit},
                                                        {kCoordLimit, -kCoordLimit},
                                                        {-kCoordLimit, kCoordLimit},
                                                        {kCoordLimit, kCoordLimit}}};
    for (size_t i = corners.size(); i > 1; --i)
        std::swap(corners[i - 1], corners[rng.below(i)]);
    const int64_t nGiants = std::min<int64_t>(nDiscs, rng.between(1, 4));
    for (int64_t i = 0; i < nGiants; ++i) {
        const Disc d = makeDisc(corners[i].first, corners[i].second,
                                rng.between(900'000'000, kRadiusLimit - 1));
        if (placer.fits(d)) placer.addLarge(d);
    }
    if (static_cast<int64_t>(in.discs.size()) < nDiscs && rng.chance(1, 2)) {
        const Disc d =
            makeDisc(rng.between(-1'000'000, 1'000'000), rng.between(-1'000'000, 1'000'000),
                     rng.between(100'000'000, 400'000'000));
        if (placer.fits(d)) placer.addLarge(d);
    }
    const int64_t nBig = static_cast<int64_t>(in.discs.size());
    placer.expectSmall(nDiscs - nBig);
    while (static_cast<int64_t>(in.discs.size()) < nDiscs) {
        placeByRejection(rng, placer, rng.logUniform(1, 1000), false, false, 64,
                         [](int64_t r) { return r; });
    }
    for (int64_t i = 0; i < nPoints; ++i) {
        const size_t kind = in.discs.empty() ? 2 : pick(rng, std::array<uint64_t, 3>{35, 30, 35});
        if (kind == 0 && nBig > 0) {
            const Disc& g = in.discs[rng.below(nBig)];
            const size_t how = pick(rng, std::array<uint64_t, 3>{50, 20, 30});
            in.points.push_back(how == 0   ? boundaryPoint(rng, g)
                                : how == 1 ? eventPoint(rng, g)
                                           : insidePoint(rng, g));
        } else if (kind <= 1) {
            const Disc& d = anyDisc(rng, in.discs);
            in.points.push_back(rng.chance(1, 2) ? insidePoint(rng, d) : boundaryPoint(rng, d));
        } else {
            in.points.push_back(fieldPoint(rng));
        }
    }
    return in;
}

// ---- random -----------------------------------------------------------------------------

// A few (up to 32) discs of radius 2^19 .. 1e9 first, the rest 1 .. 2^19 - 1, all at uniformly
// random centres accepted only when they clear every disc placed before.
Input makeRandom(Rng& rng, int64_t nPoints, int64_t nDiscs) {
    Input in;
    Placer placer(in.discs, nDiscs);
    const int64_t nLarge = std::min<int64_t>(nDiscs, rng.between(1, 32));
    for (int64_t i = 0; i < nDiscs; ++i) {
        const bool large = i < nLarge;
        if (i == nLarge) placer.expectSmall(nDiscs - nLarge);
        const int64_t r = large ? rng.logUniform(Placer::kSmallMaxR + 1, kRadiusLimit)
                                : rng.logUniform(1, Placer::kSmallMaxR);
        placeByRejection(rng, placer, r, large, false, large ? 200 : 64,
                         [](int64_t want) { return want; });
    }
    for (int64_t i = 0; i < nPoints; ++i) {
        const size_t kind = in.discs.empty() ? 0 : pick(rng, std::array<uint64_t, 3>{70, 20, 10});
        if (kind == 0) {
            in.points.push_back(fieldPoint(rng));
        } else if (kind == 1) {
            in.points.push_back(insidePoint(rng, anyDisc(rng, in.discs)));
        } else {
            in.points.push_back(boundaryPoint(rng, anyDisc(rng, in.discs)));
        }
    }
    return in;
}

constexpr std::array<Shape, 6> kShapes{Shape::Grid, Shape::Column, Shape::Row,
                                       Shape::Edge, Shape::Giants, Shape::Random};
constexpr std::array<std::string_view, 6> kNames{"grid", "column", "row",
                                                 "edge", "giants", "random"};

char* appendInt(char* out, int64_t v) {
    return std::to_chars(out, out + 24, v).ptr;
}

}  // namespace

std::span<const Shape> allShapes() {
    return kShapes;
}

std::string_view shapeName(Shape shape) {
    return kNames[static_cast<size_t>(shape)];
}

std::optional<Shape> parseShape(std::string_view name) {
    for (size_t i = 0; i < kShapes.size(); ++i) {
        if (kNames[i] == name) return kShapes[i];
    }
    return std::nullopt;
}

Input generate(Shape shape, uint64_t seed, int64_t points, int64_t discs) {
    if (points < 0 || points > kMaxPoints) {
        throw std::invalid_argument("generate: point count out of range");
    }
    if (discs < 0 || discs > kMaxDiscs) {
        throw std::invalid_argument("generate: disc count out of range");
    }
    // Mixing the shape into the seed keeps equal seeds of different shapes unrelated.
    Rng rng(seed ^ (0x6a09e667f3bcc909ULL * (static_cast<uint64_t>(shape) + 1)));
    Input in;
    switch (shape) {
        case Shape::Grid:
            in = makeGrid(rng, points, discs);
            break;
        case Shape::Column:
            in = makeColumn(rng, points, discs);
            break;
        case Shape::Row:
            in = makeRow(rng, points, discs);
            break;
        case Shape::Edge:
            in = makeEdge(rng, points, discs);
            break;
        case Shape::Giants:
            in = makeGiants(rng, points, discs);
            break;
        case Shape::Random:
            in = makeRandom(rng, points, discs);
            break;
    }
    rng.shuffle(in.points);
    rng.shuffle(in.discs);
    return in;
}

std::string formatInput(const Input& input) {
    // A 32-bit value takes at most 11 characters, a 64-bit count at most 20.
    const size_t bound = 42 + 24 * input.points.size() + 36 * input.discs.size();
    std::string text(bound, '\0');
    char* out = text.data();
    out = appendInt(out, static_cast<int64_t>(input.points.size()));
    *out++ = ' ';
    out = appendInt(out, static_cast<int64_t>(input.discs.size()));
    *out++ = '\n';
    for (const auto& p : input.points) {
        out = appendInt(out, p.x);
        *out++ = ' ';
        out = appendInt(out, p.y);
        *out++ = '\n';
    }
    for (const auto& d : input.discs) {
        out = appendInt(out, d.cx);
        *out++ = ' ';
        out = appendInt(out, d.cy);
        *out++ = ' ';
        out = appendInt(out, d.r);
        *out++ = '\n';
    }
    text.resize(static_cast<size_t>(out - text.data()));
    return text;
}

bool pairSeparated(const Disc& a, const Disc& b) {
    const auto dx = static_cast<uint64_t>(std::abs(int64_t{a.cx} - b.cx));
    const auto dy = static_cast<uint64_t>(std::abs(int64_t{a.cy} - b.cy));
    const int64_t need = int64_t{a.r} + b.r + 1;
    if (need <= 0) return true;
    const auto n = static_cast<uint64_t>(need);
    return U128{dx} * dx + U128{dy} * dy >= U128{n} * n;
}

namespace {

// A subset of [0, n) with successor and predecessor queries: one bit per element, and above
// each level one bit per non-zero 64-bit word of the level below, up to a single word.
// Allocation-free after construction; every operation is O(log64 n).
class RankSet {
  public:
    explicit RankSet(size_t n) {
        size_t words = (n + 63) / 64;
        do {
            levels_.emplace_back(std::max<size_t>(words, 1), 0);
            words = (words + 63) / 64;
        } while (levels_.back().size() > 1);
    }

    void insert(size_t i) {
        for (auto& level : levels_) {
            const bool wasEmpty = level[i / 64] == 0;
            level[i / 64] |= uint64_t{1} << (i % 64);
            if (!wasEmpty) return;
            i /= 64;
        }
    }

    void erase(size_t i) {
        for (auto& level : levels_) {
            level[i / 64] &= ~(uint64_t{1} << (i % 64));
            if (level[i / 64] != 0) return;
            i /= 64;
        }
    }

    // The smallest element >= i, or -1.
    int64_t next(size_t i) const { return nextAt(0, i); }
    // The largest element < i, or -1.
    int64_t prev(size_t i) const { return prevAt(0, i); }

  private:
    int64_t nextAt(size_t level, size_t i) const {
        if (level == levels_.size()) return -1;
        const auto& bits = levels_[level];
        size_t w = i / 64;
        if (w >= bits.size()) return -1;
        uint64_t word = bits[w] & (~uint64_t{0} << (i % 64));
        if (word == 0) {
            const int64_t up = nextAt(level + 1, w + 1);
            if (up < 0) return -1;
            w = static_cast<size_t>(up);
            word = bits[w];
        }
        return static_cast<int64_t>(w * 64 + static_cast<size_t>(std::countr_zero(word)));
    }

    int64_t prevAt(size_t level, size_t i) const {
        if (level == levels_.size() || i == 0) return -1;
        const auto& bits = levels_[level];
        const size_t j = std::min(i - 1, bits.size() * 64 - 1);
        size_t w = j / 64;
        uint64_t word = bits[w] & (~uint64_t{0} >> (63 - j % 64));
        if (word == 0) {
            const int64_t up = prevAt(level + 1, w);
            if (up < 0) return -1;
            w = static_cast<size_t>(up);
            word = bits[w];
        }
        return static_cast<int64_t>(w * 64 + 63 - static_cast<size_t>(std::countl_zero(word)));
    }

    std::vector<std::vector<uint64_t>> levels_;
};

}  // namespace

// Why comparing neighbours suffices: widen every disc by 1/2 (radius r + 1/2). Two discs are
// too close exactly when their widened open discs overlap, and then some vertical line x
// crosses both with overlapping chords. A disc is in the set exactly while the line crosses
// its widened disc (open at cx - r - 1/2, closed at cx + r + 1/2; shifted by 1/2 these are
// the integers cx - r and cx + r + 1). Chords are centred on cy, so any disc ordered between
// two with overlapping chords overlaps one of them: some adjacent pair in the set overlaps,
// and every adjacency was compared when the insertion or removal that created it happened.
// The set holds ranks in (cy, cx, index) order, so it needs no comparisons of its own.
bool discsWellSeparated(const std::vector<Disc>& discs) {
    const size_t m = discs.size();
    for (const Disc& d : discs) {
        if (d.r < 0) return false;
    }
    // Centre order: cy, then cx, each offset so that unsigned order is signed order.
    struct Keyed {
        uint64_t key;
        uint32_t id;
    };
    std::vector<Keyed> order(m);
    for (size_t i = 0; i < m; ++i) {
        const auto y = static_cast<uint32_t>(discs[i].cy) ^ 0x8000'0000u;
        const auto x = static_cast<uint32_t>(discs[i].cx) ^ 0x8000'0000u;
        order[i] = {(uint64_t{y} << 32) | x, static_cast<uint32_t>(i)};
    }
    std::sort(order.begin(), order.end(), [](const Keyed& a, const Keyed& b) {
        return a.key != b.key ? a.key < b.key : a.id < b.id;
    });
    std::vector<uint32_t> byCentre(m);
    std::vector<uint32_t> rank(m);
    for (size_t i = 0; i < m; ++i) {
        byCentre[i] = order[i].id;
        rank[order[i].id] = static_cast<uint32_t>(i);
    }
    order = {};

    struct Event {
        int64_t x;
        uint32_t id;
        bool open;
    };
    std::vector<Event> events;
    events.reserve(2 * m);
    for (size_t i = 0; i < m; ++i) {
        const Disc& d = discs[i];
        events.push_back({int64_t{d.cx} - d.r, static_cast<uint32_t>(i), true});
        events.push_back({int64_t{d.cx} + d.r + 1, static_cast<uint32_t>(i), false});
    }
    std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return std::tie(a.x, a.open, a.id) < std::tie(b.x, b.open, b.id);
    });
    RankSet active(m);
    const auto apart = [&](int64_t rankA, int64_t rankB) {
        return rankA < 0 || rankB < 0 ||
               pairSeparated(discs[byCentre[static_cast<size_t>(rankA)]],
                             discs[byCentre[static_cast<size_t>(rankB)]]);
    };
    for (const Event& e : events) {
        const size_t r = rank[e.id];
        if (e.open) {
            active.insert(r);
            if (!apart(active.prev(r), static_cast<int64_t>(r))) return false;
            if (!apart(static_cast<int64_t>(r), active.next(r + 1))) return false;
        } else {
            active.erase(r);
            if (!apart(active.prev(r), active.next(r + 1))) return false;
        }
    }
    return true;
}

uint64_t isqrt(uint64_t n) {
    // The double estimate is within a few units; the exact corrections decide.
    auto x = static_cast<uint64_t>(std::sqrt(static_cast<double>(n)));
    x = std::min<uint64_t>(x, 0xFFFF'FFFFULL);
    while (x * x > n)
        --x;
    while (x < 0xFFFF'FFFFULL && (x + 1) * (x + 1) <= n)
        ++x;
    return x;
}

}  // namespace dc::gen
