#include "active_set.hpp"

#include <algorithm>
#include <bit>
#include <cassert>

namespace dc {

LevelBitmap makeLevelBitmap(size_t size) {
    LevelBitmap b;
    size_t words = (size + 63) / 64;
    do {
        words = std::max<size_t>(words, 1);
        b.levels.emplace_back(words, 0);
        words = (words + 63) / 64;
    } while (b.levels.back().size() > 1);
    return b;
}

void setBit(LevelBitmap& b, size_t i) {
    for (auto& level : b.levels) {
        uint64_t& word = level[i >> 6];
        const bool wasEmpty = word == 0;
        word |= uint64_t{1} << (i & 63);
        if (!wasEmpty) return;  // the levels above already mark this word
        i >>= 6;
    }
}

void clearBit(LevelBitmap& b, size_t i) {
    for (auto& level : b.levels) {
        uint64_t& word = level[i >> 6];
        word &= ~(uint64_t{1} << (i & 63));
        if (word != 0) return;  // the word above still has a reason to be marked
        i >>= 6;
    }
}

namespace {

int64_t nextAt(const LevelBitmap& b, size_t level, size_t i) {
    const auto& words = b.levels[level];
    const size_t w = i >> 6;
    if (w >= words.size()) return -1;
    if (const uint64_t m = words[w] & (~uint64_t{0} << (i & 63)))
        return static_cast<int64_t>((w << 6) | static_cast<size_t>(std::countr_zero(m)));
    if (level + 1 == b.levels.size()) return -1;
    const int64_t u = nextAt(b, level + 1, w + 1);
    if (u < 0) return -1;
    return (u << 6) | std::countr_zero(words[static_cast<size_t>(u)]);
}

int64_t prevAt(const LevelBitmap& b, size_t level, size_t i) {
    if (i == 0) return -1;
    const auto& words = b.levels[level];
    const size_t last = std::min(i - 1, words.size() * 64 - 1);
    const size_t w = last >> 6;
    if (const uint64_t m = words[w] & (~uint64_t{0} >> (63 - (last & 63))))
        return static_cast<int64_t>((w << 6) | static_cast<size_t>(63 - std::countl_zero(m)));
    if (level + 1 == b.levels.size()) return -1;
    const int64_t u = prevAt(b, level + 1, w);
    if (u < 0) return -1;
    return (u << 6) | (63 - std::countl_zero(words[static_cast<size_t>(u)]));
}

}  // namespace

int64_t nextSet(const LevelBitmap& b, size_t i) {
    return nextAt(b, 0, i);
}
int64_t prevSet(const LevelBitmap& b, size_t i) {
    return prevAt(b, 0, i);
}

ActiveDiscSet makeActiveDiscSet(std::span<const Disc> discs) {
    ActiveDiscSet set;
    set.slotKeys.reserve(discs.size());
    for (const Disc& d : discs)
        set.slotKeys.push_back(centreKey(d.cx, d.cy));
    std::sort(set.slotKeys.begin(), set.slotKeys.end());
    set.slotKeys.erase(std::unique(set.slotKeys.begin(), set.slotKeys.end()), set.slotKeys.end());

    set.slotOfDisc.reserve(discs.size());
    for (const Disc& d : discs) {
        const auto it =
            std::lower_bound(set.slotKeys.begin(), set.slotKeys.end(), centreKey(d.cx, d.cy));
        set.slotOfDisc.push_back(static_cast<int32_t>(it - set.slotKeys.begin()));
    }
    set.holders.assign(set.slotKeys.size(), {});
    set.held = makeLevelBitmap(set.slotKeys.size());
    return set;
}

bool insert(ActiveDiscSet& set, const ActiveDisc& d) {
    assert(d.id >= 0 && static_cast<size_t>(d.id) < set.slotOfDisc.size() &&
           "insert: id is not one of the set's discs");
    const auto slot = static_cast<size_t>(set.slotOfDisc[static_cast<size_t>(d.id)]);
    assert(set.slotKeys[slot] == centreKey(d.cx, d.cy) && "insert: centre does not match id");
    auto& h = set.holders[slot];
    if (h.id >= 0) return false;
    h = {d.id, d.r};
    setBit(set.held, slot);
    ++set.size;
    return true;
}

bool eraseCentreOf(ActiveDiscSet& set, int32_t id) {
    assert(id >= 0 && static_cast<size_t>(id) < set.slotOfDisc.size() &&
           "eraseCentreOf: id is not one of the set's discs");
    const auto slot = static_cast<size_t>(set.slotOfDisc[static_cast<size_t>(id)]);
    auto& h = set.holders[slot];
    if (h.id < 0) return false;
    h = {};
    clearBit(set.held, slot);
    --set.size;
    return true;
}

SetPos lowerBound(const ActiveDiscSet& set, Point p) {
    const auto it = std::lower_bound(set.slotKeys.begin(), set.slotKeys.end(), centreKey(p.x, p.y));
    const int64_t s = nextSet(set.held, static_cast<size_t>(it - set.slotKeys.begin()));
    return s < 0 ? endPos(set) : static_cast<SetPos>(s);
}

SetPos stepBack(const ActiveDiscSet& set, SetPos pos) {
    assert(pos >= 0 && pos <= endPos(set) && "stepBack: position out of range");
    return static_cast<SetPos>(prevSet(set.held, static_cast<size_t>(pos)));
}

ActiveDisc discAt(const ActiveDiscSet& set, SetPos pos) {
    assert(pos >= 0 && pos < endPos(set) && "discAt: not a held position");
    const uint64_t key = set.slotKeys[static_cast<size_t>(pos)];
    const auto& h = set.holders[static_cast<size_t>(pos)];
    return {static_cast<int32_t>(static_cast<uint32_t>(key) ^ 0x8000'0000u),
            static_cast<int32_t>(static_cast<uint32_t>(key >> 32) ^ 0x8000'0000u), h.r, h.id};
}

}  // namespace dc
