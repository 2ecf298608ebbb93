/*
 * Packs a match setup into a fixed run of bytes, checks and unpacks it on arrival, and drives the
 * match from it one frame at a time. Begin must succeed before Advance, which steps the state with
 * both sides' intents and files the frame's events in a ring. EventsOf looks a frame up in that
 * ring by its number.
 */
#include "online/match_game.h"

#include <algorithm>
#include <cstring>

#include "online/intent_code.h"

namespace rally {

namespace {

void PutFloat(std::vector<std::uint8_t>& out, float f) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

float GetFloat(std::span<const std::uint8_t> in, std::size_t at) {
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(in[at + i]) << (8 * i);
    float f = 0;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Three single bytes, 8 of seed and two floats of 4: 3 + 8 + 4 + 4 = 19.
constexpr std::size_t kStartBytes = 19;

}  // namespace

std::vector<std::uint8_t> EncodeMatchStart(const MatchSetup& m) {
    std::vector<std::uint8_t> out;
    out.push_back(m.timer ? 1 : 0);
    // The decoder refuses 0, so 0 seconds travels as 1; 300 travels as 255.
    out.push_back(static_cast<std::uint8_t>(std::clamp(m.seconds, 1, 255)));
    out.push_back(static_cast<std::uint8_t>(std::clamp(m.lives, 1, 255)));
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(m.seed >> (8 * i)));
    PutFloat(out, m.halfWidth);
    PutFloat(out, m.paddleX);
    return out;
}

bool DecodeMatchStart(std::span<const std::uint8_t> in, MatchSetup& m) {
    if (in.size() != kStartBytes || in[0] > 1 || in[1] == 0 || in[2] == 0) return false;
    MatchSetup d;
    d.timer = in[0] == 1;
    d.seconds = in[1];
    d.lives = in[2];
    // The bytes are ORed in, so the default seed of 1 has to be cleared first.
    d.seed = 0;
    for (std::size_t i = 0; i < 8; ++i) d.seed |= static_cast<std::uint64_t>(in[3 + i]) << (8 * i);
    d.halfWidth = GetFloat(in, 11);
    d.paddleX = GetFloat(in, 15);
    // An arena from 0.4 to 4 times as wide as high, its paddles inside it.
    if (!(d.halfWidth >= 2 && d.halfWidth <= 20)) return false;
    // Negated so that a NaN, which fails both comparisons, is refused too.
    if (!(d.paddleX > 1 && d.paddleX < d.halfWidth)) return false;
    m = d;
    return true;
}

bool OnlineMatchGame::Begin(std::span<const std::uint8_t> start) {
    if (!DecodeMatchStart(start, setup)) return false;
    s = StartMatch(setup);
    last = {};
    told_ = {};
    return true;
}

void OnlineMatchGame::Advance(std::uint32_t frame, const std::array<IntentCode, 2>& codes) {
    last = RunMatchFrame(s, setup, {DecodeIntent(codes[0]), DecodeIntent(codes[1])});
    if (static_cast<long>(frame) == plantAt) s.ball.y += 0.001f;
    // Frame 40 takes slot 8 over from frame 8; a rerun of frame 40 overwrites its own entry.
    told_[frame % told_.size()] = {frame, true, last};
}

MatchEvents OnlineMatchGame::EventsOf(std::uint32_t frame) const {
    const Told& t = told_[frame % told_.size()];
    return t.set && t.frame == frame ? t.events : MatchEvents{};
}

}  // namespace rally
