#pragma once
// The score labels hold decimal integers; this is how the zones and the timer
// controller read them.
#include <charconv>
#include <string_view>

#include "engine/ui.h"

namespace rally {

// Spaces and a sign are allowed. A label that holds anything else must not take the
// match down: it reads as 0.
inline int ScoreOf(const Label& label) {
    std::string_view s = label.text();
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    if (s.size() > 1 && s.front() == '+' && s[1] != '-') s.remove_prefix(1);
    int value = 0;
    auto [end, err] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (err != std::errc{} || end != s.data() + s.size()) return 0;
    return value;
}

}  // namespace rally
