#include "relayout.hpp"

#include <array>

namespace dc::relayout {

namespace {

constexpr std::array kLayouts = {Layout::Plain, Layout::Zeros,   Layout::Signs,  Layout::Spaces,
                                 Layout::Crlf,  Layout::PerLine, Layout::OneLine};
constexpr std::array<const char*, kLayouts.size()> kNames = {
    "plain", "zeros", "signs", "spaces", "crlf", "per-line", "one-line"};

constexpr size_t kWidestPadding = 30;  // digits, zeros included
constexpr size_t kLongestSpace = 100;

bool isSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// splitmix64: the random numbers depend on the seed alone, on every platform.
struct Random {
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
        return z ^ (z >> 31);
    }
    size_t below(size_t n) { return static_cast<size_t>(next() % n); }
};

void appendNumber(std::string& out, std::string_view token, Layout layout, Random& rng) {
    const bool signed_ = !token.empty() && (token[0] == '-' || token[0] == '+');
    const std::string_view sign = token.substr(0, signed_ ? 1 : 0);
    const std::string_view digits = token.substr(sign.size());
    if (layout == Layout::Zeros) {
        out += sign;
        if (digits.size() < kWidestPadding)
            out.append(rng.below(kWidestPadding - digits.size() + 1), '0');
    } else if (layout == Layout::Signs) {
        out += sign.empty() ? std::string_view("+") : sign;
    } else {
        out += sign;
    }
    out += digits;
}

void appendSeparator(std::string& out, std::string_view space, Layout layout, Random& rng) {
    switch (layout) {
        case Layout::Spaces: {
            static constexpr char kBytes[] = {' ', '\t', '\r', '\n'};
            for (size_t n = 1 + rng.below(kLongestSpace); n > 0; --n)
                out.push_back(kBytes[rng.below(std::size(kBytes))]);
            return;
        }
        case Layout::Crlf:
            for (const char c : space) {
                if (c == '\n') out.push_back('\r');
                out.push_back(c);
            }
            return;
        case Layout::PerLine:
            out.push_back('\n');
            return;
        case Layout::OneLine:
            out.push_back(' ');
            return;
        case Layout::Plain:
        case Layout::Zeros:
        case Layout::Signs:
            out += space;
            return;
    }
}

bool isNumber(std::string_view token) {
    if (!token.empty() && (token[0] == '-' || token[0] == '+')) token.remove_prefix(1);
    if (token.empty()) return false;
    for (const char c : token)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

std::span<const Layout> layouts() {
    return kLayouts;
}

const char* layoutName(Layout layout) {
    for (size_t i = 0; i < kLayouts.size(); ++i)
        if (kLayouts[i] == layout) return kNames[i];
    return "?";
}

std::optional<Layout> layoutNamed(std::string_view name) {
    for (size_t i = 0; i < kLayouts.size(); ++i)
        if (name == kNames[i]) return kLayouts[i];
    return std::nullopt;
}

std::string relayout(std::string_view text, Layout layout, uint64_t seed) {
    Random rng{seed};
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    size_t pos = 0;
    // White space before the first token stays as it is; so does the last run (one line end
    // on one line, "\r\n" with CRLF).
    while (pos < text.size() && isSpace(text[pos]))
        out.push_back(text[pos++]);
    while (pos < text.size()) {
        const size_t start = pos;
        while (pos < text.size() && !isSpace(text[pos]))
            ++pos;
        const std::string_view token = text.substr(start, pos - start);
        if (isNumber(token))
            appendNumber(out, token, layout, rng);
        else
            out += token;
        const size_t spaceStart = pos;
        while (pos < text.size() && isSpace(text[pos]))
            ++pos;
        const std::string_view space = text.substr(spaceStart, pos - spaceStart);
        if (pos < text.size())
            appendSeparator(out, space, layout, rng);
        else
            appendSeparator(out, space, layout == Layout::Crlf ? Layout::Crlf : Layout::Plain, rng);
    }
    return out;
}

}  // namespace dc::relayout
