// Shared records of disc-count: the points and discs read from the input, the sweep's events
// and the discs held by the active set. Plain aggregates of fixed-width integers with no
// behaviour of their own; every component takes and returns these.
#pragma once

#include <cstdint>
#include <vector>

namespace dc {

// A point of the input.
struct Point {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// A disc of the input: centre (cx, cy) and radius r >= 0. Its id is its 0-based position in
// the input and is not stored: it is the disc's index in Input::discs.
struct Disc {
    int32_t cx = 0;
    int32_t cy = 0;
    int32_t r = 0;
    friend bool operator==(const Disc&, const Disc&) = default;
};

// Everything the input file holds, in input order.
struct Input {
    std::vector<Point> points;
    std::vector<Disc> discs;
};

// At one sweep position every Close comes before every Open.
enum class EventKind : int32_t { Close = 0, Open = 1 };

// A disc entering (Open) or leaving (Close) the sweep at position sweepX; id is the disc's
// index in the list the events were made from. sweepX is 64-bit because cx - r and
// cx + r + 1 leave the 32-bit range for centres and radii near its ends.
struct DiscEvent {
    int64_t sweepX = 0;
    EventKind kind = EventKind::Close;
    int32_t id = 0;
    friend bool operator==(const DiscEvent&, const DiscEvent&) = default;
};

// A disc as the active set holds it: its centre, radius and input id.
struct ActiveDisc {
    int32_t cx = 0;
    int32_t cy = 0;
    int32_t r = 0;
    int32_t id = 0;
    friend bool operator==(const ActiveDisc&, const ActiveDisc&) = default;
};

// Per-disc counters, indexed by disc id.
using HitCounts = std::vector<int32_t>;

}  // namespace dc
