#include "sweep.hpp"

#include <algorithm>
#include <cassert>

#include "active_set.hpp"
#include "containment.hpp"
#include "events.hpp"

namespace dc {

void sortPoints(std::vector<Point>& points) {
    std::sort(points.begin(), points.end(),
              [](const Point& a, const Point& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
}

namespace {

bool holdsPoint(const ActiveDisc& d, Point p) {
    return holds(d.cx, d.cy, d.r, p.x, p.y);
}

}  // namespace

HitCounts countHits(std::span<const Point> points, std::span<const Disc> discs,
                    std::span<const DiscEvent> events) {
    HitCounts hits(discs.size(), 0);
    if (points.empty()) return hits;

    ActiveDiscSet set = makeActiveDiscSet(discs);
    size_t cursor = 0;
    for (const Point p : points) {
        for (; cursor < events.size() && events[cursor].sweepX <= p.x; ++cursor) {
            const DiscEvent& e = events[cursor];
            if (e.kind == EventKind::Open) {
                const Disc& d = discs[static_cast<size_t>(e.id)];
                insert(set, {d.cx, d.cy, d.r, e.id});
            } else {
                eraseCentreOf(set, e.id);
            }
        }
        const SetPos c1 = lowerBound(set, p);
        if (c1 != endPos(set)) {
            const ActiveDisc d = discAt(set, c1);
            if (holdsPoint(d, p)) {
                ++hits[static_cast<size_t>(d.id)];
                continue;
            }
        }
        const SetPos c0 = stepBack(set, c1);
        if (c0 != kSetNone) {
            const ActiveDisc d = discAt(set, c0);
            if (holdsPoint(d, p)) ++hits[static_cast<size_t>(d.id)];
        }
    }
    return hits;
}

HitCounts countAll(Input& input) {
    sortPoints(input.points);
    const std::vector<DiscEvent> events = orderedEvents(input.discs);
    return countHits(input.points, input.discs, events);
}

}  // namespace dc
