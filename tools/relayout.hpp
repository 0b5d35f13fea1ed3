// disc-count-relayout's library: the same numbers of an input laid out another way, for the
// reader's benchmarks and tests. Every layout is one the input format allows (any white
// space between numbers, an optional sign, leading zeros), so each reads back as the same
// input. The output depends only on the input text, the layout and the seed.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace dc::relayout {

enum class Layout {
    Plain,    // the numbers and the white space as they are
    Zeros,    // each number zero-padded to a random width of up to 30 digits
    Signs,    // a '+' before every number that has no '-'
    Spaces,   // each separator a run of 1 to 100 bytes of ' ', '\t', '\r' and '\n', mixed
    Crlf,     // each line ended by "\r\n"
    PerLine,  // one number per line
    OneLine,  // every number on one line, one space apart
};

// Every layout, Plain first, and their names ("plain", "zeros", ...).
std::span<const Layout> layouts();
const char* layoutName(Layout layout);
std::optional<Layout> layoutNamed(std::string_view name);

// `text` (white-space-separated tokens) in `layout`. Tokens other than numbers are kept as
// they are.
std::string relayout(std::string_view text, Layout layout, uint64_t seed);

}  // namespace dc::relayout
