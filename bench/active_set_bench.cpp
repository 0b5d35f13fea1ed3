// The active set: the sweep's sequence of inserts, erases and queries (lowerBound, then
// stepBack from it) replayed against ActiveDiscSet and against a std::set ordered the same
// way, as the baseline. Both replays must give the same answer to every query. Items are
// operations. Building the set up front (makeActiveDiscSet) is timed on its own.
#include <algorithm>
#include <set>

#include "active_set.hpp"
#include "bench_support.hpp"
#include "events.hpp"

namespace {

using dc::bench::benchInput;

struct Op {
    enum Kind : int32_t { Insert, Erase, Query } kind;
    int32_t id;       // Insert, Erase
    dc::Point point;  // Query
};

struct Trace {
    std::vector<Op> ops;
    int64_t queries = 0;
};

// The operations the sweep performs on an input, followed by the events left after its last
// point so that a replay leaves the set empty and the next can start over.
Trace traceOf(const dc::Input& in) {
    std::vector<dc::Point> points = in.points;
    std::sort(points.begin(), points.end(), [](const dc::Point& a, const dc::Point& b) {
        return a.x != b.x ? a.x < b.x : a.y < b.y;
    });
    // Events name set positions; the trace names input ids, which both replays understand.
    const dc::ActiveDiscSet set = dc::makeActiveDiscSet(in.discs);
    const dc::EventQueue events = dc::makeEventQueue(set.discs);
    Trace t;
    dc::EventCursor cursor;
    dc::DiscEvent e;
    auto apply = [&](const dc::DiscEvent& ev) {
        t.ops.push_back({ev.kind == dc::EventKind::Open ? Op::Insert : Op::Erase,
                         set.discs[static_cast<size_t>(ev.id)].id,
                         {}});
    };
    for (const dc::Point& p : points) {
        while (dc::nextDueEvent(events, cursor, p.x, e))
            apply(e);
        t.ops.push_back({Op::Query, -1, p});
        ++t.queries;
    }
    while (dc::nextDueEvent(events, cursor, int64_t{1} << 40, e))
        apply(e);
    return t;
}

// The ids of the discs at the lower bound and just before it, -1 for none.
struct Answer {
    int32_t at = -1;
    int32_t before = -1;
    friend bool operator==(const Answer&, const Answer&) = default;
};

// Set positions by input id, looked up before timing.
std::vector<dc::SetPos> positionsById(const dc::ActiveDiscSet& set) {
    std::vector<dc::SetPos> pos(set.discs.size());
    for (size_t i = 0; i < set.discs.size(); ++i)
        pos[static_cast<size_t>(set.discs[i].id)] = static_cast<dc::SetPos>(i);
    return pos;
}

template <typename Sink>
void replayRanked(dc::ActiveDiscSet& set, const std::vector<dc::SetPos>& pos, const Trace& t,
                  Sink&& sink) {
    for (const Op& op : t.ops) {
        if (op.kind == Op::Insert) {
            dc::insertAt(set, pos[static_cast<size_t>(op.id)]);
        } else if (op.kind == Op::Erase) {
            dc::eraseCentreAt(set, pos[static_cast<size_t>(op.id)]);
        } else {
            const dc::SetPos c1 = dc::lowerBound(set, op.point);
            const dc::SetPos c0 = dc::stepBack(set, c1);
            sink(Answer{c1 == dc::endPos(set) ? -1 : dc::discAt(set, c1).id,
                        c0 == dc::kSetNone ? -1 : dc::discAt(set, c0).id});
        }
    }
}

struct ByCentre {
    bool operator()(const dc::ActiveDisc& a, const dc::ActiveDisc& b) const {
        return a.cy != b.cy ? a.cy < b.cy : a.cx < b.cx;
    }
};
using StdSet = std::set<dc::ActiveDisc, ByCentre>;

template <typename Sink>
void replayStd(StdSet& set, const dc::Input& in, const Trace& t, Sink&& sink) {
    for (const Op& op : t.ops) {
        if (op.kind == Op::Insert) {
            const dc::Disc& d = in.discs[static_cast<size_t>(op.id)];
            set.insert({d.cx, d.cy, d.r, op.id});
        } else if (op.kind == Op::Erase) {
            const dc::Disc& d = in.discs[static_cast<size_t>(op.id)];
            set.erase({d.cx, d.cy, d.r, op.id});
        } else {
            auto c1 = set.lower_bound({op.point.x, op.point.y, 0, 0});
            const int32_t at = c1 == set.end() ? -1 : c1->id;
            sink(Answer{at, c1 == set.begin() ? -1 : std::prev(c1)->id});
        }
    }
}

// Checks once per size that both sets answer every query alike.
bool sameAnswers(benchmark::State& state, const dc::Input& in, const Trace& t) {
    std::vector<Answer> ranked;
    std::vector<Answer> baseline;
    dc::ActiveDiscSet set = dc::makeActiveDiscSet(in.discs);
    replayRanked(set, positionsById(set), t, [&](Answer a) { ranked.push_back(a); });
    StdSet std;
    replayStd(std, in, t, [&](Answer a) { baseline.push_back(a); });
    return dc::bench::check(state,
                            ranked == baseline &&
                                static_cast<int64_t>(ranked.size()) == t.queries && set.size == 0 &&
                                std.empty(),
                            "ActiveDiscSet and std::set answer differently");
}

void BM_ActiveSetRanked(benchmark::State& state) {
    const dc::Input& in = benchInput(state.range(0), state.range(1)).input;
    state.SetLabel(dc::bench::shapeLabel(state.range(1)));
    const Trace t = traceOf(in);
    if (!sameAnswers(state, in, t)) return;
    dc::ActiveDiscSet set = dc::makeActiveDiscSet(in.discs);
    const std::vector<dc::SetPos> pos = positionsById(set);
    for (auto _ : state) {
        int64_t sum = 0;
        replayRanked(set, pos, t, [&](Answer a) { sum += a.at + a.before; });
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(t.ops.size()));
}
BENCHMARK(BM_ActiveSetRanked)->Apply(dc::bench::sizesAndShapes)->Unit(benchmark::kMicrosecond);

void BM_ActiveSetStdSet(benchmark::State& state) {
    const dc::Input& in = benchInput(state.range(0), state.range(1)).input;
    state.SetLabel(dc::bench::shapeLabel(state.range(1)));
    const Trace t = traceOf(in);
    if (!sameAnswers(state, in, t)) return;
    StdSet set;
    for (auto _ : state) {
        int64_t sum = 0;
        replayStd(set, in, t, [&](Answer a) { sum += a.at + a.before; });
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(t.ops.size()));
}
BENCHMARK(BM_ActiveSetStdSet)->Apply(dc::bench::sizesAndShapes)->Unit(benchmark::kMicrosecond);

void BM_MakeActiveDiscSet(benchmark::State& state) {
    const dc::Input& in = benchInput(state.range(0)).input;
    for (auto _ : state) {
        dc::ActiveDiscSet set = dc::makeActiveDiscSet(in.discs);
        benchmark::DoNotOptimize(set.discs.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(in.discs.size()));
}
BENCHMARK(BM_MakeActiveDiscSet)->Apply(dc::bench::sizes)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return dc::bench::runBenchmarks(argc, argv);
}
