// yardstick: disc-count's design built the plain way, as the speed reference for the
// benchmarks. It reads file.in with scanf, keeps everything in vectors grown by push_back,
// sorts with std::sort, holds the active discs in a std::set ordered by centre and decides
// containment with a long double square root. It checks nothing: it is only ever run on
// generated valid inputs, where bench/run.py requires its report to equal disc-count's.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <set>
#include <vector>

namespace {

struct Point {
    int32_t x;
    int32_t y;
};

// kind: Close = 0 sorts before Open = 1 at one sweep position.
struct Event {
    int32_t kind;
    int32_t sweepX;
    int32_t cx;
    int32_t cy;
    int32_t r;
    int32_t id;
};

struct Active {
    int32_t cx;
    int32_t cy;
    int32_t r;
    int32_t id;
};

struct ByCentre {
    bool operator()(const Active& a, const Active& b) const {
        return a.cy != b.cy ? a.cy < b.cy : a.cx < b.cx;
    }
};

// The containment rule in its original floating-point form.
bool holds(const Active& d, const Point& p) {
    const int64_t dx = int64_t{d.cx} - p.x;
    const int64_t dy = int64_t{d.cy} - p.y;
    const int64_t s2 = dx * dx + dy * dy;
    const long double root = sqrtl(static_cast<long double>(s2));
    const double rounded = static_cast<double>(root);
    return static_cast<double>(d.r) >= rounded;
}

}  // namespace

int main() {
    std::freopen("file.in", "r", stdin);
    int n = 0;
    int m = 0;
    std::scanf("%d%d", &n, &m);

    std::vector<Point> points;
    for (int i = 0; i < n; ++i) {
        Point p{};
        std::scanf("%d%d", &p.x, &p.y);
        points.push_back(p);
    }
    std::vector<Event> events;
    for (int j = 0; j < m; ++j) {
        int cx = 0;
        int cy = 0;
        int r = 0;
        std::scanf("%d%d%d", &cx, &cy, &r);
        // 32 bits suffice here: |cx| and r are at most 1e9, so cx + r + 1 < 2^31.
        events.push_back({1, cx - r, cx, cy, r, j});
        events.push_back({0, cx + r + 1, cx, cy, r, j});
    }

    std::sort(points.begin(), points.end(),
              [](const Point& a, const Point& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.sweepX != b.sweepX ? a.sweepX < b.sweepX : a.kind < b.kind;
    });

    std::vector<int> counts(static_cast<size_t>(std::max(m, 0)), 0);
    std::set<Active, ByCentre> active;
    size_t cursor = 0;
    for (const Point& p : points) {
        for (; cursor < events.size() && events[cursor].sweepX <= p.x; ++cursor) {
            const Event& e = events[cursor];
            if (e.kind == 1)
                active.insert({e.cx, e.cy, e.r, e.id});
            else
                active.erase({e.cx, e.cy, e.r, e.id});
        }
        auto c1 = active.lower_bound({p.x, p.y, 0, 0});
        if (c1 != active.end() && holds(*c1, p)) {
            ++counts[static_cast<size_t>(c1->id)];
            continue;
        }
        if (c1 != active.begin()) {
            --c1;
            if (holds(*c1, p)) ++counts[static_cast<size_t>(c1->id)];
        }
    }
    for (const int c : counts)
        std::printf("%d\n", c);
    return 0;
}
