// The plain twin of the sweep, for differential tests: the design written the obvious way,
// with six-field events, std::sort, and a std::set of active discs keyed by centre (cy, cx).
// It shares only the containment rule with the program. Also a brute force over all discs.
#pragma once

#include <algorithm>
#include <set>
#include <tuple>
#include <vector>

#include "containment.hpp"
#include "records.hpp"

namespace dc::reference {

struct Event {
    int kind;  // 0 close, 1 open
    int64_t sweepX;
    int32_t cx, cy, r, id;
};

struct ByCentre {
    bool operator()(const ActiveDisc& a, const ActiveDisc& b) const {
        return std::tie(a.cy, a.cx) < std::tie(b.cy, b.cx);
    }
};

// Counts per disc by the sweep's rule: apply events up to the point's x, test the lower bound
// of (py, px) in centre order, else the disc before it; the first that holds it wins.
inline std::vector<int32_t> sweepCounts(std::vector<Point> points, const std::vector<Disc>& discs) {
    std::sort(points.begin(), points.end(),
              [](Point a, Point b) { return std::tie(a.x, a.y) < std::tie(b.x, b.y); });
    std::vector<Event> events;
    for (int32_t id = 0; id < static_cast<int32_t>(discs.size()); ++id) {
        const Disc& d = discs[static_cast<size_t>(id)];
        events.push_back({1, int64_t{d.cx} - d.r, d.cx, d.cy, d.r, id});
        events.push_back({0, int64_t{d.cx} + d.r + 1, d.cx, d.cy, d.r, id});
    }
    std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return std::tie(a.sweepX, a.kind, a.id) < std::tie(b.sweepX, b.kind, b.id);
    });
    std::vector<int32_t> hits(discs.size(), 0);
    std::set<ActiveDisc, ByCentre> active;
    size_t cursor = 0;
    for (const Point p : points) {
        for (; cursor < events.size() && events[cursor].sweepX <= p.x; ++cursor) {
            const Event& e = events[cursor];
            if (e.kind == 1)
                active.insert({e.cx, e.cy, e.r, e.id});
            else
                active.erase({e.cx, e.cy, 0, 0});
        }
        auto it = active.lower_bound({p.x, p.y, 0, 0});
        if (it != active.end() && holds(it->cx, it->cy, it->r, p.x, p.y)) {
            ++hits[static_cast<size_t>(it->id)];
            continue;
        }
        if (it != active.begin()) {
            --it;
            if (holds(it->cx, it->cy, it->r, p.x, p.y)) ++hits[static_cast<size_t>(it->id)];
        }
    }
    return hits;
}

// Every point against every disc. Equals the sweep when no point lies in two discs.
inline std::vector<int32_t> bruteCounts(const std::vector<Point>& points,
                                        const std::vector<Disc>& discs) {
    std::vector<int32_t> hits(discs.size(), 0);
    for (const Point p : points)
        for (size_t j = 0; j < discs.size(); ++j)
            if (holds(discs[j].cx, discs[j].cy, discs[j].r, p.x, p.y)) ++hits[j];
    return hits;
}

}  // namespace dc::reference
