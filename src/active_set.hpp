// ActiveDiscSet: the discs the sweep line crosses, ordered by centre (cy, then cx), holding
// at most one disc per centre.
//
// Every disc that will ever enter is known before the sweep starts, so the set ranks their
// distinct centres once ("slots") and keeps which slots are held in a three-level bitmap.
// Insert and erase are O(log64 M); a lower bound is one binary search over the centres plus
// O(log64 M) bit scans. The set never allocates after it is made, and it does not check that
// the discs it holds are disjoint.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "records.hpp"

namespace dc {

// A position in the set: a slot index, kSetEnd past the last held slot, kSetNone before the
// first.
using SetPos = int32_t;
inline constexpr SetPos kSetNone = -1;

// The centre ordering key: cy in the high half, cx in the low half, each offset so that
// unsigned order is signed order.
constexpr uint64_t centreKey(int32_t x, int32_t y) {
    return (uint64_t{static_cast<uint32_t>(y) ^ 0x8000'0000u} << 32) |
           (static_cast<uint32_t>(x) ^ 0x8000'0000u);
}

// A bitmap over [0, size) with next-set and previous-set queries, 64-ary: level 0 holds one
// bit per index, each higher level one bit per non-zero word of the level below, up to a
// single word.
struct LevelBitmap {
    std::vector<std::vector<uint64_t>> levels;
};

LevelBitmap makeLevelBitmap(size_t size);
void setBit(LevelBitmap& b, size_t i);
void clearBit(LevelBitmap& b, size_t i);
// The first set index >= i, or -1.
int64_t nextSet(const LevelBitmap& b, size_t i);
// The last set index < i, or -1.
int64_t prevSet(const LevelBitmap& b, size_t i);

struct ActiveDiscSet {
    struct Holder {
        int32_t id = -1;  // -1: the slot is free
        int32_t r = 0;
    };
    std::vector<uint64_t> slotKeys;   // distinct centre keys, ascending
    std::vector<int32_t> slotOfDisc;  // disc id -> slot of its centre
    std::vector<Holder> holders;      // slot -> disc held there
    LevelBitmap held;                 // bit s: slot s is held
    int64_t size = 0;                 // discs held
};

// An empty set that can hold any of `discs` (indexed by id). O(M log M).
ActiveDiscSet makeActiveDiscSet(std::span<const Disc> discs);

// Adds disc d unless a disc with the same centre is held; then nothing changes and the
// result is false. Constraints: d.id indexes the discs the set was made from, and (d.cx,
// d.cy) is that disc's centre.
bool insert(ActiveDiscSet& set, const ActiveDisc& d);

// Removes whatever disc holds the centre of disc `id` (at most one); false if none.
bool eraseCentreOf(ActiveDiscSet& set, int32_t id);

// The held slot of the first disc whose centre does not come before the point (py, then px),
// or endPos(set) if there is none.
SetPos lowerBound(const ActiveDiscSet& set, Point p);

// The held slot just before `pos` (endPos(set) steps back to the last held disc), or
// kSetNone when pos is the first.
SetPos stepBack(const ActiveDiscSet& set, SetPos pos);

inline SetPos endPos(const ActiveDiscSet& set) {
    return static_cast<SetPos>(set.slotKeys.size());
}

// The disc held at a position returned by lowerBound or stepBack (not endPos or kSetNone).
ActiveDisc discAt(const ActiveDiscSet& set, SetPos pos);

}  // namespace dc
