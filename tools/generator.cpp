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
#include <span>
#include <stdexcept>
#include <string>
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

// ---- shapes that attack the count's thresholds --------------------------------------------
//
// Built from a few constructions whose clearance holds by design:
// - a column: `count` discs of radius r stacked at pitch 2r + 1 (centres (x0 + r, y0 + r +
//   i(2r + 1))); columns side by side at pitch 2r + 1 in x clear each other whatever their y;
// - a staggered pair: two such columns, the second raised by r, which between them cross
//   every horizontal line of their extent (each one's gaps lie inside the other's discs);
//   pairs (or any group) that share one y cross every horizontal line of their union;
// - a zigzag column: discs alternately shifted by r in x and at vertical pitch
//   ceil(sqrt(3r^2 + 4r + 1)) <= 2r (r >= 5), so that consecutive discs overlap in y.

// The box that points are drawn from: x in [x0, x1], y in [y0, y1], clamped to the field.
struct Box {
    int64_t x0, x1, y0, y1;
};

Box clampToField(Box b) {
    b.x0 = std::clamp(b.x0, -kCoordLimit, kCoordLimit);
    b.x1 = std::clamp(b.x1, b.x0, kCoordLimit);
    b.y0 = std::clamp(b.y0, -kCoordLimit, kCoordLimit);
    b.y1 = std::clamp(b.y1, b.y0, kCoordLimit);
    return b;
}

void addColumn(std::vector<Disc>& out, int64_t x0, int64_t y0, int64_t count, int64_t r) {
    for (int64_t i = 0; i < count; ++i)
        out.push_back(makeDisc(x0 + r, y0 + r + i * (2 * r + 1), r));
}

// The vertical pitch of a zigzag column of radius r: the least that clears the neighbour
// shifted by r.
int64_t zigzagPitch(int64_t r) {
    return ceilSqrt(sq(2 * r + 1) - sq(r));
}

// A zigzag column whose unshifted discs have their left edge at x0; its discs all cross the
// vertical lines x0 + r .. x0 + 2r.
void addZigzag(std::vector<Disc>& out, int64_t x0, int64_t y0, int64_t count, int64_t r) {
    const int64_t pitch = zigzagPitch(r);
    for (int64_t i = 0; i < count; ++i)
        out.push_back(makeDisc(x0 + r + (i % 2) * r, y0 + r + i * pitch, r));
}

// Points by a mix: uniform over `box`, inside a focus disc, or on or next to a focus disc's
// circle; every point keeps to the box's x range (a point that would leave it is drawn again,
// then taken uniform).
struct PointMix {
    uint64_t uniform = 30;
    uint64_t inside = 35;
    uint64_t boundary = 35;
};

Point mixedPoint(Rng& rng, std::span<const Disc> focus, Box box, PointMix mix) {
    const size_t kind =
        focus.empty() ? 0
                      : pick(rng, std::array<uint64_t, 3>{mix.uniform, mix.inside, mix.boundary});
    if (kind != 0) {
        for (int attempt = 0; attempt < 8; ++attempt) {
            const Disc& d = focus[rng.below(focus.size())];
            const Point p = kind == 1 ? insidePoint(rng, d) : boundaryPoint(rng, d);
            if (p.x >= box.x0 && p.x <= box.x1) return p;
        }
    }
    return uniformPoint(rng, box.x0, box.x1, box.y0, box.y1);
}

void addPoints(Rng& rng, Input& in, int64_t n, std::span<const Disc> focus, Box box,
               PointMix mix = {}) {
    box = clampToField(box);
    for (int64_t i = 0; i < n; ++i)
        in.points.push_back(mixedPoint(rng, focus, box, mix));
}

// Where a crowd put its discs: the points' box (the x range where exactly k discs cross every
// vertical line) and how many of the first discs lie in it.
struct Crowd {
    Box box{};
    size_t focus = 0;  // in.discs[0, focus) are the discs of the full columns
    int64_t r = 0;
    int64_t k = 0;
};

// nDiscs discs in columns of k side by side, every other one raised by r, so that k discs
// cross every vertical line of the full columns and every horizontal line crosses a disc. A
// last partial column (the remainder) stands right of them. With room for one full column
// only, it is a zigzag column, whose discs all cross the lines of its middle.
Crowd buildCrowd(Input& in, int64_t k, int64_t nDiscs) {
    Crowd c;
    if (nDiscs == 0) return c;
    k = std::clamp<int64_t>(k, 1, nDiscs);
    const int64_t full = nDiscs / k;
    const int64_t rest = nDiscs % k;
    c.k = k;
    if (full >= 2) {
        const int64_t across = std::max(k + 1, full + 2);
        const int64_t r = std::clamp<int64_t>((kSpan - 4) / (2 * across + 2), 1, kRadiusLimit);
        int64_t x = -kCoordLimit;
        for (int64_t j = 0; j < full; ++j, x += 2 * r + 1)
            addColumn(in.discs, x, -kCoordLimit + (j % 2) * r, k, r);
        c.focus = in.discs.size();
        c.box = {-kCoordLimit, x - 1, -kCoordLimit, -kCoordLimit + k * (2 * r + 1) + r - 1};
        addColumn(in.discs, x, -kCoordLimit + (full % 2) * r, rest, r);
        c.r = r;
    } else {
        const int64_t r = std::clamp<int64_t>(kSpan / (2 * k + 8), 5, kRadiusLimit / 2);
        addZigzag(in.discs, -kCoordLimit, -kCoordLimit, k, r);
        c.focus = in.discs.size();
        c.box = {-kCoordLimit + r, -kCoordLimit + 2 * r, -kCoordLimit,
                 -kCoordLimit + (k - 1) * zigzagPitch(r) + 2 * r};
        addZigzag(in.discs, -kCoordLimit + 3 * r + 1, -kCoordLimit, rest, r);
        c.r = r;
    }
    return c;
}

std::span<const Disc> focusOf(const Input& in, const Crowd& c) {
    return std::span(in.discs).first(c.focus);
}

Input makeCrowd(Rng& rng, int64_t k, int64_t nPoints, int64_t nDiscs) {
    Input in;
    const Crowd c = buildCrowd(in, k, nDiscs);
    addPoints(rng, in, nPoints, focusOf(in, c), c.box, {20, 20, 60});
    return in;
}

// Staggered pairs of columns, side by side from the field's left edge, all centred on y = 0:
// counts[j] discs in each column of pair j, the radius set so that every pair is about
// `height` tall. Returns the x just past the last pair.
int64_t addPairs(std::vector<Disc>& out, std::span<const int64_t> counts, int64_t height) {
    int64_t x = -kCoordLimit;
    for (const int64_t k : counts) {
        const int64_t r = std::clamp<int64_t>((height / k - 1) / 2, 1, kRadiusLimit);
        const int64_t y0 = -(k * (2 * r + 1) + r) / 2;
        addColumn(out, x, y0, k, r);
        addColumn(out, x + 2 * r + 1, y0 + r, k, r);
        x += 2 * (2 * r + 1);
    }
    return x;
}

// The tallest pairs that fit: the pairs' total width, sum of 2(2r + 1) with r about
// height / 2k, stays within the field.
int64_t pairHeight(std::span<const int64_t> counts) {
    double perHeight = 0;  // width per unit of height
    for (const int64_t k : counts)
        perHeight += 2.0 / static_cast<double>(k);
    const auto slack = static_cast<double>(kSpan) * 0.9 - 4.0 * static_cast<double>(counts.size());
    const double fit = slack / std::max(perHeight, 1e-9);
    return static_cast<int64_t>(std::clamp(fit, 3.0, 0.9 * static_cast<double>(kSpan)));
}

// Column sizes for pairs: drawn from [lo, hi] until `total` discs are used, the last pair
// taking what is left (a lone disc, if one remains, goes in its own column).
std::vector<int64_t> pairCounts(Rng& rng, int64_t total, int64_t lo, int64_t hi) {
    std::vector<int64_t> counts;
    while (total >= 2) {
        int64_t k = std::min(rng.between(lo, hi), total / 2);
        if (total - 2 * k < 2 * lo) {  // no short pair at the end: one pair, or two shorter
            k = total / 2 <= hi ? total / 2 : std::max(total / 4, total / 2 - hi);
        }
        counts.push_back(k);
        total -= 2 * k;
    }
    return counts;
}

// Staggered pairs of columns of 250 to 400 discs: every vertical line crosses 250 to 400.
Input makeStagger(Rng& rng, int64_t nPoints, int64_t nDiscs) {
    Input in;
    std::vector<int64_t> counts = pairCounts(rng, nDiscs, 250, 400);
    const int64_t height = pairHeight(counts);
    const int64_t right = addPairs(in.discs, counts, height);
    if (static_cast<int64_t>(in.discs.size()) < nDiscs) {  // one odd disc
        const int64_t r = std::max<int64_t>(1, (height / 400 - 1) / 2);
        addColumn(in.discs, right, -r, 1, r);
    }
    addPoints(rng, in, nPoints, in.discs, {-kCoordLimit, right - 1, -height / 2, height / 2});
    return in;
}

// Pairs of 96 to 128 discs (no more than 256 in any slab that meets two columns), then one
// column of 300 at the right end, within the pairs' height.
Input makeStaggerTail(Rng& rng, int64_t nPoints, int64_t nDiscs) {
    Input in;
    const int64_t tail = std::min<int64_t>(300, nDiscs);
    std::vector<int64_t> counts = pairCounts(rng, nDiscs - tail, 96, 128);
    const int64_t height = pairHeight(counts);
    const int64_t right = addPairs(in.discs, counts, height);
    const int64_t odd = nDiscs - tail - static_cast<int64_t>(in.discs.size());
    const int64_t column = tail + odd;
    const int64_t r =
        std::clamp<int64_t>((height / std::max<int64_t>(column, 1) - 1) / 2 - 1, 1,
                            std::min<int64_t>(kRadiusLimit, (kCoordLimit - right) / 2));
    addColumn(in.discs, right, -column * (2 * r + 1) / 2, column, r);
    addPoints(rng, in, nPoints, in.discs, {-kCoordLimit, right + 2 * r, -height / 2, height / 2});
    return in;
}

// A crowd of 250 and every point on one vertical line through a middle column, at 9/10 of
// its radius from the centres: a short chord of every disc, so about half the points fall
// outside.
Input makeOneLine(Rng& rng, int64_t nPoints, int64_t nDiscs) {
    Input in;
    const Crowd c = buildCrowd(in, 250, nDiscs);
    if (c.focus == 0) {
        addPoints(rng, in, nPoints, {}, {-kCoordLimit, kCoordLimit, -kCoordLimit, kCoordLimit});
        return in;
    }
    const Disc& mid = in.discs[c.focus / 2];
    const int64_t x = std::clamp<int64_t>(mid.cx + mid.r * 9 / 10, c.box.x0, c.box.x1);
    const auto focus = focusOf(in, c);
    for (int64_t i = 0; i < nPoints; ++i) {
        int64_t y = rng.between(c.box.y0, c.box.y1);
        if (rng.chance(1, 2)) {  // at or next to where the line meets a circle
            const Disc& d = focus[rng.below(focus.size())];
            const int64_t dx = x - d.cx;
            if (sq(dx) <= sq(d.r)) {
                const auto h = static_cast<int64_t>(isqrt(static_cast<uint64_t>(sq(d.r) - sq(dx))));
                y = d.cy + (rng.chance(1, 2) ? h : -h) + rng.between(-1, 1);
            }
        }
        in.points.push_back(makePoint(x, std::clamp(y, -kCoordLimit, kCoordLimit)));
    }
    return in;
}

// Columns alternating 320 discs of radius a and 64 of radius 5a + 2 (pitch 5(2a + 1)), all as
// tall, the small ones raised by a: no gap of one lies at a gap of the other, so every
// horizontal line crosses a disc, and the lines cross 320 and 64 discs by turns.
Input makeAlternate(Rng& rng, int64_t nPoints, int64_t nDiscs) {
    Input in;
    const int64_t pairs = nDiscs / 384 + 1;
    const int64_t a =
        std::clamp<int64_t>(std::min((kSpan - 8) / (2 * 321 + 2), (kSpan - 8) / (12 * pairs + 12)),
                            1, kRadiusLimit / 6);
    const int64_t b = 5 * a + 2;
    int64_t x = -kCoordLimit;
    int64_t fullEnd = x;  // past the last full column: the points' range
    int64_t left = nDiscs;
    for (int64_t j = 0; left > 0; ++j) {
        const bool big = j % 2 == 0;
        const int64_t take = std::min<int64_t>(left, big ? 320 : 64);
        const int64_t r = big ? a : b;
        addColumn(in.discs, x, -kCoordLimit + (big ? 0 : a), take, r);
        x += 2 * r + 1;
        if (take == (big ? 320 : 64) || j == 0) fullEnd = x;
        left -= take;
    }
    addPoints(rng, in, nPoints, in.discs,
              {-kCoordLimit, fullEnd - 1, -kCoordLimit, -kCoordLimit + 320 * (2 * a + 1) + a});
    return in;
}

// About 270 discs of one column crossing the whole of a row of radius-1 discs (cy = 0) that
// holds all the other discs but a few; those few, radius 1 and right of everything, sit at
// cy = +-8, +-32, ... +-32768, so that whatever width the buckets of centre keys have, the
// row's bucket also holds a centre some rows away and so spans far more keys than the row's:
// one bucket of sub-buckets, all of the row's keys in one. Most points lie on the row's line
// (in a disc or between two), the rest inside the column's discs.
Input makeSubBucket(Rng& rng, int64_t nPoints, int64_t nDiscs) {
    Input in;
    constexpr std::array<int64_t, 7> kFar{8, 32, 128, 512, 2048, 8192, 32768};
    const int64_t nFar = std::min<int64_t>(2 * static_cast<int64_t>(kFar.size()), nDiscs / 8);
    int64_t nColumn = std::min<int64_t>(270, nDiscs / 4);
    const int64_t nRow = nDiscs - nFar - nColumn;
    // The row: pitch 3 or 4 (discs touching or one free x between).
    const int64_t x0 = -kCoordLimit / 2;
    int64_t x = x0;
    for (int64_t i = 0; i < nRow; ++i) {
        in.discs.push_back(makeDisc(x + 1, 0, 1));
        x += rng.chance(3, 4) ? 3 : 4;
    }
    const int64_t width = std::max<int64_t>(x - x0, 1);
    const int64_t cx = x0 + width / 2;
    const int64_t big = width / 2 + 8;
    nColumn = std::min(nColumn, (kCoordLimit - 8) / (2 * big + 1));  // as many as fit in height
    for (int64_t i = 0; i < nColumn; ++i) {
        const int64_t level = i / 2;
        const int64_t cy = big + 2 + level * (2 * big + 1);
        in.discs.push_back(makeDisc(cx, i % 2 == 0 ? cy : -cy, big));
    }
    for (int64_t i = 0; i < nFar; ++i) {
        const int64_t dy = kFar[static_cast<size_t>(i / 2)];
        in.discs.push_back(makeDisc(cx + big + 16, i % 2 == 0 ? dy : -dy, 1));
    }
    while (static_cast<int64_t>(in.discs.size()) < nDiscs)  // counts too small for the plan
        in.discs.push_back(
            makeDisc(cx + big + 16, 65536 + 4 * static_cast<int64_t>(in.discs.size()), 1));
    const std::span<const Disc> column = std::span(in.discs).subspan(
        static_cast<size_t>(std::max<int64_t>(nRow, 0)), static_cast<size_t>(nColumn));
    for (int64_t i = 0; i < nPoints; ++i) {
        const size_t kind = pick(rng, std::array<uint64_t, 3>{80, 10, 10});
        if (kind == 0 || column.empty()) {
            in.points.push_back(makePoint(rng.between(x0, x0 + width - 1), 0));
        } else if (kind == 1) {
            in.points.push_back(makePoint(rng.between(x0, x0 + width - 1), rng.between(-2, 2)));
        } else {
            in.points.push_back(mixedPoint(
                rng, column, clampToField({x0, x0 + width - 1, -kCoordLimit, kCoordLimit}), {}));
        }
    }
    return in;
}

// Points on the discs' centres (every one, while the points last) and the rest at random
// spots of `box`.
void addSitePoints(Rng& rng, Input& in, int64_t nPoints, Box box) {
    std::vector<uint32_t> sites(in.discs.size());
    std::iota(sites.begin(), sites.end(), 0u);
    rng.shuffle(sites);
    for (int64_t i = 0; i < nPoints; ++i) {
        if (static_cast<size_t>(i) < sites.size()) {
            const Disc& d = in.discs[sites[static_cast<size_t>(i)]];
            in.points.push_back(makePoint(d.cx, d.cy));
        } else {
            in.points.push_back(uniformPoint(rng, box.x0, box.x1, box.y0, box.y1));
        }
    }
}

// Radius-1 discs on an integer lattice with rows `rowPitch` apart, `pitch` apart along a row
// and every other row shifted by pitch / 2, in a patch about as tall as wide; a point at every
// disc's centre (every lattice site), the others at random spots of the patch.
Input makeLattice(Rng& rng, int64_t nPoints, int64_t nDiscs, int64_t pitch, int64_t rowPitch) {
    Input in;
    const int64_t perRow = std::max<int64_t>(
        1, static_cast<int64_t>(isqrt(static_cast<uint64_t>(nDiscs * rowPitch / pitch))));
    const int64_t x0 = -kCoordLimit / 4;
    const int64_t y0 = -kCoordLimit / 4;
    for (int64_t i = 0; i < nDiscs; ++i) {
        const int64_t row = i / perRow;
        in.discs.push_back(
            makeDisc(x0 + (i % perRow) * pitch + (row % 2) * (pitch / 2), y0 + row * rowPitch, 1));
    }
    const int64_t rows = (nDiscs + perRow - 1) / perRow;
    addSitePoints(rng, in, nPoints, {x0 - 1, x0 + perRow * pitch, y0 - 1, y0 + rows * rowPitch});
    return in;
}

// Radius-1 discs on the lattice spanned by (3, 0) and (1, 2): centres sqrt(5) apart, as close
// as disjoint discs come, rows 2 apart sharing the line between them (no free horizontal
// line), and every vertical line through the patch crossing one disc of every row. A point at
// every disc's centre, the others at random spots of the patch (most inside a disc).
Input makeDense(Rng& rng, int64_t nPoints, int64_t nDiscs) {
    Input in;
    const int64_t perRow =
        std::max<int64_t>(1, static_cast<int64_t>(isqrt(static_cast<uint64_t>(nDiscs * 2 / 3))));
    const int64_t x0 = -kCoordLimit / 4;
    const int64_t y0 = -kCoordLimit / 4;
    for (int64_t i = 0; i < nDiscs; ++i) {
        const int64_t row = i / perRow;
        in.discs.push_back(makeDisc(x0 + (i % perRow) * 3 + row % 3, y0 + row * 2, 1));
    }
    const int64_t rows = (nDiscs + perRow - 1) / perRow;
    addSitePoints(rng, in, nPoints, {x0 - 1, x0 + perRow * 3 + 2, y0 - 1, y0 + rows * 2});
    return in;
}

// Radius-100 discs on a hexagonal lattice (202 apart along a row, rows 175 apart, every other
// row shifted by 101: disjoint, with gaps of a few units), and at every tenth site of every
// tenth row a disc of radius 10 K in place of the small discs it would meet: one site in a
// hundred. Large discs of 390 (K = 39) and 410 (K = 41) lie on either side of a quarter of
// their radius against the small discs' 100; the points at random spots of the patch.
Input makeSizeMix(Rng& rng, int64_t k, int64_t nPoints, int64_t nDiscs) {
    Input in;
    k = std::clamp<int64_t>(k, 1, 80);  // a large disc clear of the next large one
    constexpr int64_t kSmall = 100, kPitch = 202, kRowPitch = 175, kEvery = 10;
    const int64_t large = 10 * k;
    const int64_t perRow = std::max<int64_t>(
        kEvery, static_cast<int64_t>(isqrt(static_cast<uint64_t>(nDiscs * kRowPitch / kPitch))));
    const int64_t x0 = -kCoordLimit / 4;
    const int64_t y0 = -kCoordLimit / 4;
    const auto site = [&](int64_t col, int64_t row) {
        return std::pair{x0 + col * kPitch + (row % 2) * (kPitch / 2), y0 + row * kRowPitch};
    };
    const auto isLarge = [](int64_t col, int64_t row) {
        return col % kEvery == kEvery / 2 && row % kEvery == kEvery / 2;
    };
    int64_t rows = 0;
    for (int64_t row = 0; static_cast<int64_t>(in.discs.size()) < nDiscs; ++row, rows = row) {
        for (int64_t col = 0; col < perRow && static_cast<int64_t>(in.discs.size()) < nDiscs;
             ++col) {
            const auto [x, y] = site(col, row);
            if (isLarge(col, row)) {
                in.discs.push_back(makeDisc(x, y, large));
                continue;
            }
            // The large discs near enough to meet this one lie at most kEvery sites away.
            bool clear = true;
            for (int64_t lr = row / kEvery * kEvery - kEvery / 2; lr <= row + kEvery; lr += kEvery)
                for (int64_t lc = col / kEvery * kEvery - kEvery / 2; lc <= col + kEvery;
                     lc += kEvery) {
                    if (lr < 0 || lc < 0 || lc >= perRow) continue;
                    const auto [lx, ly] = site(lc, lr);
                    if (sq(lx - x) + sq(ly - y) <= sq(large + kSmall)) clear = false;
                }
            if (clear) in.discs.push_back(makeDisc(x, y, kSmall));
        }
    }
    addPoints(rng, in, nPoints, {},
              {x0 - kSmall, x0 + perRow * kPitch + kSmall, y0 - kSmall,
               y0 + std::max<int64_t>(rows, 1) * kRowPitch + kSmall});
    return in;
}

// Blocks of `len` discs on one cy (rows of exactly len equal-cy discs), 40 blocks stacked in
// each block column, every other one shifted by r in x so that they stand closer than a
// diameter and no horizontal line passes between them; each block column stands a little
// higher than the one before, so that no two blocks share a cy. A vertical line crosses at
// most 40 discs.
Input makeRows(Rng& rng, int64_t len, int64_t nPoints, int64_t nDiscs) {
    Input in;
    constexpr int64_t kStack = 40;
    len = std::max<int64_t>(len, 1);
    const int64_t blocks = (nDiscs + len - 1) / len;
    const int64_t across = std::max<int64_t>(1, (blocks + kStack - 1) / kStack);
    const int64_t r = std::clamp<int64_t>((kSpan - 8) / (2 * across * (len + 1) + 2) - 1, 10, 1000);
    const int64_t dy = zigzagPitch(r);
    const int64_t lift = kStack * dy + 1;
    int64_t placed = 0;
    for (int64_t b = 0; b < blocks; ++b) {
        const int64_t c = b / kStack;
        const int64_t t = b % kStack;
        const int64_t x = -kCoordLimit + r + c * (len + 1) * (2 * r + 1) + (t % 2) * r;
        const int64_t y = -kCoordLimit + r + c * lift + t * dy;
        for (int64_t i = 0; i < len && placed < nDiscs; ++i, ++placed)
            in.discs.push_back(makeDisc(x + i * (2 * r + 1), y, r));
    }
    addPoints(rng, in, nPoints, in.discs,
              {-kCoordLimit, -kCoordLimit + across * (len + 1) * (2 * r + 1), -kCoordLimit,
               -kCoordLimit + across * lift + 2 * r},
              {25, 50, 25});
    return in;
}

// Columns of `size` discs side by side, each raised by half its height less r above the one
// before (which puts its gaps inside its neighbours' discs): a staircase. One column closes at
// the x where the next opens, and no more than `size` discs cross one x. The first column
// stands r higher than the second and the last r higher than the one before it, so that
// every horizontal line crosses a disc.
Input makeStaircase(Rng& rng, int64_t size, int64_t nPoints, int64_t nDiscs) {
    Input in;
    size = std::max<int64_t>(size, 2);
    const int64_t columns = (nDiscs + size - 1) / size;
    const int64_t r = std::clamp<int64_t>(
        std::min((kSpan - 8) / ((columns + 3) * (size + 1)), (kSpan - 8) / (2 * columns + 2)) - 1,
        2, kRadiusLimit);
    const int64_t shift = size / 2 * (2 * r + 1) - r;
    int64_t y = -kCoordLimit;
    std::vector<int64_t> bottoms;
    for (int64_t j = 0; j < columns; ++j) {
        const int64_t count = std::min(size, nDiscs - j * size);
        if (j == 0) {
            y = -kCoordLimit + r;  // the first column's partner, raised by r
        } else if (j == 1) {
            y = -kCoordLimit;
        } else if (j == columns - 1) {
            y = bottoms.back() + r;
        } else {
            y = bottoms.back() + shift;
        }
        bottoms.push_back(y);
        addColumn(in.discs, -kCoordLimit + j * (2 * r + 1), y, count, r);
    }
    for (int64_t i = 0; i < nPoints; ++i) {
        const int64_t j =
            static_cast<int64_t>(rng.below(static_cast<uint64_t>(std::max<int64_t>(columns, 1))));
        const int64_t left = -kCoordLimit + j * (2 * r + 1);
        const int64_t bottom = bottoms.empty() ? 0 : bottoms[static_cast<size_t>(j)];
        const Box box = clampToField({left, left + 2 * r, bottom, bottom + size * (2 * r + 1) - 1});
        const std::span<const Disc> column = std::span(in.discs).subspan(
            static_cast<size_t>(j * size), static_cast<size_t>(std::min(size, nDiscs - j * size)));
        in.points.push_back(
            mixedPoint(rng, nDiscs > 0 ? column : std::span<const Disc>{}, box, {}));
    }
    return in;
}

// One disc of radius 9e8 at the origin and eight arcs of radius-1 discs just outside its
// circle, four on the left (y from +5e6, 1e7, 2e7, 4e7 up) and four on the right (the same
// heights below 0), at pitch 3 in y: near-vertical, so that each arc's discs lie within a
// few hundred x of each other, while one vertical line crosses only 22 to 180 of them.
Input makeArcs(Rng& rng, int64_t nPoints, int64_t nDiscs) {
    Input in;
    constexpr int64_t kHuge = 900'000'000;
    if (nDiscs == 0) {
        addPoints(rng, in, nPoints, {}, {-kCoordLimit, kCoordLimit, -kCoordLimit, kCoordLimit});
        return in;
    }
    in.discs.push_back(makeDisc(0, 0, kHuge));
    const int64_t small = nDiscs - 1;
    const int64_t reach = sq(kHuge + 2);  // centres at distance >= kHuge + 1 + 1
    for (int64_t arc = 0; arc < 8; ++arc) {
        const int64_t count = small / 8 + (arc < small % 8 ? 1 : 0);
        const int64_t y0 = 5'000'000 << (arc % 4);
        const int64_t side = arc < 4 ? -1 : 1;
        for (int64_t i = 0; i < count; ++i) {
            const int64_t y = (y0 + 3 * i) * -side;
            in.discs.push_back(makeDisc(side * ceilSqrt(reach - sq(y)), y, 1));
        }
    }
    const std::span<const Disc> arcs = std::span(in.discs).subspan(1);
    for (int64_t i = 0; i < nPoints; ++i) {
        const size_t kind = arcs.empty() ? 0 : pick(rng, std::array<uint64_t, 3>{25, 45, 30});
        if (kind == 0) {
            in.points.push_back(insidePoint(rng, in.discs[0]));
        } else if (kind == 1) {
            const Disc& d = anyDisc(rng, in.discs);
            in.points.push_back(rng.chance(1, 2) ? insidePoint(rng, d) : boundaryPoint(rng, d));
        } else {
            const Disc& d = arcs[rng.below(arcs.size())];
            in.points.push_back(
                makePoint(d.cx + rng.between(-60, 60), d.cy + rng.between(-60, 60)));
        }
    }
    return in;
}

// Discs of random radius (1 to 4096) at random places, and a diagonal chain of 2,000 discs of
// radius about 5e5 from the field's lower left to its upper right, each the next's neighbour
// in y (so that every horizontal line crosses one) but not in x (so that a vertical line
// crosses at most one); two discs of radius 2e6 at the other corners cover the field's top
// and bottom edges, beyond the chain's ends.
Input makeSpine(Rng& rng, int64_t nPoints, int64_t nDiscs) {
    Input in;
    Placer placer(in.discs, nDiscs);
    constexpr int64_t kCap = 2'000'000;
    for (int64_t i = 0; i < std::min<int64_t>(nDiscs, 2); ++i) {
        placer.addLarge(i == 0 ? makeDisc(-kCoordLimit, kCoordLimit, kCap)
                               : makeDisc(kCoordLimit, -kCoordLimit, kCap));
    }
    const int64_t chain = std::min<int64_t>(nDiscs - static_cast<int64_t>(in.discs.size()), 2000);
    const int64_t r = std::min<int64_t>((kSpan - 2) / (2 * chain + 2), Placer::kSmallMaxR);
    for (int64_t i = 0; i < chain; ++i) {
        const Disc d =
            makeDisc(-kCoordLimit + r + i * (2 * r + 1), -kCoordLimit + r + i * 2 * r, r);
        placer.addSmall(d);
    }
    while (static_cast<int64_t>(in.discs.size()) < nDiscs) {
        placeByRejection(rng, placer, rng.logUniform(1, 4096), false, false, 64,
                         [](int64_t want) { return want; });
    }
    addPoints(rng, in, nPoints, in.discs, {-kCoordLimit, kCoordLimit, -kCoordLimit, kCoordLimit},
              {40, 35, 25});
    return in;
}

// A crowd of 300 with every point at one spot inside a disc of a middle column.
Input makeOneSpot(Rng& rng, int64_t nPoints, int64_t nDiscs) {
    Input in;
    const Crowd c = buildCrowd(in, 300, nDiscs);
    Point spot = uniformPoint(rng, -kCoordLimit, kCoordLimit, -kCoordLimit, kCoordLimit);
    if (c.focus > 0) {
        const Disc& d = in.discs[c.focus / 2 + rng.below(std::max<size_t>(c.focus / 4, 1))];
        spot = insidePoint(rng, d);
    }
    in.points.assign(static_cast<size_t>(nPoints), spot);
    return in;
}

// A crowd of 200 whose points are copies of 2,000 spots (about 100 copies each at the
// largest input), drawn as the crowd draws its points.
Input makeDupPoints(Rng& rng, int64_t nPoints, int64_t nDiscs) {
    Input in;
    const Crowd c = buildCrowd(in, 200, nDiscs);
    std::vector<Point> spots;
    const int64_t distinct = std::clamp<int64_t>(nPoints / 100, 1, 2000);
    for (int64_t i = 0; i < distinct; ++i)
        spots.push_back(mixedPoint(rng, focusOf(in, c), clampToField(c.box), {}));
    for (int64_t i = 0; i < nPoints; ++i)
        in.points.push_back(spots[rng.below(spots.size())]);
    return in;
}

// Four discs of radius 499,999,999 centred at (+-5e8, +-5e8), just clear of each other, and
// small discs (radius 1 to 1000) in what they leave free: along the field's edges, in its
// corners and along the axes. Points on and next to the big circles (where the containment
// test's rounding counts points just outside), inside them, on the field's edges and corners,
// and in and around the small discs.
Input makeExtreme(Rng& rng, int64_t nPoints, int64_t nDiscs) {
    Input in;
    Placer placer(in.discs, nDiscs);
    constexpr int64_t kHalf = 500'000'000;
    constexpr int64_t kBig = kHalf - 1;
    const int64_t nBig = std::min<int64_t>(nDiscs, 4);
    for (int64_t i = 0; i < nBig; ++i)
        placer.addLarge(makeDisc(i % 2 == 0 ? -kHalf : kHalf, i / 2 == 0 ? -kHalf : kHalf, kBig));
    placer.expectSmall(nDiscs - nBig);
    while (static_cast<int64_t>(in.discs.size()) < nDiscs) {
        placeByRejection(rng, placer, rng.logUniform(1, 1000), false, false, 64,
                         [](int64_t want) { return want; });
    }
    const std::span<const Disc> big = std::span(in.discs).first(static_cast<size_t>(nBig));
    for (int64_t i = 0; i < nPoints; ++i) {
        const size_t kind =
            in.discs.empty() ? 2 : pick(rng, std::array<uint64_t, 5>{25, 15, 15, 5, 40});
        const int64_t edge = rng.chance(1, 2) ? kCoordLimit : -kCoordLimit;
        if (kind == 0 && !big.empty()) {
            in.points.push_back(boundaryPoint(rng, big[rng.below(big.size())]));
        } else if (kind == 1 && !big.empty()) {
            in.points.push_back(insidePoint(rng, big[rng.below(big.size())]));
        } else if (kind == 2) {
            const int64_t along = rng.between(-kCoordLimit, kCoordLimit);
            in.points.push_back(rng.chance(1, 2) ? makePoint(edge, along) : makePoint(along, edge));
        } else if (kind == 3) {
            in.points.push_back(makePoint(edge, rng.chance(1, 2) ? kCoordLimit : -kCoordLimit));
        } else {
            const Disc& d = anyDisc(rng, in.discs);
            in.points.push_back(rng.chance(1, 2) ? insidePoint(rng, d) : boundaryPoint(rng, d));
        }
    }
    return in;
}

// ---- shapes aimed at the cell count ---------------------------------------------------------
//
// The cell count lists each disc in the cell of its centre on a grid of square cells s = 2R
// wide (R the largest radius) laid from R before the least centre coordinates, and each disc
// tests the points of the (at most) two columns by two rows of cells that its bounding square
// meets: two runs of points, one per column. Each of these shapes sets one thing the count
// turns on (how full the fullest cell is, how many cells there are per disc, how many points
// a disc's runs hold), in a crowd of more than 128 discs on every vertical line of the
// points' range with no horizontal line free, where the sweep would hold its discs in the
// bitmap.

// Blocks L = 6(2R + 1) wide in a checkerboard: R-blocks of six columns of seven radius-R discs
// (alternate columns raised by R, so that they cover every horizontal line of the block and
// reach (3R + 1) / 2 above and below it into the rows of blocks beside it) and cluster-blocks
// that hold K discs of radius R / 64, packed at pitch 2r + 1 in a square within R / 4, placed
// at random within R of the block's centre: more than 4R in x or y from every other
// centre, so that the cluster is alone in its cell, or split between two. Cells of radius-R
// discs 2R + 1 apart hold one each (up to four in cells up to 4R wide), so the fullest cell
// holds exactly K discs (for K from 4 in such wider cells too). Blocks fill
// column by column; the points keep to the full columns: 40% inside small discs, 15% around
// them, 30% inside radius-R discs, 15% anywhere.
Input makeCellFill(Rng& rng, int64_t k, int64_t nPoints, int64_t nDiscs) {
    Input in;
    constexpr int64_t kColumns = 6, kStack = 7, kPerBlock = kColumns * kStack;
    k = std::clamp<int64_t>(k, 1, 1024);
    const Box field{-kCoordLimit, kCoordLimit, -kCoordLimit, kCoordLimit};
    if (nDiscs == 0) {
        addPoints(rng, in, nPoints, {}, field);
        return in;
    }
    const int64_t pairs = (nDiscs + kPerBlock + k - 1) / (kPerBlock + k);
    const int64_t rows = ceilSqrt(2 * pairs);
    const int64_t cols = (2 * pairs + rows - 1) / rows;
    // Width cols * L and height (rows - 1) L + the R-blocks' height 7(2R + 1) + R.
    const int64_t r =
        std::clamp<int64_t>(std::min((kSpan - 6 * cols) / (12 * cols),
                                     (kSpan - 6 * (rows - 1) - 7) / (12 * (rows - 1) + 15)),
                            64, kRadiusLimit);
    const int64_t small = std::max<int64_t>(1, r / 64);
    const int64_t block = kColumns * (2 * r + 1);
    const int64_t height = kStack * (2 * r + 1) + r;
    const int64_t over = (height - block) / 2;
    const int64_t side = ceilSqrt(k);
    const int64_t pitch = 2 * small + 1;
    const int64_t spread = (side - 1) * pitch;
    const int64_t x0 = -kCoordLimit;
    const int64_t y0 = -kCoordLimit + over;
    std::vector<Box> clusters;  // of the full block columns
    size_t focus = 0;           // in.discs[0, focus) lie in the full block columns
    int64_t fullColumns = 0;
    int64_t left = nDiscs;
    for (int64_t j = 0; j < cols && left > 0; ++j) {
        const size_t firstCluster = clusters.size();
        for (int64_t i = 0; i < rows && left > 0; ++i) {
            const int64_t bx = x0 + j * block;
            const int64_t by = y0 + i * block;
            if ((i + j) % 2 == 0) {
                for (int64_t c = 0; c < kColumns; ++c) {
                    const int64_t take = std::min(kStack, left);
                    addColumn(in.discs, bx + c * (2 * r + 1), by - over + (c % 2) * r, take, r);
                    left -= take;
                }
            } else {
                const int64_t cx = bx + block / 2 + rng.between(-r, r) - spread / 2;
                const int64_t cy = by + block / 2 + rng.between(-r, r) - spread / 2;
                const int64_t take = std::min(k, left);
                for (int64_t t = 0; t < take; ++t)
                    in.discs.push_back(
                        makeDisc(cx + (t % side) * pitch, cy + (t / side) * pitch, small));
                clusters.push_back(
                    {cx - small, cx + spread + small, cy - small, cy + spread + small});
                left -= take;
            }
        }
        if (left > 0 || j == 0) {
            fullColumns = j + 1;
            focus = in.discs.size();
        } else {
            clusters.resize(firstCluster);
        }
    }
    const Box box = clampToField(
        {x0, x0 + fullColumns * block - 1, y0 - over, y0 + (rows - 1) * block - over + height - 1});
    std::vector<Disc> smallDiscs, largeDiscs;
    for (size_t i = 0; i < focus; ++i)
        (in.discs[i].r == r ? largeDiscs : smallDiscs).push_back(in.discs[i]);
    for (int64_t i = 0; i < nPoints; ++i) {
        const size_t kind = pick(rng, std::array<uint64_t, 4>{40, 15, 30, 15});
        if (kind == 0 && !smallDiscs.empty()) {
            in.points.push_back(insidePoint(rng, anyDisc(rng, smallDiscs)));
        } else if (kind == 1 && !clusters.empty()) {
            const Box& c = clusters[rng.below(clusters.size())];
            in.points.push_back(uniformPoint(rng, c.x0, c.x1, c.y0, c.y1));
        } else if (kind == 2 && !largeDiscs.empty()) {
            in.points.push_back(mixedPoint(rng, largeDiscs, box, {0, 70, 30}));
        } else {
            in.points.push_back(uniformPoint(rng, box.x0, box.x1, box.y0, box.y1));
        }
    }
    return in;
}

// Staggered columns of 300 radius-R discs side by side (a crowd of 300 on every vertical line
// of the full columns), and three discs of radius R far to their right, within the crowd's
// height, in the middle of the column of cells that makes the grid of cells 2R wide about
// K / 10 cells per disc: rows * columns = K * M / 10 (or as few columns as leave the far
// discs clear of the crowd). Where the count widens its cells to about one a disc over such
// a box, each holds about K / 10 discs of the crowd. The points keep to the crowd's full
// columns.
Input makeCellSpread(Rng& rng, int64_t k, int64_t nPoints, int64_t nDiscs) {
    Input in;
    k = std::clamp<int64_t>(k, 1, 10'000);
    const int64_t nFar = nDiscs >= 8 ? 3 : 0;
    const int64_t crowd = nDiscs - nFar;
    if (crowd == 0) {
        addPoints(rng, in, nPoints, {}, {-kCoordLimit, kCoordLimit, -kCoordLimit, kCoordLimit});
        return in;
    }
    const int64_t stack = std::min<int64_t>(300, crowd);
    const int64_t full = crowd / stack;
    const int64_t columns = full + (crowd % stack != 0 ? 1 : 0);
    const int64_t target = k * nDiscs / 10;  // cells
    // Enough width for the far discs: at most target / stack + 1 columns of cells, or just
    // past the crowd (at most 1.5 columns of cells per column of discs, plus three).
    const int64_t widest = std::max(target / stack + 1, 2 * columns + 4);
    const int64_t r = std::clamp<int64_t>(
        std::min(kSpan / (2 * widest + 4), (kSpan - stack) / (2 * stack + 1)), 1, kRadiusLimit);
    const int64_t x0 = -kCoordLimit;
    const int64_t y0 = -kCoordLimit;
    for (int64_t j = 0; j < columns; ++j)
        addColumn(in.discs, x0 + j * (2 * r + 1), y0 + (j % 2) * r,
                  j < full ? stack : crowd % stack, r);
    // The grid spans the centres and R more on each side: [minX - R, maxX + R] across.
    const int64_t side = 2 * r;
    const int64_t minX = x0 + r;
    const int64_t minY = y0 + r;
    const int64_t maxY = minY + (columns > 1 ? r : 0) + (stack - 1) * (2 * r + 1);
    const int64_t cellRows = (maxY - minY + 2 * r) / side + 1;
    // With the far discs' centres at minX + (c - 2) s + R +- R / 2, the grid is c columns
    // wide; c is the target's, but no fewer than leave them clear of the crowd's last column.
    const int64_t clear = x0 + (columns - 1) * (2 * r + 1) + r + 2 * r + 1;  // a centre
    const int64_t nearest = (clear - minX - r / 2 + side - 1) / side + 2;
    const int64_t cellColumns = std::max((target + cellRows / 2) / cellRows, nearest);
    for (int64_t t = 0; t < nFar; ++t) {
        const int64_t cx = minX + (cellColumns - 2) * side + r + rng.between(-r / 2, r / 2);
        const int64_t cy = minY + t * (maxY - minY) / (nFar - 1);
        in.discs.push_back(makeDisc(cx, cy, r));
    }
    addPoints(rng, in, nPoints, std::span(in.discs).first(static_cast<size_t>(full * stack)),
              {x0, x0 + full * (2 * r + 1) - 1, y0, y0 + stack * (2 * r + 1) + r - 1},
              {20, 40, 40});
    return in;
}

// Rows of 300 radius-R discs 2R + 2 apart, every other row shifted by R + 1 and the rows
// ceil(sqrt(3R^2 + 2R)) + R / 8 apart, as close as keeps them clear and a little more: a
// crowd of more than a disc per square 2R wide, so that the grid's cells stay 2R wide, whose
// vertical lines cross a disc of every row but where they pass a gap, every other row's. The
// grid starts at the crowd's lower left corner; the bounding square of a disc right of the
// first meets two columns and two rows of cells. The points fill whole cells of a rectangle
// inside the crowd, ceil(K / 2) and floor(K / 2) to a cell by turns up each column (each at
// least one unit inside its cell), so that the runs of every disc whose square lies in the
// rectangle hold exactly K points each. What is left over, where the rectangle has too few
// cells, lies in a strip just above the crowd, outside the grid.
Input makeCellRun(Rng& rng, int64_t k, int64_t nPoints, int64_t nDiscs) {
    Input in;
    k = std::clamp<int64_t>(k, 1, 1024);
    if (nDiscs == 0) {
        addPoints(rng, in, nPoints, {}, {-kCoordLimit, kCoordLimit, -kCoordLimit, kCoordLimit});
        return in;
    }
    const int64_t rows = std::min<int64_t>(300, nDiscs);
    const int64_t perRow = (nDiscs + rows - 1) / rows;
    const int64_t fullRows = nDiscs / perRow;
    // Width (perRow - 1)(2R + 2) + 3R + 1, height 3R + (rows - 1) times at most 1.86R + 1.
    const int64_t r = std::clamp<int64_t>(std::min((kSpan - 2 * perRow) / (2 * perRow + 1),
                                                   100 * (kSpan - rows) / (186 * rows + 114)),
                                          10, kRadiusLimit);
    const int64_t pitch = 2 * r + 2;
    const int64_t rise = ceilSqrt(3 * r * r + 2 * r) + r / 8;
    const int64_t side = 2 * r;
    const int64_t x0 = -kCoordLimit;
    const int64_t y0 = -kCoordLimit;
    for (int64_t i = 0; i < nDiscs; ++i) {
        const int64_t row = i / perRow;
        in.discs.push_back(
            makeDisc(x0 + r + (row % 2) * (r + 1) + (i % perRow) * pitch, y0 + r + row * rise, r));
    }
    // The grid's corner is (x0, y0); cell (c, w) holds x0 + c s < x <= x0 + (c + 1) s (and
    // the same in y), give or take a unit at its edges. The rectangle: columns 1 .. width and
    // rows 1 .. height of the full rows.
    const int64_t top = y0 + 2 * r + (rows - 1) * rise;  // past the top row
    const int64_t insideRows = (2 * r + (fullRows - 1) * rise) / side - 1;
    const int64_t height = std::max<int64_t>(insideRows / 2 * 2, 0);
    const int64_t perColumn = height / 2 * k;
    const int64_t insideColumns = ((perRow - 1) * pitch + 2 * r) / side - 1;
    const int64_t width = perColumn == 0 ? 0 : std::min(nPoints / perColumn, insideColumns);
    for (int64_t c = 1; c <= width; ++c) {
        for (int64_t w = 1; w <= height; ++w) {
            const int64_t here = w % 2 == 1 ? (k + 1) / 2 : k / 2;
            for (int64_t i = 0; i < here; ++i)
                in.points.push_back(uniformPoint(rng, x0 + c * side + 1, x0 + (c + 1) * side - 1,
                                                 y0 + w * side + 1, y0 + (w + 1) * side - 1));
        }
    }
    const int64_t left = nPoints - static_cast<int64_t>(in.points.size());
    const Box above = width > 0 ? Box{x0 + side + 1, x0 + (width + 1) * side - 1, top + 1, top + r}
                                : Box{x0, x0 + perRow * pitch, y0, top};
    addPoints(rng, in, left, {}, above);
    return in;
}

struct ShapeInfo {
    Shape shape;
    std::string_view name;
    int64_t parameter;  // the default, or 0 when the shape takes none
    std::string_view summary;
};

constexpr std::array<ShapeInfo, 26> kInfo{{
    {Shape::Grid, "grid", 0, "jittered grid of discs of varied radii; points in, on and between"},
    {Shape::Column, "column", 0, "discs stacked on one vertical line, all crossing it"},
    {Shape::Row, "row", 0, "discs along one horizontal line, many at the least clearance"},
    {Shape::Edge, "edge", 0, "points at squared distance r*r + k, k in [-3, 130], radii to 1e9"},
    {Shape::Giants, "giants", 0, "a few discs of radius near 1e9 among many tiny ones"},
    {Shape::Random, "random", 0, "random radii across scales at random places, uniform points"},
    {Shape::Crowd, "crowd", 256,
     "K discs cross every vertical line of the points' range, every horizontal line meets one"},
    {Shape::Stagger, "stagger", 0,
     "staggered columns of 250-400 stacked discs: a crowd that no band can cut"},
    {Shape::StaggerTail, "stagger-tail", 0,
     "staggered columns of 96-128 discs and one column of 300 at the right end"},
    {Shape::OneLine, "one-line", 0, "every point on one vertical line through a crowd of 250"},
    {Shape::Alternate, "alternate", 0, "columns of 320 and 64 discs by turns, no band cut"},
    {Shape::SubBucket, "subbucket", 0,
     "a row of ~99,600 radius-1 discs in one sub-bucket of centre keys, ~270 discs across it"},
    {Shape::Hex, "hex", 0, "radius-1 discs packed on a hexagonal lattice, a point on every site"},
    {Shape::Brick, "brick", 0,
     "radius-1 discs in rows 2 apart (no free line), ~270 across every vertical line"},
    {Shape::Dense, "dense", 0,
     "radius-1 discs sqrt(5) apart (disjoint, no more), rows 2 apart, ~390 across every line"},
    {Shape::Rows, "rows", 33, "staggered rows of exactly K equal-cy discs, 40 rows per column"},
    {Shape::Staircase, "staircase", 200,
     "columns of K discs, each opening where the last closes, each raised half its height"},
    {Shape::Arcs, "arcs", 0, "near-vertical arcs of radius-1 discs around one disc of radius 9e8"},
    {Shape::Spine, "spine", 0,
     "random discs and a diagonal chain that leaves no horizontal line free"},
    {Shape::OneSpot, "one-spot", 0, "every point at one spot inside a crowd of 300"},
    {Shape::DupPoints, "dup-points", 0, "a crowd of 200, points copies of 2,000 spots"},
    {Shape::Extreme, "extreme", 0,
     "four discs of radius ~5e8, small ones at the field's edges, points at +-1e9"},
    {Shape::CellFill, "cellfill", 8,
     "clusters of K small discs, each alone in a cell 2R wide, among blocks of radius-R discs"},
    {Shape::CellSpread, "cellspread", 20,
     "a crowd of 300 equal discs and three far ones: about K/10 cells 2R wide per disc"},
    {Shape::CellRun, "cellrun", 4,
     "300 rows of discs whose points fill cells 2R wide so that each disc's runs hold K points"},
    {Shape::SizeMix, "sizemix", 41,
     "radius-100 discs on a hexagonal lattice, one site in a hundred a disc of radius 10 K"},
}};

template <size_t... I>
constexpr std::array<Shape, sizeof...(I)> shapesOf(std::index_sequence<I...>) {
    return {kInfo[I].shape...};
}
constexpr std::array<Shape, kInfo.size()> kShapes =
    shapesOf(std::make_index_sequence<kInfo.size()>{});

const ShapeInfo& infoOf(Shape shape) {
    return kInfo[static_cast<size_t>(shape)];
}

constexpr std::array<std::pair<Order, std::string_view>, 2> kOrders{
    {{Order::Sorted, "-sorted"}, {Order::Reversed, "-reversed"}}};

char* appendInt(char* out, int64_t v) {
    return std::to_chars(out, out + 24, v).ptr;
}

// Puts the input in sweep order (points by x, then y; discs by where they open, cx - r, then
// cy), or in the reverse of it (points by x descending; discs by where they close, last first).
void applyOrder(Input& in, Order order) {
    if (order == Order::Shuffled) return;
    const auto byX = [](const Point& a, const Point& b) {
        return std::pair(a.x, a.y) < std::pair(b.x, b.y);
    };
    const auto byOpen = [](const Disc& a, const Disc& b) {
        return std::tuple(int64_t{a.cx} - a.r, a.cy, a.cx) <
               std::tuple(int64_t{b.cx} - b.r, b.cy, b.cx);
    };
    const auto byClose = [](const Disc& a, const Disc& b) {
        return std::tuple(int64_t{a.cx} + a.r, a.cy, a.cx) >
               std::tuple(int64_t{b.cx} + b.r, b.cy, b.cx);
    };
    if (order == Order::Sorted) {
        std::sort(in.points.begin(), in.points.end(), byX);
        std::sort(in.discs.begin(), in.discs.end(), byOpen);
    } else {
        std::sort(in.points.begin(), in.points.end(),
                  [&](const Point& a, const Point& b) { return byX(b, a); });
        std::sort(in.discs.begin(), in.discs.end(), byClose);
    }
}

}  // namespace

std::span<const Shape> allShapes() {
    return kShapes;
}

std::span<const Shape> benchmarkShapes() {
    return std::span(kShapes).first(6);
}

std::string_view shapeName(Shape shape) {
    return infoOf(shape).name;
}

std::string_view shapeSummary(Shape shape) {
    return infoOf(shape).summary;
}

int64_t defaultParameter(Shape shape) {
    return infoOf(shape).parameter;
}

std::optional<Shape> parseShape(std::string_view name) {
    for (const ShapeInfo& info : kInfo) {
        if (info.name == name) return info.shape;
    }
    return std::nullopt;
}

std::optional<ShapeChoice> parseShapeName(std::string_view name) {
    ShapeChoice choice;
    for (const auto& [order, suffix] : kOrders) {
        if (name.size() > suffix.size() && name.ends_with(suffix)) {
            choice.order = order;
            name.remove_suffix(suffix.size());
            break;
        }
    }
    if (const auto shape = parseShape(name)) {
        choice.shape = *shape;
        choice.parameter = defaultParameter(*shape);
        return choice;
    }
    const size_t dash = name.rfind('-');
    if (dash == std::string_view::npos) return std::nullopt;
    const auto shape = parseShape(name.substr(0, dash));
    const std::string_view digits = name.substr(dash + 1);
    int64_t k = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), k);
    if (!shape || defaultParameter(*shape) == 0 || digits.empty() || digits[0] == '+' ||
        error != std::errc{} || end != digits.data() + digits.size() || k < 1 || k > kMaxDiscs) {
        return std::nullopt;
    }
    choice.shape = *shape;
    choice.parameter = k;
    return choice;
}

std::string choiceName(const ShapeChoice& choice) {
    std::string name(shapeName(choice.shape));
    if (defaultParameter(choice.shape) != 0) {
        name.push_back('-');
        name.append(std::to_string(choice.parameter));
    }
    for (const auto& [order, suffix] : kOrders) {
        if (order == choice.order) name += suffix;
    }
    return name;
}

Input generate(Shape shape, uint64_t seed, int64_t points, int64_t discs) {
    return generate(ShapeChoice{shape, defaultParameter(shape), Order::Shuffled}, seed, points,
                    discs);
}

Input generate(const ShapeChoice& choice, uint64_t seed, int64_t points, int64_t discs) {
    if (points < 0 || points > kMaxPoints) {
        throw std::invalid_argument("generate: point count out of range");
    }
    if (discs < 0 || discs > kMaxDiscs) {
        throw std::invalid_argument("generate: disc count out of range");
    }
    const Shape shape = choice.shape;
    const int64_t k =
        choice.parameter > 0 ? choice.parameter : std::max<int64_t>(1, defaultParameter(shape));
    // Mixing the shape (and its parameter) into the seed keeps equal seeds of different shapes
    // unrelated.
    uint64_t mixed = seed ^ (0x6a09e667f3bcc909ULL * (static_cast<uint64_t>(shape) + 1));
    if (defaultParameter(shape) != 0) mixed ^= 0xbb67ae8584caa73bULL * static_cast<uint64_t>(k);
    Rng rng(mixed);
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
        case Shape::Crowd:
            in = makeCrowd(rng, k, points, discs);
            break;
        case Shape::Stagger:
            in = makeStagger(rng, points, discs);
            break;
        case Shape::StaggerTail:
            in = makeStaggerTail(rng, points, discs);
            break;
        case Shape::OneLine:
            in = makeOneLine(rng, points, discs);
            break;
        case Shape::Alternate:
            in = makeAlternate(rng, points, discs);
            break;
        case Shape::SubBucket:
            in = makeSubBucket(rng, points, discs);
            break;
        case Shape::Hex:
            in = makeLattice(rng, points, discs, 4, 3);
            break;
        case Shape::Brick:
            in = makeLattice(rng, points, discs, 6, 2);
            break;
        case Shape::Dense:
            in = makeDense(rng, points, discs);
            break;
        case Shape::Rows:
            in = makeRows(rng, k, points, discs);
            break;
        case Shape::Staircase:
            in = makeStaircase(rng, k, points, discs);
            break;
        case Shape::Arcs:
            in = makeArcs(rng, points, discs);
            break;
        case Shape::Spine:
            in = makeSpine(rng, points, discs);
            break;
        case Shape::OneSpot:
            in = makeOneSpot(rng, points, discs);
            break;
        case Shape::DupPoints:
            in = makeDupPoints(rng, points, discs);
            break;
        case Shape::Extreme:
            in = makeExtreme(rng, points, discs);
            break;
        case Shape::CellFill:
            in = makeCellFill(rng, k, points, discs);
            break;
        case Shape::CellSpread:
            in = makeCellSpread(rng, k, points, discs);
            break;
        case Shape::CellRun:
            in = makeCellRun(rng, k, points, discs);
            break;
        case Shape::SizeMix:
            in = makeSizeMix(rng, k, points, discs);
            break;
    }
    rng.shuffle(in.points);
    rng.shuffle(in.discs);
    applyOrder(in, choice.order);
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

Separation separationOf(Shape shape) {
    return shape == Shape::Dense ? Separation::Disjoint : Separation::Clear;
}

bool pairSeparated(const Disc& a, const Disc& b, Separation s) {
    const auto dx = static_cast<uint64_t>(std::abs(int64_t{a.cx} - b.cx));
    const auto dy = static_cast<uint64_t>(std::abs(int64_t{a.cy} - b.cy));
    const U128 d2 = U128{dx} * dx + U128{dy} * dy;
    if (s == Separation::Disjoint) {
        const int64_t reach = int64_t{a.r} + b.r;
        if (reach < 0) return true;
        const auto n = static_cast<uint64_t>(reach);
        return d2 > U128{n} * n;
    }
    const int64_t need = int64_t{a.r} + b.r + 1;
    if (need <= 0) return true;
    const auto n = static_cast<uint64_t>(need);
    return d2 >= U128{n} * n;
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
bool discsWellSeparated(const std::vector<Disc>& discs, Separation s) {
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
                             discs[byCentre[static_cast<size_t>(rankB)]], s);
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

bool hasFreeHorizontalLine(std::span<const Disc> discs) {
    std::vector<std::pair<int64_t, int64_t>> spans;  // [cy - r, cy + r]
    spans.reserve(discs.size());
    for (const Disc& d : discs)
        spans.emplace_back(int64_t{d.cy} - d.r, int64_t{d.cy} + d.r);
    std::sort(spans.begin(), spans.end());
    int64_t top = spans.empty() ? 0 : spans[0].second;
    for (const auto& [low, high] : spans) {
        if (low > top) return true;  // the line y = top + 1/2 lies between discs and meets none
        top = std::max(top, high);
    }
    return false;
}

Crossings crossingsOver(std::span<const Disc> discs, int64_t x0, int64_t x1) {
    // +1 where a disc starts to cross (x = cx - r), -1 just past its last line (cx + r + 1).
    std::vector<std::pair<int64_t, int>> steps;
    steps.reserve(2 * discs.size());
    for (const Disc& d : discs) {
        steps.emplace_back(int64_t{d.cx} - d.r, 1);
        steps.emplace_back(int64_t{d.cx} + d.r + 1, -1);
    }
    std::sort(steps.begin(), steps.end());
    Crossings c{std::numeric_limits<int64_t>::max(), 0};
    int64_t now = 0;
    size_t i = 0;
    for (; i < steps.size() && steps[i].first <= x0; ++i)
        now += steps[i].second;
    c.least = c.most = now;
    for (; i < steps.size() && steps[i].first <= x1; ++i) {
        now += steps[i].second;
        if (i + 1 == steps.size() || steps[i + 1].first != steps[i].first) {
            c.least = std::min(c.least, now);
            c.most = std::max(c.most, now);
        }
    }
    return c;
}

}  // namespace dc::gen
